/*
 * Shows the takings and their payment rows, and applies settlements that are due or asked for by
 * document. TakingsCommand checks the words and picks one of two paths: show and pending read the
 * tables through a DeskDatabase, while settle and settle --pending go through RunInCore, so that
 * the library does the writing. The two Print functions find taking numbers first and then load
 * each taking with its rows. DemoTakings calls the order view between its steps, so the same
 * taking is seen ordered, paid and annulled.
 */
#include "TakingsCommand.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "ExitCodes.h"
#include "Output.h"
#include "ReadCommand.h"
#include "AnnulCommand.h"
#include "CoreSession.h"
#include "OrderCommand.h"
#include "PayCommand.h"
#include "TakingsView.h"
#include "plexanoui.h"
#include "takings/PendingSettlements.h"
#include "takings/TakingSettlement.h"

namespace desk {
namespace {

constexpr const char* kTakingOfOrderSql =
    "select T_ID from TakingTaxOrder join Taking on (T_ID = TTO_TID) where TTO_TOID = ? order by T_ID";
// A document can have several payment rows in one taking; distinct keeps such a taking from being
// printed once per row. With rows (5, 1), (5, 2) and (8, 1) as PT_ID and PT_NUM the result is 5
// and 8.
constexpr const char* kTakingsOfDocumentSql =
    "select distinct PT_ID from PayTaking where PT_INID = ? order by PT_ID";
// The readers address these columns by position, so a column added or moved here shifts the
// indexes in both printTaking and takingJson: 7 is T_STATE, 8 and 9 are the annulment's date and
// reason.
constexpr const char* kTakingSql =
    "select T_ID, T_APPCODE, T_APPID1, T_TTID, T_REASON, T_DUTYSUM, T_DUTYDDS, T_STATE, T_ANULDATE, T_ANULREASON "
    "from Taking where T_ID = ?";
// The oldest due settlement comes first; document and kind break ties, so the listing keeps a
// stable order.
constexpr const char* kDueSql =
    "select SD_INID, SD_KIND, SD_DUESINCE, SD_ATTEMPTS, SD_LASTERROR from SettlementsDue "
    "order by SD_DUESINCE, SD_INID, SD_KIND";
// Read by position as well: 8 is PT_PAYSTATUS and 9 is PT_ANULNUM. The text table and the JSON
// rows both depend on this order.
constexpr const char* kPaymentRowsSql =
    "select PT_NUM, PT_PAYDATE, PT_PAYWAY, PT_PAYDOCNUM, PT_EXPECTEDSUM, PT_PAYSUM, PT_PAYDDS, PT_INID, "
    "PT_PAYSTATUS, PT_ANULNUM, PT_TEXT from PayTaking where PT_ID = ? order by PT_NUM";

const std::string& text(const ShownRow& row, std::size_t i) { return row.at(i).text; }

// Status codes are compared as the text the database gave. A code other than 0, 1 or 2, or an
// empty text, becomes "unknown" instead of stopping the listing.
const char* paymentState(const std::string& status) {
    if (status == "0") return "valid";
    if (status == "1") return "annulled";
    if (status == "2") return "annulment entry";
    return "unknown";
}

void printTaking(DeskDatabase& db, int takingId) {
    const std::vector<ShownRow> takings = db.rows(kTakingSql, {takingId});
    // The number came from an earlier query; when no taking answers to it, nothing is printed, and
    // front() below is not reached on an empty list.
    if (takings.empty()) return;
    const ShownRow& t = takings.front();
    const bool annulled = text(t, 7) == "1";
    std::printf("Taking %s (application %s, record %s, type %s): %s\n", text(t, 0).c_str(), text(t, 1).c_str(),
                text(t, 2).c_str(), text(t, 3).c_str(), annulled ? "annulled" : "active");
    std::printf("  %s; owed %s, VAT %s\n", text(t, 4).c_str(), text(t, 5).c_str(), text(t, 6).c_str());
    if (annulled) std::printf("  annulled on %s: %s\n", text(t, 8).c_str(), text(t, 9).c_str());
    // The widths here must match those of the row format below, or the headings drift from their
    // columns. The row's last field, PT_TEXT, has no heading.
    std::printf("  %-3s  %-16s  %-3s  %-22s  %9s  %9s  %8s  %8s  %s\n", "num", "date", "way", "document", "expected",
                "paid", "VAT", "doc id", "state");
    for (const ShownRow& p : db.rows(kPaymentRowsSql, {takingId})) {
        std::string state = paymentState(text(p, 8));
        // Only an annulment entry names the row it reverses. Status 2 with PT_ANULNUM 1 gives
        // "annulment entry of 1"; with a null number the state stands alone.
        if (!p.at(9).null && text(p, 8) == "2") state += " of " + text(p, 9);
        std::printf("  %-3s  %-16s  %-3s  %-22s  %9s  %9s  %8s  %8s  %s  %s\n", text(p, 0).c_str(),
                    text(p, 1).c_str(), text(p, 2).c_str(), text(p, 3).c_str(), text(p, 4).c_str(),
                    text(p, 5).c_str(), text(p, 6).c_str(), text(p, 7).c_str(), state.c_str(), text(p, 10).c_str());
    }
}

// A taking as one JSON object with its payment rows.
std::string takingJson(DeskDatabase& db, int takingId) {
    const std::vector<ShownRow> takings = db.rows(kTakingSql, {takingId});
    if (takings.empty()) return "";
    const ShownRow& t = takings.front();
    // The headings become the keys of each row object, so their order has to match the values
    // pushed below, eleven of each.
    List rows{{"num", "date", "way", "document", "expected", "paid", "vat", "document_id", "state", "annuls", "text"},
              {}};
    for (const ShownRow& p : db.rows(kPaymentRowsSql, {takingId}))
        rows.rows.push_back({NumberOf(p[0]), TextOf(p[1]), TextOf(p[2]), TextOf(p[3]), NumberOf(p[4]), NumberOf(p[5]),
                             NumberOf(p[6]), NumberOf(p[7]), Value::Of(paymentState(text(p, 8))),
                             text(p, 8) == "2" ? NumberOf(p[9]) : Value::Null(), TextOf(p[10])});
    // Numbers and texts go through NumberOf and TextOf so that a database null stays null; in
    // particular, the annulment fields need no test of the state here.
    std::string object = JsonObject({{"id", NumberOf(t[0])},
                                     {"application", TextOf(t[1])},
                                     {"record", NumberOf(t[2])},
                                     {"type", NumberOf(t[3])},
                                     {"state", Value::Of(text(t, 7) == "1" ? "annulled" : "active")},
                                     {"reason", TextOf(t[4])},
                                     {"owed", NumberOf(t[5])},
                                     {"owed_vat", NumberOf(t[6])},
                                     {"annulled_on", TextOf(t[8])},
                                     {"annul_reason", TextOf(t[9])}});
    // The closing brace is cut off so that the nested rows can be added as one more member: {"id":
    // 7} would become {"id": 7, "rows": [...]}. This relies on JsonObject ending in the brace,
    // with nothing after it, and on the object having members before the comma.
    object.pop_back();
    return object + ", \"rows\": " + JsonArray(rows) + "}";
}

// JSON gets one array for all the takings, even for one or none; the other output forms get the
// text tables, one after the other.
void printTakings(DeskDatabase& db, const std::vector<ShownRow>& takings) {
    if (OutputFormat() != Format::Json) {
        for (const ShownRow& taking : takings) printTaking(db, std::atoi(text(taking, 0).c_str()));
        return;
    }
    // The array's length tells whether a separator is due: it is 1 while only the bracket is
    // there, so the first taking gets none. With no takings the result is "[]".
    std::string array = "[";
    for (const ShownRow& taking : takings)
        array += (array.size() > 1 ? ",\n " : "") + takingJson(db, std::atoi(text(taking, 0).c_str()));
    std::printf("%s]\n", array.c_str());
}

const char* settlementText(plexa::takings::TSettlementOutcome outcome) {
    using plexa::takings::TSettlementOutcome;
    // There is no default case, so a compiler that checks enum switches can point out an outcome
    // added later without a text. The empty text after the switch serves values outside the listed
    // ones.
    switch (outcome) {
        case TSettlementOutcome::PaymentRecorded: return "its payment rows were written";
        case TSettlementOutcome::PaymentReversed: return "its payment rows were reversed";
        case TSettlementOutcome::AlreadySettled: return "its rows are there already; nothing changed";
        case TSettlementOutcome::NoTakings: return "none of its tax orders has a taking; nothing changed";
        case TSettlementOutcome::NeverPaid: return "it is cancelled and no payment rows name it; nothing changed";
        case TSettlementOutcome::NotReversed:
            return "it is cancelled in a pending-payment state that leaves the takings; nothing changed";
        case TSettlementOutcome::CancellationDocument: return "it is a cancellation; nothing changed";
        case TSettlementOutcome::IncomeConnectionOff:
            return "this installation keeps no takings (settings 14001, 14002); nothing changed";
    }
    return "";
}

// Used for a single settlement and, in text form, for each applied one of settlePending.
void printSettlement(int documentId, const plexa::takings::TSettlementResult& result) {
    if (OutputFormat() == Format::Json) {
        std::printf("%s\n", JsonObject({{"document", Value::Integer(documentId)},
                                         {"outcome", Value::Of(settlementText(result.Outcome))},
                                         {"rows", Value::Integer(result.Rows)},
                                         {"cancelled_document", result.CancelledDocumentID > 0
                                                                    ? Value::Integer(result.CancelledDocumentID)
                                                                    : Value::Null()}})
                                .c_str());
        return;
    }
    std::printf("Document %d: %s", documentId, settlementText(result.Outcome));
    if (result.Rows > 0) std::printf(" (%d)", result.Rows);
    // A cancellation is not settled itself, so the reader is sent to the document it cancels. If
    // 12 cancels 10, the line reads "Document 12: it is a cancellation; nothing changed; settle
    // the document it cancels, 10."
    if (result.CancelledDocumentID > 0) std::printf("; settle the document it cancels, %d", result.CancelledDocumentID);
    std::printf(".\n");
}

// The settlement is the library's own, so that it writes exactly what the
// payment or the annulment writes.
int settle(const SessionOptions& session, int documentId) {
    // Kept in a local string because RunInCore is handed its c_str(), which must stay valid for
    // the whole call.
    const std::string what = "settling the takings of document " + std::to_string(documentId);
    return RunInCore(session, what.c_str(), [&] {
        printSettlement(documentId, plexa::takings::TakingSettlement::SettleDocument(documentId));
    });
}

// Read directly, so that listing applies nothing.
int listPending(const SessionOptions& session) {
    DeskDatabase db(session);
    const std::vector<ShownRow> due = db.rows(kDueSql, {});
    // JSON and CSV print the list even when nothing is due, so a program reading them gets a list
    // and not the sentence meant for people.
    if (OutputFormat() != Format::Text) {
        List list{{"document", "kind", "due_since", "attempts", "last_error"}, {}};
        for (const ShownRow& row : due)
            list.rows.push_back({Value::Number(text(row, 0)), Value::Of(text(row, 1) == "A" ? "annulment" : "payment"),
                                 Value::Of(text(row, 2)), Value::Number(text(row, 3)),
                                 text(row, 4).empty() ? Value::Null() : Value::Of(text(row, 4))});
        PrintList(list);
        return 0;
    }
    if (due.empty()) std::printf("No settlement is due.\n");
    for (const ShownRow& row : due) {
        std::printf("Document %s: the %s's settlement is due since %s", text(row, 0).c_str(),
                    text(row, 1) == "A" ? "annulment" : "payment", text(row, 2).c_str());
        // The last error is told only after a failed attempt. With 0 attempts the sentence ends
        // after the date.
        if (text(row, 3) != "0")
            std::printf("; %s failed attempts, the last: %s", text(row, 3).c_str(), text(row, 4).c_str());
        std::printf(".\n");
    }
    return 0;
}

// Applies each due settlement once and says what became of it.
int settlePending(const SessionOptions& session) {
    // Set from inside the work and read after it, because the work returns nothing through
    // RunInCore.
    bool allApplied = true;
    // Must precede RunInCore: settlements applied while the library initialises would be gone from
    // the due ones before ApplyAll could report them here.
    plexa::takings::PendingSettlements::SetApplyAtInitialisation(false);
    const int status = RunInCore(session, "applying the due settlements", [&] {
        const auto outcomes = plexa::takings::PendingSettlements::ApplyAll();
        // One failure is enough to turn this false, while the remaining outcomes are still
        // printed. With no outcomes it stays true, so having nothing to do counts as success.
        for (const auto& outcome : outcomes) allApplied = allApplied && outcome.Applied;
        if (OutputFormat() == Format::Json) {
            // Result is read only for an applied settlement and Error only for a failed one; the
            // fields of the other case are null, and rows is 0.
            List list{{"document", "applied", "outcome", "rows", "error"}, {}};
            for (const auto& outcome : outcomes)
                list.rows.push_back(
                    {Value::Integer(outcome.DocumentID), Value::Boolean(outcome.Applied),
                     outcome.Applied ? Value::Of(settlementText(outcome.Result.Outcome)) : Value::Null(),
                     Value::Integer(outcome.Applied ? outcome.Result.Rows : 0),
                     outcome.Applied ? Value::Null() : Value::Of(outcome.Error)});
            std::printf("%s\n", JsonArray(list).c_str());
            // Leaves only the work, not settlePending, so the exit code below is still worked out
            // for JSON.
            return;
        }
        if (outcomes.empty()) std::printf("No settlement is due.\n");
        for (const auto& outcome : outcomes) {
            if (outcome.Applied)
                printSettlement(outcome.DocumentID, outcome.Result);
            else
                std::printf("Document %d: the settlement failed again and stays due: %s\n", outcome.DocumentID,
                            outcome.Error.c_str());
        }
    });
    // A failure of the session itself goes first. Otherwise three settlements with one failed give
    // 1, and three applied give 0.
    return status != 0 ? status : allApplied ? 0 : 1;
}

}  // namespace

// Existence is checked before the takings are looked up, so that a wrong number raises
// NothingThere while an order without takings is an ordinary, empty result.
void PrintTakingsOfOrder(const SessionOptions& session, int orderId) {
    DeskDatabase db(session);
    if (db.rows("select 1 from TaxOrders where TO_ID = ?", {orderId}).empty())
        throw NothingThere("there is no tax order " + std::to_string(orderId));
    const std::vector<ShownRow> takings = db.rows(kTakingOfOrderSql, {orderId});
    // JSON leaves this sentence out, since it would stand before the array and make the output
    // unreadable to a parser; the empty array says the same.
    if (takings.empty() && OutputFormat() != Format::Json) std::printf("Tax order %d has no taking.\n", orderId);
    printTakings(db, takings);
}

// Works as PrintTakingsOfOrder does, but can print takings with rows of other documents too,
// because each taking found is shown whole.
void PrintTakingsOfDocument(const SessionOptions& session, int documentId) {
    DeskDatabase db(session);
    if (db.rows("select 1 from Invoices where IN_ID = ?", {documentId}).empty())
        throw NothingThere("there is no document " + std::to_string(documentId));
    const std::vector<ShownRow> takings = db.rows(kTakingsOfDocumentSql, {documentId});
    if (takings.empty() && OutputFormat() != Format::Json) std::printf("No payment row names document %d.\n", documentId);
    printTakings(db, takings);
}

// Each step needs the number the one before returned: the order's to pay it, the payment
// document's to annul it. An exception from the library's steps leaves the function, and the later
// steps do not run.
void DemoTakings(Library& lib, const SessionOptions& session, int payerId) {
    // Reading the takings is the demo's own view; its failure stops nothing.
    auto show = [&](int orderId) {
        // NothingThere is a std::runtime_error, so a missing order is caught here as well.
        try {
            PrintTakingsOfOrder(session, orderId);
        } catch (const std::runtime_error& e) {
            std::printf("  (the takings could not be read: %s)\n", e.what());
        }
    };
    std::printf("Takings kept for the other applications:\n");
    const CreatedOrder order = CreateOrder(lib, {.payerId = payerId, .taxId = 6});
    std::printf("A certificate ordered, order %d: its taking and expected row:\n", order.id);
    show(order.id);
    const PaidDocument paid = PayOrders(lib, std::to_string(order.id), 'C', 0);
    std::printf("Paid with document %d (%s): the payment row:\n", paid.invoiceId, paid.designation.c_str());
    show(order.id);
    // The reason is Bulgarian for "paid by mistake".
    AnnulDocument(lib, paid.invoiceId, "платено по грешка");
    std::printf("Document %d cancelled: the payment annulled, its reversal, the taking annulled:\n", paid.invoiceId);
    show(order.id);
}

int TakingsCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty() || (arguments[0] != "show" && arguments[0] != "settle" && arguments[0] != "pending"))
        return UsageError("takings", arguments.empty() ? std::string("the action show, settle or pending is missing")
                                                       : "unknown action " + arguments[0]);
    // Refers into the caller's list, not into args, so erasing words from args below leaves it
    // valid.
    const std::string& action = arguments[0];
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    SessionOptions session;
    NamedValues values;
    std::string error;
    // Taken out before the named values are read, because --pending has no value and
    // TakeNamedValues reads pairs of name and value.
    const auto pending = std::find(args.begin(), args.end(), "--pending");
    const bool settleDue = pending != args.end();
    if (settleDue) args.erase(pending);
    if (!TakeSessionOptions(args, session, error) || !TakeNamedValues(args, values, error))
        return UsageError("takings", error);
    // Neither listing nor applying the due settlements names a document, so both are finished
    // here, ahead of the checks that demand exactly one identifier.
    if (action == "pending" || settleDue) {
        // --pending belongs to settle alone: "show --pending" and "pending --pending" both end
        // here.
        if (settleDue && action != "settle") return UsageError("takings", "unknown option --pending");
        if (!values.empty()) return UsageError("takings", "unknown option --" + values.begin()->first);
        if (session.connection.empty()) return UsageError("takings", "the database is missing (--db or --connection)");
        if (settleDue) return settlePending(session);
        try {
            return listPending(session);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "plexa-desk: reading the due settlements failed: %s\n", e.what());
            return 1;
        }
    }
    // --document goes with show and settle, --order with show only. Checking names before the
    // count means that a misspelt option is named in the message instead of being reported as a
    // missing identifier.
    for (const auto& [name, value] : values)
        if (name != "document" && (name != "order" || action == "settle"))
            return UsageError("takings", "unknown option --" + name);
    // Refuses both no identifier and two of them, such as show with --order 5 --document 9. After
    // this, begin() below has an entry to refer to.
    if (values.size() != 1)
        return UsageError("takings", action == "settle" ? "takings settle needs --document ID"
                                                        : "takings show needs either --order ID or --document ID");
    // Named references, not a structured binding: clang 14 cannot capture one.
    const std::string &name = values.begin()->first, &value = values.begin()->second;
    int id = 0;
    if (!PositiveId(value, id)) return UsageError("takings", "--" + name + " needs a positive integer, not " + value);
    if (session.connection.empty()) return UsageError("takings", "the database is missing (--db or --connection)");
    if (action == "settle") {
        // Settling writes through a core session, so it needs an operator; show reads the database
        // directly and asks for none.
        if (!HasOperator(session, error)) return UsageError("takings", error);
        return settle(session, id);
    }
    return GuardDatabase("reading the takings", [&] {
        // NothingThere has to be caught inside the work: as a std::runtime_error it would
        // otherwise reach GuardDatabase and count as a failed reading, exit code 1, instead of the
        // 4 that NotFound gives.
        try {
            if (name == "order") PrintTakingsOfOrder(session, id);
            else PrintTakingsOfDocument(session, id);
            return kExitDone;
        } catch (const NothingThere& e) {
            return NotFound(e.what());
        }
    });
}

}  // namespace desk
