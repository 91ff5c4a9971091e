/*
 * Prints one payment document for the action show, either as a text table or as one JSON object.
 * The arguments are checked first, from the action word through the session options to the
 * document id, and only a call that passes every check reaches RunInCore. Its callback runs one of
 * the two printers, picked by the output format. Each printer loads the document and asks for its
 * designation separately, and passes the library's texts through FromLibrary to get UTF-8.
 */
#include "DocumentCommand.h"

#include <cstdio>
#include <string>

#include "CoreSession.h"
#include "DeskCommand.h"
#include "DeskInput.h"
#include "DeskSession.h"
#include "Output.h"
#include "PayCommand.h"
#include "payments/InvoiceActions.h"
#include "payments/uInvoiceClass.h"

namespace desk {
namespace {

// A cancellation involves two states: B marks the document that was cancelled, C the one that
// cancels. The JSON output prints these same phrases as its state value, so rewording one also
// changes what scripts read.
const char* stateText(char anul) {
    switch (anul) {
        case 'A': return "active";
        case 'B': return "cancelled";
        case 'C': return "a cancellation";
        default: return "in an unknown state";
    }
}

// "12.50", "-1" for a number the document does not carry.
std::string amount(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void printDocument(int documentId) {
    plexa::payments::TInvoiceClass document;
    document.Load(documentId);
    const std::string designation = plexa::payments::InvoiceActions::GetInvoiceNumber(documentId);
    std::printf("Document %d: %s\n", document.ID, FromLibrary(designation).c_str());
    // A pay way of zero is shown as a dash; %c would otherwise put a NUL byte into the output.
    std::printf("  %s, paid on %s, pay way %c, by operator %d (%s)\n", stateText(document.Anul),
                DayText(document.PayDate).c_str(), document.PayWay ? document.PayWay : '-', document.OperatorID,
                FromLibrary(document.OperatorName).c_str());
    // The document numbers are floating-point values, so %.0f prints them whole: 1024.0 appears as
    // 1024.
    std::printf("  total %s, VAT %s; numbers: invoice %.0f, cash receipt order %.0f, receipt %.0f, "
                "non-cash receipt %.0f\n",
                amount(document.PaySum).c_str(), amount(document.PayDDS).c_str(), document.InvoiceNum,
                document.PKONum, document.PKWNum, document.BONum);
    // These column widths must match those of the row format in the loop. The text stands last and
    // unpadded because printf counts bytes, and a Cyrillic letter takes two in UTF-8.
    std::printf("  %-4s  %-9s  %10s  %8s  %6s  %9s  %10s  %s\n", "line", "order", "amount", "VAT", "rate",
                "interest", "total", "text");
    for (std::size_t i = 0; i < document.LineCount(); ++i) {
        const plexa::payments::TInvoiceDetailClass& line = document.Line(i);
        // A line whose VID is 0 belongs to no order and is shown as interest; the JSON output
        // keeps the 0.
        const std::string order = line.VID == 0 ? std::string("interest") : std::to_string(line.VID);
        std::printf("  %-4zu  %-9s  %10s  %8s  %6s  %9s  %10s  %s\n", i + 1, order.c_str(), amount(line.Sum).c_str(),
                    amount(line.DDS).c_str(), amount(line.DDSPercent).c_str(), amount(line.Interest).c_str(),
                    amount(line.Total).c_str(), FromLibrary(line.Text).c_str());
    }
}

void printDocumentJson(int documentId) {
    plexa::payments::TInvoiceClass document;
    document.Load(documentId);
    const std::string designation = plexa::payments::InvoiceActions::GetInvoiceNumber(documentId);
    // The eight cells of each row below must stay in the order of these names.
    List lines{{"line", "order", "amount", "vat", "rate", "interest", "total", "text"}, {}};
    for (std::size_t i = 0; i < document.LineCount(); ++i) {
        const plexa::payments::TInvoiceDetailClass& line = document.Line(i);
        lines.rows.push_back({Value::Integer(static_cast<long long>(i) + 1), Value::Integer(line.VID),
                              Value::Number(line.Sum), Value::Number(line.DDS), Value::Number(line.DDSPercent),
                              Value::Number(line.Interest), Value::Number(line.Total),
                              Value::Of(FromLibrary(line.Text))});
    }
    // An unset pay way becomes an empty value here, not the dash of the text output.
    const Record head = {{"id", Value::Integer(document.ID)},
                         {"designation", Value::Of(FromLibrary(designation))},
                         {"state", Value::Of(stateText(document.Anul))},
                         {"paid", Value::Of(DayText(document.PayDate))},
                         {"way", Value::Of(document.PayWay ? std::string(1, document.PayWay) : std::string())},
                         {"operator", Value::Integer(document.OperatorID)},
                         {"operator_name", Value::Of(FromLibrary(document.OperatorName))},
                         {"total", Value::Number(document.PaySum)},
                         {"vat", Value::Number(document.PayDDS)}};
    // The closing brace is taken off so that the lines can follow as a last member: {"id": 7}
    // becomes {"id": 7, "lines": ...}. This relies on JsonObject ending in the brace itself, with
    // nothing after it.
    std::string object = JsonObject(head);
    object.pop_back();
    std::printf("%s, \"lines\": %s}\n", object.c_str(), JsonArray(lines).c_str());
}

}  // namespace

int DocumentCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] != "show")
        return UsageError("document", arguments.empty() ? std::string("the action show is missing")
                                                        : "unknown action " + arguments[0]);
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    SessionOptions session;
    std::string error;
    if (!TakeSessionOptions(args, session, error)) return UsageError("document", error);
    // TakeSessionOptions has removed the options it knows, so a word still starting with -- is
    // unknown. Testing this before the count names the mistyped option instead of calling its
    // value an unexpected argument.
    for (const std::string& word : args)
        if (word.rfind("--", 0) == 0) return UsageError("document", "unknown option " + word);
    // When the count is wrong but not zero there are at least two words, so args[1] exists.
    if (args.size() != 1)
        return UsageError("document", args.empty() ? "the document ID is missing" : "unexpected argument " + args[1]);
    int id = 0;
    if (!PositiveId(args[0], id)) return UsageError("document", "the document id " + args[0] + " is not a positive integer");
    if (session.connection.empty()) return UsageError("document", "the database is missing (--db or --connection)");
    if (!HasOperator(session, error)) return UsageError("document", error);
    // This string and id must outlive the call below, which gets a bare pointer to the one and a
    // reference to the other.
    const std::string what = "reading document " + args[0];
    return RunInCore(session, what.c_str(), [&] {
        if (OutputFormat() == Format::Json) printDocumentJson(id);
        else printDocument(id);
    });
}

}  // namespace desk
