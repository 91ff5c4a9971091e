/*
 * Pays a set of tax orders into one document and shows the result. The orders are first read from
 * the database for notes and payers, then PayTaxOrders does the payment, and the new document is
 * read back for printing. The typed order list goes to the library unchanged; the parsed
 * identifiers serve only the check. Notes are advice: they do not stop the call, and the library
 * decides. Once the payment has succeeded, a database error while reading it back no longer
 * changes the exit code, because the money is booked by then.
 */
#include "PayCommand.h"

#include <cstdio>

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "CounterWaitWatch.h"
#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskInput.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "OrderCommand.h"
#include "Output.h"
#include "Prompt.h"
#include "ReadCommand.h"

namespace desk {
namespace {

// Filled in two steps: PayCommand takes yes from the arguments, payFromValues the rest. A
// realPayDate of 0 means that no --real-date was given, and it is passed to the library as 0.
struct PayFields {
    std::string orders;
    char way = 'C';
    double realPayDate = 0;
    bool yes = false;
};

// Fills pay from the named options and stops at the first bad one with its message in error. Only
// --orders is required; without --way the payment stays 'C'. On false, pay may be partly filled
// and must not be used.
bool payFromValues(const NamedValues& values, PayFields& pay, std::string& error) {
    for (const auto& [name, value] : values) {
        if (name == "orders") {
            pay.orders = value;
        } else if (name == "way") {
            if (value != "C" && value != "V" && value != "A") {
                error = "--way must be C, V or A";
                return false;
            }
            // The check above leaves only one-letter texts, so the first character is the whole
            // value.
            pay.way = value[0];
        } else if (name == "real-date") {
            if (!ParseDay(value, pay.realPayDate)) {
                error = "--real-date " + value + " is not a date dd.mm.yyyy";
                return false;
            }
        } else {
            error = "unknown option --" + name;
            return false;
        }
    }
    if (pay.orders.empty()) {
        error = "a payment needs --orders";
        return false;
    }
    return true;
}

// The order list as identifiers, when every item is one; the library
// words its own refusal of anything else.
bool orderIds(const std::string& list, std::vector<int>& ids) {
    // Cuts at the commas and trims blanks and tabs: "12, 15" gives 12 and 15. On false, ids may
    // already hold the items before the bad one, so the caller must not use it.
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        item.erase(0, item.find_first_not_of(" \t"));
        // For an empty item find_last_not_of returns npos, and npos + 1 wraps to 0, so the item
        // simply stays empty and goes to PositiveId like the others.
        item.erase(item.find_last_not_of(" \t") + 1);
        int id = 0;
        if (!PositiveId(item, id)) return false;
        ids.push_back(id);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

// checkOrders reads these columns by position, 0 to 7, so a new column belongs at the end. Column
// 6 is the highest document identifier among the invoices with IN_ANUL 'A' that hold the order, or
// null when there is none.
constexpr const char* kOrderToPaySql =
    "select o.TO_ID, o.TO_PERID, o.TO_PRICE, o.TO_PAID, o.TO_ANUL, o.TO_NO, "
    "(select first 1 d.ID_ID from InDetail d join Invoices i on (i.IN_ID = d.ID_ID) "
    " where d.ID_VID = o.TO_ID and i.IN_ANUL = 'A' order by d.ID_ID desc), "
    "(select PER_NAME from Persons where PER_ID = o.TO_PERID) from TaxOrders o where o.TO_ID = ?";
constexpr const char* kDocumentNumbersSql =
    "select IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, IN_BONUM, IN_PAYDATE from Invoices where IN_ID = ?";

// What the orders tell before the payment: the notes for the person, and
// whether an order is unknown.
struct OrderCheck {
    std::vector<std::string> notes;
    bool unknown = false;
    // The payers in the order the library takes the orders (TO_NO, TO_ID):
    // the document goes to the first.
    std::vector<std::pair<int, std::string>> payers;
};

// Reads the orders one by one and changes nothing. An order gets at most one note; an unknown one
// also sets unknown, which later picks the exit code if the library refuses, and it adds no payer.
OrderCheck checkOrders(DeskDatabase& db, const std::vector<int>& ids) {
    OrderCheck check;
    std::vector<std::tuple<long, int, int, std::string>> known;  // TO_NO, TO_ID, payer, name
    for (int id : ids) {
        const std::vector<ShownRow> rows = db.rows(kOrderToPaySql, {id});
        const std::string order = "tax order " + std::to_string(id);
        if (rows.empty()) {
            check.notes.push_back(order + " does not exist");
            check.unknown = true;
            continue;
        }
        const ShownRow& o = rows.front();
        // A null TO_NO counts as 0 and so sorts before the positive numbers.
        known.emplace_back(o[5].null ? 0 : std::stol(o[5].text), id, std::stoi(o[1].text), o[7].text);
        // The cases exclude one another, and cancelled comes first: a cancelled order that was
        // also paid is noted only as cancelled.
        if (o[4].text != "F") {
            check.notes.push_back(order + " is cancelled");
        } else if (o[3].text == "T") {
            std::string note = order + " is paid already";
            if (!o[6].null) {
                const std::vector<ShownRow> documents = db.rows(kDocumentNumbersSql, {std::stoi(o[6].text)});
                const ShownRow& d = documents.at(0);
                const DocumentKind kind = KindOfDocument(d[0], d[1], d[2], d[3]);
                note += ", with document " + o[6].text + " (" + kind.name + " " + kind.number + " of " + d[4].text + ")";
            }
            check.notes.push_back(note);
        } else if (std::stod(o[2].text) < 0.01) {
            check.notes.push_back(order + " is for " + o[2].text + ", below 0.01, and cannot be paid");
        }
    }
    // Tuples compare from the left, so TO_NO decides and TO_ID breaks ties. Orders with TO_NO 7, 5
    // and 8 of payers 3, 9 and 3 come out as 5, 7, 8, which makes the payers 9 and then 3: payer 9
    // is the first.
    std::sort(known.begin(), known.end());
    for (const auto& [number, id, payer, name] : known) {
        (void)number;
        (void)id;
        // Keeps a payer's first place and drops repeats. The init-capture is there because a
        // structured binding cannot be captured by a lambda before C++20.
        if (std::none_of(check.payers.begin(), check.payers.end(), [&wanted = payer](const auto& p) { return p.first == wanted; }))
            check.payers.emplace_back(payer, name);
    }
    return check;
}

// Orders of several payers go into one document for the first payer; the
// person agrees first. Returns the exit code to stop with, or -1 to go on.
int agreeToSeveralPayers(const OrderCheck& check, bool yes) {
    // An empty check, as left by an order list that did not parse, has no payers and passes here
    // too.
    if (check.payers.size() < 2) return -1;
    std::string names;
    for (const auto& [id, name] : check.payers) names += (names.empty() ? "" : ", ") + std::to_string(id) + " " + name;
    std::fprintf(stderr,
                 "plexa-desk: the orders are of %zu payers (%s); they are paid into one document in the name of "
                 "the first, payer %d %s.\n",
                 check.payers.size(), names.c_str(), check.payers[0].first, check.payers[0].second.c_str());
    // Payers[0] exists, since at least two were found. The result is AgreeOrStop's own: -1 to go
    // on, 1 or 2 as the exit code.
    return AgreeOrStop("Pay them into one document for payer " + std::to_string(check.payers[0].first) + "?", yes,
                       "paid");
}

// Both queries are read by column position in printPaid; its JSON and its text share the same
// order.
constexpr const char* kPaidLinesSql =
    "select ID_NO, ID_VID, ID_SUM, ID_LIHVI, ID_DDS, ID_ALL, ID_TEXT from InDetail where ID_ID = ? order by ID_NO";
constexpr const char* kPaidHeaderSql =
    "select IN_PAYSUM, IN_PAYCLEARSUM, IN_PAYLIHVI, IN_PAYDDS, IN_PERID, IN_PERNAME from Invoices where IN_ID = ?";

// Reads the booked document back through its own database object and prints the stored sums, not
// ones computed here. It throws when the header row is missing; pay catches that and prints a
// shorter line.
void printPaid(const SessionOptions& session, const PaidDocument& paid, char way) {
    DeskDatabase db(session);
    const std::vector<ShownRow> header = db.rows(kPaidHeaderSql, {paid.invoiceId});
    const std::vector<ShownRow> lines = db.rows(kPaidLinesSql, {paid.invoiceId});
    if (header.empty()) throw std::runtime_error("document " + std::to_string(paid.invoiceId) + " is not there");
    const ShownRow& h = header.front();
    if (OutputFormat() == Format::Json) {
        List list{{"line", "order", "amount", "interest", "vat", "total", "text"}, {}};
        for (const ShownRow& l : lines)
            list.rows.push_back({NumberOf(l[0]), NumberOf(l[1]), NumberOf(l[2]), NumberOf(l[3]), NumberOf(l[4]),
                                 NumberOf(l[5]), TextOf(l[6])});
        // The sums and the payer identifier go in without quotes, with the digits the database
        // gave, while texts pass through JsonText for quoting. Field names here are a stable
        // interface for programs.
        std::printf("{\"document\": %d, \"paid\": %s, \"way\": %s, \"payer\": %s, \"payer_name\": %s, "
                    "\"amount\": %s, \"interest\": %s, \"vat\": %s, \"total\": %s, \"designation\": %s, "
                    "\"lines\": %s}\n",
                    paid.invoiceId, JsonText(DayText(paid.payDate)).c_str(), JsonText(std::string(1, way)).c_str(),
                    h[4].text.c_str(), JsonText(h[5].text).c_str(), h[1].text.c_str(), h[2].text.c_str(),
                    h[3].text.c_str(), h[0].text.c_str(), JsonText(paid.designation).c_str(),
                    JsonArray(list).c_str());
        return;
    }
    std::printf("Document %d paid on %s by payer %s %s, %s:\n", paid.invoiceId, DayText(paid.payDate).c_str(),
                h[4].text.c_str(), h[5].text.c_str(), PayWayName(std::string(1, way)));
    List list{{"order", "amount", "interest", "VAT", "total", "text"}, {}};
    // A line with ID_VID 0 belongs to no order and shows "-" in the table; the JSON above keeps
    // the 0.
    for (const ShownRow& l : lines)
        list.rows.push_back({l[1].text == "0" ? Value::Of("-") : NumberOf(l[1]), NumberOf(l[2]), NumberOf(l[3]),
                             NumberOf(l[4]), NumberOf(l[5]), TextOf(l[6])});
    std::fputs(TableText(list, "  ").c_str(), stdout);
    std::printf("  orders %s, interest %s, VAT %s; total to collect %s\n", h[1].text.c_str(), h[2].text.c_str(),
                h[3].text.c_str(), h[0].text.c_str());
    std::printf("  %s\n", paid.designation.c_str());
}

// Check, ask, pay, print, in that order. A list that does not parse skips the check and goes to
// PayTaxOrders as typed, so that the library words the refusal.
int pay(Library& lib, const SessionOptions& session, const PayFields& fields) {
    std::vector<int> ids;
    OrderCheck check;
    if (orderIds(fields.orders, ids)) {
        // The block ends the database object before the question is asked and before the library
        // pays.
        DeskDatabase db(session);
        check = checkOrders(db, ids);
    }
    for (const std::string& note : check.notes) std::fprintf(stderr, "plexa-desk: %s.\n", note.c_str());
    // The question about several payers is asked only when there are no notes; with notes the list
    // goes straight to the library.
    if (check.notes.empty())
        if (const int rc = agreeToSeveralPayers(check, fields.yes); rc >= 0) return rc;
    PaidDocument paid;
    try {
        // Lives just as long as the library call. If that throws, the watch is destroyed before
        // the handler below prints.
        CounterWaitWatch watch(session);
        paid = PayOrders(lib, fields.orders, fields.way, fields.realPayDate);
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("paying the tax orders", e);
        // The library's refusal alone does not tell the two cases apart; the earlier check does.
        return check.unknown ? kExitNotFound : kExitRefused;
    }
    // Must be caught here: in PayCommand's GuardDatabase the same error would be reported as
    // "nothing paid" with a failing exit code, and the person might pay again.
    try {
        printPaid(session, paid, fields.way);
    } catch (const std::runtime_error& e) {
        std::printf("Document %d paid on %s: %s\n", paid.invoiceId, DayText(paid.payDate).c_str(),
                    paid.designation.c_str());
        std::fprintf(stderr, "plexa-desk: the payment stands, but reading its lines failed: %s\n", e.what());
    }
    return kExitDone;
}

}  // namespace

// The library writes the designation into a buffer of 256 bytes, whose size it is told, and the
// date and document identifier through the last two pointers. The text is cut at its first zero
// byte and converted to UTF-8.
PaidDocument PayOrders(Library& lib, const std::string& orderIds, char payWay, double realPayDate) {
    std::string out(256, '\0');
    PaidDocument paid;
    int32_t invoiceId = 0;
    lib.fn<decltype(PayTaxOrders)>("PayTaxOrders")(orderIds.c_str(), payWay, realPayDate,
                                                   static_cast<PlexaInteger>(out.size()), out.data(), &paid.payDate,
                                                   &invoiceId);
    paid.invoiceId = invoiceId;
    paid.designation = FromLibrary(out.c_str());
    return paid;
}

// The first lambda fills fields and the second reads them, both by reference, so the options have
// to be parsed before the work runs.
int PayCommand(const std::vector<std::string>& arguments) {
    PayFields fields;
    std::vector<std::string> args = arguments;
    // Taken out beforehand, since --yes has no value and payFromValues would refuse it as an
    // unknown option.
    fields.yes = TakeFlag(args, "--yes");
    return RunSessionCommand(
        args, "pay", "paying the tax orders",
        [&](const NamedValues& values, std::string& error) { return payFromValues(values, fields, error); },
        [&](Library& lib, const SessionOptions& session) {
            return GuardDatabase("reading the orders (nothing paid)", [&] { return pay(lib, session, fields); });
        });
}

}  // namespace desk
