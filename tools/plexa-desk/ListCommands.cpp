/*
 * Turns the words of a look-up command into a query and prints the rows it returns. Each command
 * takes its arguments with TakeReadArguments, refuses wrong ones with UsageError, and only then
 * hands RunRead a lambda that queries the DeskDatabase, converts the cells to Values and returns
 * the exit code. The lambdas pick cells by position, so the column order of a query constant and
 * the indices that read its rows must change together. The two order commands share kOrderColumns
 * and orderValues, so a list and a single order show the same state and due day.
 */
#include "ListCommands.h"

#include <cstdio>

#include "DeskCommand.h"
#include "DeskInput.h"
#include "ExitCodes.h"
#include "ReadCommand.h"

namespace desk {
namespace {

// Name, EGN or BULSTAT cleared by the database's own function, the one that
// keeps the cleared columns of Persons.
constexpr const char* kFindPayersSql =
    "select PER_ID, PER_NAME, PER_EGN, PER_INDDS, PER_NM, PER_ADDR from Persons "
    "where CLEARTEXT(cast(? as varchar(250))) <> '' and "
    "(PER_CLEARNAME containing CLEARTEXT(cast(? as varchar(250))) or "
    "PER_CLEAREGN = CLEARTEXT(cast(? as varchar(250)))) order by PER_NAME, PER_ID";
// With no open orders the count is 0 but the sum is null, which PayerShowCommand prints as 0. Both
// subselects must keep the same conditions, or open_orders and open_amount would describe
// different orders.
constexpr const char* kPayerSql =
    "select PER_ID, PER_TYPE, PER_NAME, PER_EGN, PER_INDDS, PER_NM, PER_ADDR, PER_PK, PER_TELEFON, PER_EMAIL, "
    "PER_COMENT, PER_MOL, (select count(*) from TaxOrders where TO_PERID = PER_ID and TO_PAID = 'F' and "
    "TO_ANUL = 'F'), (select sum(TO_PRICE) from TaxOrders where TO_PERID = PER_ID and TO_PAID = 'F' and "
    "TO_ANUL = 'F') from Persons where PER_ID = ?";
// The latest document that paid the order, and whether it is cancelled
// since (a cancellation leaves the order paid unless the installation
// reopens it).
constexpr const char* kOrderColumns =
    "select o.TO_ID, o.TO_PERID, o.TO_TAXID, o.TO_TYPE, o.TO_PRICE, o.TO_MUSTPAYDATE, o.TO_PAID, o.TO_ANUL, "
    "o.TO_TEXT, o.TO_QUANTITY, o.TO_SINGLEPRICE, o.TO_CREATEDATE, "
    "(select first 1 d.ID_ID from InDetail d join Invoices i on (i.IN_ID = d.ID_ID) "
    " where d.ID_VID = o.TO_ID and i.IN_ANUL <> 'C' order by d.ID_ID desc), "
    "(select first 1 i.IN_ANUL from InDetail d join Invoices i on (i.IN_ID = d.ID_ID) "
    " where d.ID_VID = o.TO_ID and i.IN_ANUL <> 'C' order by d.ID_ID desc) from TaxOrders o ";
// The join drops an active tax when its group is not active. Both sides go through upper, so the
// search does not depend on case.
constexpr const char* kTaxesSql =
    "select t.TAX_ID, t.TAX_TEXT, t.TAX_PRICE, t.TAX_PRICE2, t.TAX_PRICE3, t.TAX_FLOATPRICE, t.TAX_WITHMEASURE, "
    "t.TAX_MEASURE, t.TAX_LIHVA, t.TAX_DDS from Taxi t join TaxiGroups g on (g.TG_ID = t.TAX_TGID) "
    "where t.TAX_ACTIVE = 'A' and g.TG_ACTIVE = 'A' and upper(t.TAX_TEXT) containing upper(cast(? as varchar(250))) "
    "order by t.TAX_ID";
// The first parameter is text of at most 10 characters, which isoDay fills as yyyy-mm-dd. The
// operator id is bound twice: 0 makes the first test true and lets the documents of every operator
// through, another value keeps only that operator's.
constexpr const char* kDocumentsOfDaySql =
    "select IN_ID, IN_PAYDATE, IN_ANUL, IN_ANULEDID, IN_PAYWAY, IN_PAYSUM, IN_PAYDDS, IN_PAYLIHVI, IN_OPERATORID, "
    "IN_PERID, IN_PERNAME, IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, IN_BONUM from Invoices "
    "where IN_CLEARPAYDATE = cast(cast(? as varchar(10)) as timestamp) and (? = 0 or IN_OPERATORID = ?) "
    "order by IN_ID";

// Reads TO_PAID (6), TO_ANUL (7) and the paying document's IN_ANUL (13) of a kOrderColumns row.
// The order of the tests counts: a cancelled order is "cancelled" even if it was paid. With
// TO_ANUL F, TO_PAID T and IN_ANUL B the result is "paid, document cancelled".
const char* orderState(const ShownRow& row) {
    if (row[7].text != "F") return "cancelled";
    if (row[6].text != "T") return "open";
    return row[13].text == "B" ? "paid, document cancelled" : "paid";
}

// An order without a due day keeps day 0.
Value dueOf(const ShownValue& value) {
    // Day 0 is shown as 30.12.1899, so that prefix means "no due day" just as null does. Otherwise
    // the first 10 characters keep the date and drop a time behind it.
    return value.null || value.text.rfind("30.12.1899", 0) == 0 ? Value::Null() : Value::Of(value.text.substr(0, 10));
}

// The nine values stand in the order of kOrderFields, not in that of the query. Columns 9 to 11
// (quantity, single price, creation date) are left to OrderShowCommand.
std::vector<Value> orderValues(const ShownRow& row) {
    return {NumberOf(row[0]), NumberOf(row[1]), NumberOf(row[2]),  NumberOf(row[3]), NumberOf(row[4]),
            dueOf(row[5]),    Value::Of(orderState(row)), NumberOf(row[12]), TextOf(row[8])};
}
// Names for the values of orderValues, matched by index alone: a field added here needs its value
// at the same place there.
const std::vector<std::string> kOrderFields = {"id",    "payer", "tax",      "type", "amount",
                                               "due",   "state", "document", "text"};

// The ISO form the database reads, of a day count.
std::string isoDay(double day) {
    // Relies on DayOnlyText giving dd.mm.yyyy with leading zeros: 05.03.2024 is cut into 2024, 03
    // and 05 and becomes 2024-03-05.
    const std::string text = DayOnlyText(day);
    return text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
}

// Shared argument check of the commands that take exactly one ID. On false the usage error has
// been raised and exitCode holds the code the caller must return; on true id is set and exitCode
// is untouched.
bool oneId(const char* command, const ReadArguments& args, const char* what, int& id, int& exitCode) {
    if (!args.values.empty()) {
        exitCode = UsageError(command, "unknown option --" + args.values.begin()->first);
        return false;
    }
    // A count other than 1 that is not empty means at least two words, so positional[1] exists
    // when it is named in the message.
    if (args.positional.size() != 1) {
        exitCode = UsageError(command, args.positional.empty() ? std::string("the ") + what + " ID is missing"
                                                               : "unexpected argument " + args.positional[1]);
        return false;
    }
    if (!PositiveId(args.positional[0], id)) {
        exitCode = UsageError(command, std::string("the ") + what + " id " + args.positional[0] +
                                           " is not a positive integer");
        return false;
    }
    return true;
}

}  // namespace

int PayerFindCommand(const std::vector<std::string>& words) {
    ReadArguments args;
    int rc = 0;
    // A false result means that the command ends here, with the code left in rc.
    if (!TakeReadArguments("payer", words, {}, args, rc)) return rc;
    if (!args.values.empty()) return UsageError("payer", "unknown option --" + args.values.begin()->first);
    if (args.positional.size() != 1)
        return UsageError("payer", args.positional.empty() ? std::string("payer find needs the TEXT to look for")
                                                           : "unexpected argument " + args.positional[1]);
    const std::string& text = args.positional[0];
    std::string error;
    if (!CheckLibraryText("the TEXT", text, error)) return UsageError("payer", error);
    return RunRead(args.session, "finding payers", [&](DeskDatabase& db) {
        List list{{"id", "name", "egn", "vat", "place", "address"}, {}};
        // TEXT is bound three times: for the test that something is left after clearing, for the
        // name and for the number. Without the first test, a TEXT that clears to nothing would be
        // contained in every name and list all payers.
        for (const ShownRow& row : db.rows(kFindPayersSql, {text, text, text}))
            list.rows.push_back({NumberOf(row[0]), TextOf(row[1]), TextOf(row[2]), TextOf(row[3]), TextOf(row[4]),
                                 TextOf(row[5])});
        // Only the text format replaces an empty result with a message. JSON and CSV still print
        // the list without rows, so a program can parse the output, and kExitNotFound tells it
        // that nothing matched.
        if (list.rows.empty() && OutputFormat() == Format::Text) return NotFound("no payer matches " + text);
        PrintList(list);
        return list.rows.empty() ? kExitNotFound : kExitDone;
    });
}

int PayerShowCommand(const std::vector<std::string>& words) {
    ReadArguments args;
    int rc = 0, id = 0;
    if (!TakeReadArguments("payer", words, {}, args, rc)) return rc;
    if (!oneId("payer", args, "payer", id, rc)) return rc;
    return RunRead(args.session, "reading the payer", [&](DeskDatabase& db) {
        const std::vector<ShownRow> rows = db.rows(kPayerSql, {id});
        // Must come before rows.front(), which is undefined on an empty vector.
        if (rows.empty()) return NotFound("there is no payer " + std::to_string(id));
        const ShownRow& p = rows.front();
        // The indices follow the select list of kPayerSql. Only open_amount needs its own null
        // case, because the sum over no orders is null while the count beside it is already 0.
        PrintRecord("Payer " + p[0].text + ": " + p[2].text,
                    {{"id", NumberOf(p[0])},
                     {"type", NumberOf(p[1])},
                     {"name", TextOf(p[2])},
                     {"egn", TextOf(p[3])},
                     {"vat", TextOf(p[4])},
                     {"place", TextOf(p[5])},
                     {"address", TextOf(p[6])},
                     {"postcode", TextOf(p[7])},
                     {"phone", TextOf(p[8])},
                     {"email", TextOf(p[9])},
                     {"comment", TextOf(p[10])},
                     {"representative", NumberOf(p[11])},
                     {"open_orders", NumberOf(p[12])},
                     {"open_amount", p[13].null ? Value::Number(0.0) : NumberOf(p[13])}});
        return kExitDone;
    });
}

int OrdersCommand(const std::vector<std::string>& words) {
    ReadArguments args;
    int rc = 0, payer = 0;
    if (!TakeReadArguments("orders", words, {"--open"}, args, rc)) return rc;
    std::string error;
    if (!args.positional.empty()) return UsageError("orders", "unexpected argument " + args.positional[0]);
    // Any named value other than payer is refused by name, before TakeId looks at the payer's
    // value.
    for (const auto& [name, value] : args.values)
        if (name != "payer") return UsageError("orders", "unknown option --" + name);
    if (!TakeId(args.values, "payer", payer, error)) return UsageError("orders", error);
    // The flag is not compared by name, as --open is the only one passed to TakeReadArguments. A
    // second flag would have to be told apart here.
    const bool open = !args.flags.empty();
    // The added conditions are the ones kPayerSql counts with, so "orders --open" lists the orders
    // behind open_orders. The payer id stays a bound parameter; only fixed text is joined into the
    // SQL.
    const std::string sql = std::string(kOrderColumns) + "where o.TO_PERID = ?" +
                            (open ? " and o.TO_PAID = 'F' and o.TO_ANUL = 'F'" : "") + " order by o.TO_ID";
    return RunRead(args.session, "reading the orders", [&](DeskDatabase& db) {
        // Tells an unknown payer from one without orders: the first ends as not found, the second
        // prints an empty list and returns kExitDone.
        if (db.rows("select 1 from Persons where PER_ID = ?", {payer}).empty())
            return NotFound("there is no payer " + std::to_string(payer));
        List list{kOrderFields, {}};
        for (const ShownRow& row : db.rows(sql.c_str(), {payer})) list.rows.push_back(orderValues(row));
        PrintList(list);
        return kExitDone;
    });
}

int OrderShowCommand(const std::vector<std::string>& words) {
    ReadArguments args;
    int rc = 0, id = 0;
    if (!TakeReadArguments("order", words, {}, args, rc)) return rc;
    if (!oneId("order", args, "order", id, rc)) return rc;
    // The same columns as in OrdersCommand with another condition, so orderValues can read this
    // row too.
    const std::string sql = std::string(kOrderColumns) + "where o.TO_ID = ?";
    return RunRead(args.session, "reading the order", [&](DeskDatabase& db) {
        const std::vector<ShownRow> rows = db.rows(sql.c_str(), {id});
        if (rows.empty()) return NotFound("there is no tax order " + std::to_string(id));
        const ShownRow& o = rows.front();
        Record record;
        // Pairs kOrderFields with the values by index; both must have the same length, since
        // values[i] is not range-checked.
        const std::vector<Value> values = orderValues(o);
        for (std::size_t i = 0; i < kOrderFields.size(); ++i) record.push_back({kOrderFields[i], values[i]});
        // Details that only the single order shows, read straight from the columns orderValues
        // skips.
        record.push_back({"quantity", NumberOf(o[9])});
        record.push_back({"single_price", NumberOf(o[10])});
        record.push_back({"created", TextOf(o[11])});
        PrintRecord("Tax order " + o[0].text + ": " + o[8].text, record);
        return kExitDone;
    });
}

int TaxesCommand(const std::vector<std::string>& words) {
    ReadArguments args;
    int rc = 0;
    if (!TakeReadArguments("taxes", words, {}, args, rc)) return rc;
    if (!args.values.empty()) return UsageError("taxes", "unknown option --" + args.values.begin()->first);
    if (args.positional.size() > 1) return UsageError("taxes", "unexpected argument " + args.positional[1]);
    // TEXT is optional here, unlike in PayerFindCommand; left out, the query runs with an empty
    // search text.
    const std::string text = args.positional.empty() ? std::string() : args.positional[0];
    std::string error;
    if (!CheckLibraryText("the TEXT", text, error)) return UsageError("taxes", error);
    return RunRead(args.session, "reading the tax catalogue", [&](DeskDatabase& db) {
        List list{{"id", "price", "price2", "price3", "floating", "measure", "interest", "vat_group", "text"}, {}};
        // The text is column 1 of the query but is printed last, so the indices do not run in
        // order. The measure is shown only where TAX_WITHMEASURE is T; otherwise the field is
        // null, whatever TAX_MEASURE holds.
        for (const ShownRow& t : db.rows(kTaxesSql, {text}))
            list.rows.push_back({NumberOf(t[0]), NumberOf(t[2]), NumberOf(t[3]), NumberOf(t[4]),
                                 Value::Boolean(t[5].text == "T"),
                                 t[6].text == "T" ? TextOf(t[7]) : Value::Null(), TextOf(t[8]), NumberOf(t[9]),
                                 TextOf(t[1])});
        PrintList(list);
        return kExitDone;
    });
}

int DocumentsOfDayCommand(const std::vector<std::string>& words) {
    std::vector<std::string> rest;
    // --day takes a date only when one follows.
    double day = Today();
    // Takes --day out before TakeReadArguments sees the words, because its date may be missing.
    // "--day 05.03.2024 --operator 3" sets the day and leaves "--operator 3" in rest; "--day
    // --operator 3" leaves the same rest and keeps today.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "--day") {
            rest.push_back(words[i]);
            continue;
        }
        // A following word that starts with -- is the next option and not a date. Any other word
        // must be a valid day, or the command is refused.
        if (i + 1 < words.size() && words[i + 1].rfind("--", 0) != 0) {
            if (!ParseDay(words[i + 1], day))
                return UsageError("documents", "--day " + words[i + 1] + " is not a date dd.mm.yyyy that exists");
            // Steps over the date just read, which would otherwise land in rest as an unexpected
            // argument.
            ++i;
        }
    }
    ReadArguments args;
    int rc = 0, operatorId = 0;
    if (!TakeReadArguments("documents", rest, {"--operator ID"}, args, rc)) return rc;
    if (!args.positional.empty()) return UsageError("documents", "unexpected argument " + args.positional[0]);
    std::string error;
    for (const auto& [name, value] : args.values)
        if (name != "operator") return UsageError("documents", "unknown option --" + name);
    // --operator is optional: without it operatorId stays 0, which switches the operator filter of
    // the query off.
    if (args.values.count("operator") && !TakeId(args.values, "operator", operatorId, error))
        return UsageError("documents", error);
    return RunRead(args.session, "reading the documents", [&](DeskDatabase& db) {
        List list{{"id", "paid", "state", "cancels", "kind", "number", "way", "total", "vat", "interest", "operator",
                   "payer", "payer_name"},
                  {}};
        for (const ShownRow& d : db.rows(kDocumentsOfDaySql, {isoDay(day), operatorId, operatorId})) {
            const DocumentKind kind = KindOfDocument(d[11], d[12], d[13], d[14]);
            // A is active, B is cancelled, and any other letter is shown as a cancellation.
            const char* state = d[2].text == "A" ? "active" : d[2].text == "B" ? "cancelled" : "cancellation";
            // "cancels" is filled only for a C row, from IN_ANULEDID. A kind without a number
            // gives null, so that no empty number is printed.
            list.rows.push_back({NumberOf(d[0]), TextOf(d[1]), Value::Of(state),
                                 d[2].text == "C" ? NumberOf(d[3]) : Value::Null(), Value::Of(kind.name),
                                 kind.number.empty() ? Value::Null() : Value::Number(kind.number), TextOf(d[4]),
                                 NumberOf(d[5]), NumberOf(d[6]), NumberOf(d[7]), NumberOf(d[8]), NumberOf(d[9]),
                                 TextOf(d[10])});
        }
        PrintList(list);
        return kExitDone;
    });
}

}  // namespace desk
