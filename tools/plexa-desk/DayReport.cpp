/*
 * Adds up the chosen documents of a day and their VAT lines in whole cents. Documents go first,
 * because the ids they leave in issuedIds decide which lines count towards the rates.
 */
#include "DayReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace desk {

DaySummary Summarise(const std::vector<DayDocument>& documents, const std::vector<DayLine>& lines,
                     const std::vector<int>& takenIds) {
    const std::set<int> taken(takenIds.begin(), takenIds.end());
    DaySummary summary;
    std::set<int> issuedIds;
    for (const DayDocument& d : documents) {
        if (!taken.count(d.id)) continue;
        // Stands before the split by state so that cash cancellations are included; they lower the
        // sum by carrying a negative total.
        if (d.way == 'C') summary.cash += d.total;
        if (d.state == 'C') {
            // The summary points into the caller's documents, which must outlive it and not be
            // resized.
            summary.cancellations.push_back(&d);
            summary.cancelledTotal += d.total;
            continue;
        }
        // Issued this day, whether cancelled since or not: its number was
        // used and its money taken; a cancellation gives it back.
        issuedIds.insert(d.id);
        ++summary.issued;
        summary.issuedTotal += d.total;
        summary.vat += d.vat;
        summary.interest += d.interest;
        WayTotal& way = summary.ways[d.way];
        ++way.count;
        way.total += d.total;
        if (d.counterType != 0) {
            NumberRange& range = summary.numbers[{d.counterSet, d.counterType}];
            // The first number seeds both ends, as the initial 0 would win every min: 17, 15, 18
            // give 15 to 18.
            range.first = range.count == 0 ? d.number : std::min(range.first, d.number);
            range.last = range.count == 0 ? d.number : std::max(range.last, d.number);
            ++range.count;
        }
    }
    for (const DayLine& line : lines) {
        if (!issuedIds.count(line.documentId)) continue;
        RateTotal& rate = summary.rates[line.rateHundredths];
        rate.base += line.base;
        rate.vat += line.vat;
    }
    return summary;
}

std::string CentsText(Cents cents) {
    char text[32];
    // The sign is written apart because -50 / 100 is 0 and would lose it; -50 gives "-0.50".
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                  std::llabs(cents) % 100);
    return text;
}

}  // namespace desk
