#pragma once
// The figures of a day's closing: per operator and for the whole desk, the
// documents issued (count, first and last number per counter set and
// kind), the totals by pay way, VAT per rate, interest, the cancellations
// made that day (with the documents they cancel, of whatever day) and the
// cash to hand over. Amounts are whole cents, so the sums are exact.
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace desk {

using Cents = long long;

// A payment document as the report needs it.
struct DayDocument {
    int id = 0;
    char state = 'A';  // A active, B cancelled later, C a cancellation
    int cancels = 0;   // of a cancellation: the document it cancels
    std::string cancelledPaid;  // and when that was paid
    char way = 'C';
    Cents total = 0, vat = 0, interest = 0;
    int operatorId = 0;
    std::string operatorName;
    int counterSet = 0, counterType = 0;  // the counter that numbered it
    long long number = 0;
};

struct DayLine {
    int documentId = 0;
    long long rateHundredths = 0;  // 20.00 % is 2000
    Cents base = 0, vat = 0;
};

struct NumberRange {
    int count = 0;
    long long first = 0, last = 0;
};

struct WayTotal {
    int count = 0;
    Cents total = 0;
};

struct RateTotal {
    Cents base = 0, vat = 0;
};

struct DaySummary {
    std::map<std::pair<int, int>, NumberRange> numbers;  // (set, type)
    int issued = 0;
    Cents issuedTotal = 0, vat = 0, interest = 0;
    std::map<char, WayTotal> ways;
    std::map<long long, RateTotal> rates;
    std::vector<const DayDocument*> cancellations;
    Cents cancelledTotal = 0;
    Cents cash = 0;  // cash taken less cash paid back
};

// The summary of the documents whose ids are in takenIds, and their lines.
DaySummary Summarise(const std::vector<DayDocument>& documents, const std::vector<DayLine>& lines,
                     const std::vector<int>& takenIds);

// An amount in cents as "12.34" / "-5.00".
std::string CentsText(Cents cents);

}  // namespace desk
