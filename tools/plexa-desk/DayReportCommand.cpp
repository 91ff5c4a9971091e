/*
 * Prints the closing figures of one day, per operator and for the desk, as text, JSON or CSV.
 * DayReportCommand turns the options into a ReportFilter and printReport does the rest: it reads
 * the day's documents and lines once, sorts the ids that pass the filter by operator, and calls
 * Summarise on the same rows for each operator and for the desk. The summaries hold pointers into
 * the document vector, so it has to stay in place until the output is written.
 */
#include "DayReportCommand.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "DayReport.h"
#include "DeskCommand.h"
#include "DeskInput.h"
#include "ExitCodes.h"
#include "Output.h"
#include "ReadCommand.h"

namespace desk {
namespace {

// The counter set of the operator who took the document's number, as the
// library chooses it: the user's own set, else the unit's, else the
// municipality's (1). A cancellation carries the number of the document it
// cancels, taken by that document's operator.
constexpr const char* kDocumentsSql =
    "select i.IN_ID, i.IN_ANUL, i.IN_ANULEDID, i.IN_PAYWAY, i.IN_PAYSUM, i.IN_PAYDDS, i.IN_PAYLIHVI, "
    "i.IN_OPERATORID, i.IN_OPERATORNAME, i.IN_INVOICENUM, i.IN_PKONUM, i.IN_PKWNUM, i.IN_BONUM, "
    "(select coalesce(u.USER_DC_ID, iif(coalesce(u.USER_UNITID, 0) <= 0, 1, "
    "  (select o.UNIT_DC_ID from OBUnits o where o.UNIT_PERID = u.USER_UNITID)), 0) from Users u "
    "  where u.USER_ID = iif(i.IN_ANUL = 'C', i.IN_REALOPERATORID, i.IN_OPERATORID)), "
    "(select c.IN_PAYDATE from Invoices c where c.IN_ID = i.IN_ANULEDID and i.IN_ANUL = 'C') "
    "from Invoices i where i.IN_CLEARPAYDATE = cast(cast(? as varchar(10)) as timestamp) order by i.IN_ID";
// Takes the lines of the whole day whatever the filter is, since Summarise drops those whose
// document was not chosen. The day arrives as ten characters, yyyy-mm-dd, and becomes a timestamp
// at midnight, so IN_CLEARPAYDATE has to hold a date without a time of day to match.
constexpr const char* kLinesSql =
    "select d.ID_ID, d.ID_DDSPERCENT, d.ID_SUM, d.ID_DDS from InDetail d join Invoices i on (i.IN_ID = d.ID_ID) "
    "where i.IN_CLEARPAYDATE = cast(cast(? as varchar(10)) as timestamp) and i.IN_ANUL <> 'C' "
    "order by d.ID_ID, d.ID_NO";

// Rounds instead of truncating, because a decimal amount is rarely exact in binary: 0.29 * 100
// comes out just under 29 and a cast would give 28. VAT percentages go through here too, which
// makes 20.00 into 2000. A null counts as 0.
Cents cents(const ShownValue& value) { return value.null ? 0 : std::llround(std::stod(value.text) * 100); }
int integer(const ShownValue& value) { return value.null ? 0 : std::stoi(value.text); }

// The columns are taken by position, so the select list of kDocumentsSql and the indexes here have
// to change together.
std::vector<DayDocument> readDocuments(DeskDatabase& db, const std::string& isoDay) {
    std::vector<DayDocument> documents;
    for (const ShownRow& r : db.rows(kDocumentsSql, {isoDay})) {
        DayDocument d;
        d.id = integer(r[0]);
        // An empty state is read as active, so the document is counted as issued.
        d.state = r[1].text.empty() ? 'A' : r[1].text[0];
        d.cancels = d.state == 'C' ? integer(r[2]) : 0;
        // A missing pay way becomes '?', which gives such documents a row of their own in the
        // totals and keeps them out of the cash.
        d.way = r[3].text.empty() ? '?' : r[3].text[0];
        d.total = cents(r[4]);
        d.vat = cents(r[5]);
        d.interest = cents(r[6]);
        d.operatorId = integer(r[7]);
        d.operatorName = r[8].text;
        // The four number columns together tell which counter numbered the document. A counterType
        // of 0 keeps the document out of the number ranges but not out of the totals.
        const DocumentKind kind = KindOfDocument(r[9], r[10], r[11], r[12]);
        d.counterType = kind.counterType;
        // std::stoll throws on empty text, so a document without a number gets 0 instead.
        d.number = kind.number.empty() ? 0 : std::stoll(kind.number);
        d.counterSet = integer(r[13]);
        d.cancelledPaid = r[14].text;
        documents.push_back(d);
    }
    return documents;
}

std::vector<DayLine> readLines(DeskDatabase& db, const std::string& isoDay) {
    std::vector<DayLine> lines;
    for (const ShownRow& r : db.rows(kLinesSql, {isoDay}))
        lines.push_back({integer(r[0]), cents(r[1]), cents(r[2]), cents(r[3])});
    return lines;
}

const char* wayName(char way) { return PayWayName(std::string(1, way)); }

// Goes through the text of the cents and not through a double, so 1234 is shown as exactly 12.34.
// ratesList uses it for percentages as well, because hundredths of a percent have the same two
// decimals: 2000 gives 20.00.
Value money(Cents amount) { return Value::Number(CentsText(amount)); }

List numbersList(const DaySummary& s) {
    List list{{"set", "type", "document", "count", "first", "last"}, {}};
    // The map is ordered by its key, so the rows come out by set and then by type without sorting.
    for (const auto& [key, range] : s.numbers)
        list.rows.push_back({Value::Integer(key.first), Value::Integer(key.second),
                             Value::Of(DocumentOfCounterType(key.second)), Value::Integer(range.count),
                             Value::Integer(range.first), Value::Integer(range.last)});
    return list;
}

List waysList(const DaySummary& s) {
    List list{{"way", "name", "count", "total"}, {}};
    for (const auto& [way, total] : s.ways)
        list.rows.push_back({Value::Of(std::string(1, way)), Value::Of(wayName(way)), Value::Integer(total.count),
                             money(total.total)});
    return list;
}

List ratesList(const DaySummary& s) {
    List list{{"rate", "base", "vat"}, {}};
    for (const auto& [rate, total] : s.rates)
        list.rows.push_back({money(rate), money(total.base), money(total.vat)});
    return list;
}

List cancellationsList(const DaySummary& s) {
    List list{{"document", "cancels", "cancelled_paid", "way", "total", "operator"}, {}};
    for (const DayDocument* d : s.cancellations)
        list.rows.push_back({Value::Integer(d->id), Value::Integer(d->cancels),
                             d->cancelledPaid.empty() ? Value::Null() : Value::Of(d->cancelledPaid),
                             Value::Of(std::string(1, d->way)), money(d->total), Value::Integer(d->operatorId)});
    return list;
}

// Builds one JSON object from the head fields followed by the figures. It works on text: the
// closing brace of the head is cut off, the figures are added and the brace is put back. Amounts
// go in without quotes, since CentsText writes a valid JSON number.
std::string summaryJson(const DaySummary& s, const Record& head) {
    std::string object = JsonObject(head);
    object.pop_back();
    // An empty head starts from a bare brace, because a comma before the first member would make
    // the JSON invalid.
    if (head.empty()) object = "{";
    else object += ", ";
    object += "\"documents_issued\": " + std::to_string(s.issued) + ", \"issued_total\": " +
              CentsText(s.issuedTotal) + ", \"numbers\": " + JsonArray(numbersList(s)) +
              ", \"pay_ways\": " + JsonArray(waysList(s)) + ", \"vat_rates\": " + JsonArray(ratesList(s)) +
              ", \"vat\": " + CentsText(s.vat) + ", \"interest\": " + CentsText(s.interest) +
              ", \"cancellations\": " + JsonArray(cancellationsList(s)) +
              ", \"cancellations_count\": " + std::to_string(s.cancellations.size()) +
              ", \"cancellations_total\": " + CentsText(s.cancelledTotal) + ", \"cash_to_hand_over\": " +
              CentsText(s.cash) + "}";
    return object;
}

void printSummaryText(const DaySummary& s) {
    std::printf("  Documents issued: %d, total %s\n", s.issued, CentsText(s.issuedTotal).c_str());
    if (!s.numbers.empty()) std::fputs(TableText(numbersList(s), "    ").c_str(), stdout);
    std::printf("  By pay way:\n");
    std::fputs(TableText(waysList(s), "    ").c_str(), stdout);
    std::printf("  VAT by rate (%s in all):\n", CentsText(s.vat).c_str());
    std::fputs(TableText(ratesList(s), "    ").c_str(), stdout);
    std::printf("  Interest: %s\n", CentsText(s.interest).c_str());
    std::printf("  Cancellations: %zu, total %s\n", s.cancellations.size(), CentsText(s.cancelledTotal).c_str());
    // The table is left out on a day without cancellations; the line above has already given the
    // count of 0.
    if (!s.cancellations.empty()) std::fputs(TableText(cancellationsList(s), "    ").c_str(), stdout);
    std::printf("  Cash to hand over: %s\n", CentsText(s.cash).c_str());
}

// Every figure as one CSV row: operator (empty for the desk), section and
// the columns that section fills.
void addCsvRows(List& csv, const std::string& scope, const DaySummary& s) {
    // Places the cells by column name, so each section lists just the columns it fills and every
    // row still has the width of the header. A name that is not among csv.fields is dropped
    // without a message, so a new column must be added to the header in printReport too. The first
    // two positions are set by index and rely on operator and section leading that header.
    const auto row = [&](const char* section, const std::vector<std::pair<const char*, Value>>& cells) {
        std::vector<Value> values(csv.fields.size(), Value::Of(""));
        values[0] = Value::Of(scope);
        values[1] = Value::Of(section);
        for (auto& [name, value] : cells)
            for (std::size_t i = 0; i < csv.fields.size(); ++i)
                if (csv.fields[i] == name) values[i] = value;
        csv.rows.push_back(values);
    };
    for (const auto& [key, range] : s.numbers)
        row("numbers", {{"set", Value::Integer(key.first)}, {"type", Value::Integer(key.second)},
                        {"count", Value::Integer(range.count)}, {"first", Value::Integer(range.first)},
                        {"last", Value::Integer(range.last)}});
    // The sections overlap: the pay_way rows of a scope add up to this total again, so the total
    // column can't be summed over the rows.
    row("issued", {{"count", Value::Integer(s.issued)}, {"total", money(s.issuedTotal)}});
    for (const auto& [way, total] : s.ways)
        row("pay_way", {{"way", Value::Of(std::string(1, way))}, {"count", Value::Integer(total.count)},
                        {"total", money(total.total)}});
    for (const auto& [rate, total] : s.rates)
        row("vat_rate", {{"rate", money(rate)}, {"base", money(total.base)}, {"vat", money(total.vat)}});
    row("interest", {{"total", money(s.interest)}});
    for (const DayDocument* d : s.cancellations)
        row("cancellation", {{"document", Value::Integer(d->id)}, {"cancels", Value::Integer(d->cancels)},
                             {"way", Value::Of(std::string(1, d->way))}, {"total", money(d->total)}});
    // Closes the single cancellation rows with their count and sum, and is written even when there
    // were none. The two section names differ only in the final s.
    row("cancellations", {{"count", Value::Integer(static_cast<long long>(s.cancellations.size()))},
                          {"total", money(s.cancelledTotal)}});
    row("cash_to_hand_over", {{"total", money(s.cash)}});
}

struct ReportFilter {
    double day = 0;
    int operatorId = 0;  // 0: every operator
    int set = 0;         // 0: every counter set
    // Decides whether the set filter applies, so the filter does not depend on the value of set.
    // Documents whose counter set could not be found carry 0 there.
    bool setGiven = false;
};

// Reads the day, applies the filter and writes the report in the chosen format. Both queries run
// before anything is printed, so a failure in either leaves no half report on standard output.
int printReport(DeskDatabase& db, const ReportFilter& filter) {
    const std::string text = DayOnlyText(filter.day);
    // Turns dd.mm.yyyy around for the queries by cutting at fixed positions: 05.03.2024 gives
    // 2024, 03 and 05, hence 2024-03-05.
    const std::string iso = text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
    const std::vector<DayDocument> documents = readDocuments(db, iso);
    const std::vector<DayLine> lines = readLines(db, iso);
    std::vector<int> deskIds;
    std::map<int, std::vector<int>> byOperator;
    std::map<int, std::string> names;
    for (const DayDocument& d : documents) {
        // A cancellation is filed under its IN_OPERATORID, while its counter set is looked up
        // through IN_REALOPERATORID. With both filters given, the two tests can therefore concern
        // different people.
        if (filter.operatorId != 0 && d.operatorId != filter.operatorId) continue;
        if (filter.setGiven && d.counterSet != filter.set) continue;
        deskIds.push_back(d.id);
        byOperator[d.operatorId].push_back(d.id);
        // Documents come in order of IN_ID, so if an operator's name changed during the day, the
        // one on the last document is shown.
        names[d.operatorId] = d.operatorName;
    }
    // Covers the documents that passed the filter, so with an operator or a set given these are
    // the figures of that selection.
    const DaySummary desk = Summarise(documents, lines, deskIds);
    switch (OutputFormat()) {
        case Format::Json: {
            std::string operators = "[";
            // The text starts with the bracket, so a size above 1 means an object is already there
            // and a separator is due.
            for (const auto& [id, ids] : byOperator)
                operators += (operators.size() > 1 ? ",\n " : "") +
                             summaryJson(Summarise(documents, lines, ids),
                                         {{"operator", Value::Integer(id)}, {"operator_name", Value::Of(names[id])}});
            operators += "]";
            const Record head = {
                {"date", Value::Of(text)},
                {"operator_filter", filter.operatorId ? Value::Integer(filter.operatorId) : Value::Null()},
                {"set_filter", filter.setGiven ? Value::Integer(filter.set) : Value::Null()}};
            // The head loses its closing brace here so that the operators and the desk become
            // members of the same object; the format string supplies the final brace.
            std::string object = JsonObject(head);
            object.pop_back();
            std::printf("%s, \"operators\": %s, \"desk\": %s}\n", object.c_str(), operators.c_str(),
                        summaryJson(desk, {}).c_str());
            break;
        }
        case Format::Csv: {
            List csv{{"operator", "section", "set", "type", "way", "rate", "document", "cancels", "count", "first",
                      "last", "base", "vat", "total"},
                     {}};
            // Each operator's block comes first and the desk's last, all in one table under one
            // header, so a reader has to pick rows by operator and section.
            for (const auto& [id, ids] : byOperator)
                addCsvRows(csv, std::to_string(id), Summarise(documents, lines, ids));
            addCsvRows(csv, "", desk);
            std::fputs(CsvText(csv).c_str(), stdout);
            break;
        }
        case Format::Text:
            std::printf("Day report for %s", text.c_str());
            if (filter.operatorId) std::printf(", operator %d", filter.operatorId);
            if (filter.setGiven) std::printf(", counter set %d", filter.set);
            std::printf("\n");
            for (const auto& [id, ids] : byOperator) {
                std::printf("\nOperator %d, %s\n", id, names[id].c_str());
                printSummaryText(Summarise(documents, lines, ids));
            }
            std::printf("\nThe desk, all operators together\n");
            printSummaryText(desk);
            break;
    }
    return kExitDone;
}

}  // namespace

int DayReportCommand(const std::vector<std::string>& words) {
    ReadArguments args;
    int rc = 0;
    // When this returns false the command is over, and rc holds the exit code it set.
    if (!TakeReadArguments("day-report", words, {"--operator ID"}, args, rc)) return rc;
    if (!args.positional.empty()) return UsageError("day-report", "unexpected argument " + args.positional[0]);
    ReportFilter filter;
    // Today stands unless --date replaces it.
    filter.day = Today();
    std::string error;
    for (const auto& [name, value] : args.values) {
        if (name == "date") {
            if (!ParseDay(value, filter.day)) error = "--date " + value + " is not a date dd.mm.yyyy that exists";
        } else if (name == "operator") {
            // The result is not needed here, because an operatorId left at 0 already means every
            // operator; the set below keeps it in setGiven.
            TakeId(args.values, "operator", filter.operatorId, error);
        } else if (name == "set") {
            filter.setGiven = TakeId(args.values, "set", filter.set, error);
        } else {
            error = "unknown option --" + name;
        }
        // Tested after each option, so a later valid one can't hide an earlier error, and the
        // database is not opened for a faulty command line.
        if (!error.empty()) return UsageError("day-report", error);
    }
    // The lambda refers to the local filter, which is alive for as long as RunRead is running.
    return RunRead(args.session, "reading the day's documents",
                   [&](DeskDatabase& db) { return printReport(db, filter); });
}

}  // namespace desk
