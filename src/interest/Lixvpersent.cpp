/*
 * Computes interest on a sum from a table of rate periods and writes the breakdown text along with
 * it. CalcLihva chooses by mode: fixed and daily amounts come from a single formula, while the
 * other modes look up both ends of the range and let TPeriodCharger charge piece by piece, adding
 * lines and amounts as it goes. The table is process-wide: FillLihPercent removes duplicate starts
 * in the database, reads the rows and has FromRows turn them into adjoining periods. It must be
 * filled before a mode that charges periods uses it.
 */
#include "interest/Lixvpersent.h"
#include "platform/ModuleState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <variant>

#include "data/ConnectionFactory.h"
#include "data/RoundCents.h"
#include "platform/Cp1251.h"

namespace plexa {

namespace {

using dates::TDateTime;

// Percent per year to a fraction per day of a 360-day year.
constexpr double kYearDaysPercent = 36000.0;

TLihPercentArr& ProcessLihPercentArr() noexcept {
    return ModuleSlot<TLihPercentArr>();
}

// --- Texts

// Numbers in texts always have a decimal point, two decimals and no
// thousands separator, whatever the locale. The exact binary value is
// rounded, a true half to even, which agrees with RoundCents.
std::string Fixed2(double value) {
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return {buffer, written.ptr};
}

using TFormatArg = std::variant<std::string_view, int, double>;

// A small printf-style formatter for the breakdown texts: %s, %d, %%, and
// %f / %.2f (both with two decimals).
std::string FormatText(std::string_view format, std::initializer_list<TFormatArg> args) {
    // Arguments are matched strictly by type: %d needs an int and %f a double, and std::get throws
    // std::bad_variant_access on anything else. Surplus arguments are ignored. Strings are held as
    // views, so a temporary such as Day(first) is fine: it lives until the call has ended.
    std::string text;
    auto next = args.begin();
    auto take = [&]() -> const TFormatArg& {
        if (next == args.end()) throw Exception("FormatText: too few arguments");
        return *next++;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        // i still points at the percent sign; each branch moves it to the last character of the
        // conversion and the loop steps past that. A percent sign at the very end leaves rest
        // empty and ends in the unknown format error.
        const std::string_view rest = format.substr(i + 1);
        if (rest.starts_with('%')) {
            text += '%';
            i += 1;
        } else if (rest.starts_with('s')) {
            text += std::get<std::string_view>(take());
            i += 1;
        } else if (rest.starts_with('d')) {
            text += std::to_string(std::get<int>(take()));
            i += 1;
        } else if (rest.starts_with('f')) {
            text += Fixed2(std::get<double>(take()));
            i += 1;
        } else if (rest.starts_with(".2f")) {
            text += Fixed2(std::get<double>(take()));
            i += 3;
        } else {
            throw Exception("FormatText: unknown format");
        }
    }
    return text;
}

constexpr std::string_view kFixedRateLine = "От %s до %s (%d дена) фиксиран ЛП %.2f%% върху %.2f = %.2f"_w;
constexpr std::string_view kDailyRateLine = "От %s до %s (%d дена) дневен ЛП %.2f%% върху %.2f  = %.2f"_w;
constexpr std::string_view kPeriodLine = "От %s до %s ЛП %.2f%% %s върху %.2f за %d дена = %.2f"_w;
constexpr std::string_view kAddOnPart = " и нак. лихва %.2f%% "_w;
constexpr std::string_view kMultiplierPart = " и множител %f"_w;
constexpr std::string_view kTotalLine = "        Общо за периода от %s до %s %.2f"_w;
constexpr std::string_view kErrorText = "%s: Проблем при изчитане на лихвен процент. -> %s"_w;
constexpr std::string_view kNoRatesText = "Няма въведени лихвени проценти (LIXVPERCENT е празна)."_w;

std::string Day(TDateTime day) { return dates::formatDate(day); }

// Both ends count: from a day to the same day is 1 day, from the 1st to the 10th 10 days.
int DaysOf(TDateTime first, TDateTime last) { return static_cast<int>(std::trunc(last - first + 1)); }

// Drops the last line of a text whose lines end in LF: characters go from
// the end until the next-to-last one is a LF, then one more.
std::string WithoutLastLine(std::string text) {
    while (text.size() >= 2 && text[text.size() - 2] != '\n') text.pop_back();
    // For "a\nb\n" the loop stops at "a\nb" and this removal leaves "a\n". A text of one line ends
    // up empty.
    if (!text.empty()) text.pop_back();
    return text;
}

// --- Charging the rate periods

// Running state of one period computation: the charged pieces append their
// lines to the text and their amounts to the result.
class TPeriodCharger {
public:
    // Keeps references to the table and the text, so both must outlive the charger. addRate is a
    // fraction per day like DailyRate, not a percentage.
    TPeriodCharger(const TLihPercentArr& rates, std::string& text, double sum, double addRate,
                   std::string suffix, double multiplier)
        : rates_(rates), text_(text), sum_(sum), addRate_(addRate), suffix_(std::move(suffix)),
          multiplier_(multiplier) {}

    // Sum of the rounded pieces, without the multiplier until ApplyMultiplier runs. CalcLihva may
    // start it with the daily part.
    double result = 0;

    void ChargePiece(int period, TDateTime first, TDateTime last) {
        const TLihPercent& rate = rates_[period];
        const int days = DaysOf(first, last);
        // Rounded per piece, so without a multiplier the pieces add up to the cents shown in their
        // lines. 36 days on 1000.00 at 10 percent and no add-on: 36 * 1000 * 10 / 36000 = 10.00.
        const double amount = RoundCents(days * sum_ * (rate.DailyRate + addRate_));
        // The line shows the multiplied amount but result takes the plain one, because
        // ApplyMultiplier scales the whole sum later; adding shown would multiply twice.
        const double shown = MultiplierInForce() ? amount * multiplier_ : amount;
        text_ += FormatText(kPeriodLine, {Day(first), Day(last), rate.Value, suffix_, sum_, days, shown});
        text_ += '\n';
        result += amount;
    }

    // Periods from..to; the first piece starts at AFrom, the last ends at ATo,
    // the others span their whole period.
    void ChargePeriods(int from, int to, TDateTime AFrom, TDateTime ATo) {
        // When from equals to, a single piece runs from AFrom to ATo. ATo may lie past the last
        // period's End, which is how the last rate goes on beyond the table.
        for (int i = from; i <= to; ++i)
            ChargePiece(i, i == from ? AFrom : rates_[i].Start, i == to ? ATo : rates_[i].End);
    }

    void ApplyMultiplier() {
        // Call it once, after the last piece: each call multiplies result again.
        if (MultiplierInForce()) result = RoundCents(result * multiplier_);
    }

    void AppendTotal(TDateTime AFrom, TDateTime ATo) {
        text_ += FormatText(kTotalLine, {Day(AFrom), Day(ATo), result});
        text_ += '\n';
    }

private:
    bool MultiplierInForce() const { return multiplier_ != 0; }

    const TLihPercentArr& rates_;
    std::string& text_;
    double sum_;
    double addRate_;
    std::string suffix_;
    double multiplier_;  // 0 when not in force
};

double CalcFixedLihva(std::string& AText, double ASum, TDateTime AFrom, TDateTime ATo, double ARate) {
    const int days = DaysOf(AFrom, ATo);
    const double amount = RoundCents(days * ASum * ARate / kYearDaysPercent);
    AText = FormatText(kFixedRateLine, {Day(AFrom), Day(ATo), days, ARate, ASum, amount});
    AText += '\n';
    return amount;
}

}  // namespace

// --- Rate table

TLihPercentArr TLihPercentArr::FromRows(const std::vector<TLihPercentRow>& rows) {
    std::vector<TLihPercentRow> ordered = rows;
    for (TLihPercentRow& row : ordered) {
        row.LP_DTStart = std::trunc(row.LP_DTStart);
        row.LP_DATA = std::trunc(row.LP_DATA);
    }
    // Stable, so rows of one day keep their given order and the overwrite below leaves the last of
    // them. The dates are truncated first, or two times on one day would count as different
    // starts.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TLihPercentRow& a, const TLihPercentRow& b) { return a.LP_DTStart < b.LP_DTStart; });

    TLihPercentArr rates;
    for (const TLihPercentRow& row : ordered) {
        const TLihPercent period{row.LP_VALUE, row.LP_VALUE / kYearDaysPercent, row.LP_DTStart, 0, row.LP_DATA};
        if (!rates.items_.empty() && rates.items_.back().Start == period.Start)
            rates.items_.back() = period;
        else
            rates.items_.push_back(period);
    }
    // Ends depend on the next start, so they are set once duplicates are gone. Starts on days 1,
    // 11 and 31 give the periods 1 to 10, 11 to 30 and 31 to 32.
    if (!rates.items_.empty()) rates.items_.back().End = rates.items_.back().Start + 1;
    for (std::size_t i = 0; i + 1 < rates.items_.size(); ++i) rates.items_[i].End = rates.items_[i + 1].Start - 1;
    return rates;
}

int TLihPercentArr::IndexOf(TDateTime day) const noexcept {
    // Expects a whole day: 10.5 would fall between a period ending on 10 and the next one starting
    // on 11. The result -1 does not tell before the table from after it; CalcLihva works that out
    // from the other end and the table's limits.
    for (int i = 0; i < Count(); ++i) {
        const TLihPercent& period = items_[static_cast<std::size_t>(i)];
        if (period.Start <= day && day <= period.End) return i;
    }
    return -1;
}

const TLihPercentArr& LihPercentArr() noexcept { return ProcessLihPercentArr(); }

void FillLihPercentFromRows(const std::vector<TLihPercentRow>& rows) {
    // The new table is built in full before the assignment, so a failure in FromRows leaves the
    // old one in place. References obtained from LihPercentArr see the new periods.
    ProcessLihPercentArr() = TLihPercentArr::FromRows(rows);
}

std::string LihPercentErrorText(std::string_view where, std::string_view message) {
    return FormatText(kErrorText, {where, message});
}

// --- Computation

double CalcDailyLihva(std::string& AText, double ASum, TDateTime AFrom, TDateTime ATo, double ARate,
                      double ACap) {
    const int days = DaysOf(AFrom, ATo);
    double amount = days * ASum * ARate / 100;
    // 10 days on 200.00 at 0.5 percent per day make 10.00; a cap of 3 percent limits that to 6.00.
    if (ACap > 0 && amount > ACap * ASum / 100) amount = ACap * ASum / 100;
    AText = FormatText(kDailyRateLine, {Day(AFrom), Day(ATo), days, ARate, ASum, amount});
    AText += "\r\n";
    return amount;
}

double CalcLihva(const TLihPercentArr& rates, std::uint8_t AMode, std::string& AText, double ASum,
                 TDateTime AFrom, TDateTime ATo, double ARate, double ARate2, double AMultiplier) {
    AText.clear();
    AFrom = std::trunc(AFrom);
    ATo = std::trunc(ATo);
    if (AMode == lmNone || AFrom > ATo) return 0;
    if (AMode == lmFixed) return CalcFixedLihva(AText, ASum, AFrom, ATo, ARate);

    double addRate = 0;
    std::string suffix;
    if (ARate != 0) {
        addRate = ARate / kYearDaysPercent;
        suffix = FormatText(kAddOnPart, {ARate});
    }
    // The daily modes use AMultiplier as their cap, so it is a multiplier in lmPeriods alone.
    // Below 0.01, and so also at 0, it is not in force.
    const bool multiplied = AMode == lmPeriods && AMultiplier >= 0.01;
    if (multiplied) suffix += FormatText(kMultiplierPart, {AMultiplier});

    if (AMode == lmDaily) return RoundCents(CalcDailyLihva(AText, ASum, AFrom, ATo, ARate, AMultiplier));
    // Placed after the fixed and daily modes, which need no table, and before rates[0], which
    // would throw std::out_of_range on an empty one.
    if (rates.Empty()) throw ELihPercentException(LihPercentErrorText("CalcLihva", kNoRatesText));

    TPeriodCharger charger(rates, AText, ASum, addRate, std::move(suffix), multiplied ? AMultiplier : 0);
    if (AMode == lmDailyAndPeriods)
        charger.result = RoundCents(CalcDailyLihva(AText, ASum, AFrom, ATo, ARate, AMultiplier));
    else if (AMode == lmDaily2AndPeriods)
        charger.result = RoundCents(CalcDailyLihva(AText, ASum, AFrom, ATo, ARate2, AMultiplier));

    const int last = rates.Last();
    const TDateTime firstStart = rates[0].Start;
    const int from = rates.IndexOf(AFrom);
    const int to = rates.IndexOf(ATo);

    if (from != -1 && to != -1) {  // both ends inside the table
        charger.ChargePeriods(from, to, AFrom, ATo);
        charger.AppendTotal(AFrom, ATo);
        charger.ApplyMultiplier();
    } else if (from != -1) {  // ATo after the table
        charger.ChargePeriods(from, last, AFrom, ATo);
        charger.ApplyMultiplier();
        charger.AppendTotal(AFrom, ATo);
    } else if (to != -1) {  // AFrom before the table
        // The table has no rate for days before its first start, so they take the first period's
        // rate in a piece of their own.
        charger.ChargePiece(0, AFrom, firstStart - 1);
        charger.ChargePeriods(0, to, firstStart, ATo);
        charger.AppendTotal(AFrom, ATo);
        charger.ApplyMultiplier();
    } else if (AFrom <= firstStart && ATo >= rates[last].End) {
        // The range encloses the table: each half is computed on its own
        // (with its own daily part and multiplier) and one total follows.
        std::string halfText;
        // Neither call comes back to this branch: the first range ends the day before the table
        // starts, the second begins on its first day. With a first start on day 11, a range from 1
        // to 40 splits into 1 to 10 and 11 to 40.
        const double before = CalcLihva(rates, AMode, halfText, ASum, AFrom, firstStart - 1, ARate, ARate2, AMultiplier);
        // Each half ends with its own total line, dropped here in favour of the common one. The
        // assignment also discards a daily line written above for the whole range, and result is
        // replaced below, because the halves carry their own daily parts.
        AText = WithoutLastLine(halfText);
        const double inside = CalcLihva(rates, AMode, halfText, ASum, firstStart, ATo, ARate, ARate2, AMultiplier);
        AText += WithoutLastLine(halfText);
        // No ApplyMultiplier here: the halves are already multiplied.
        charger.result = before + inside;
        charger.AppendTotal(AFrom, ATo);
    } else if (AFrom <= firstStart && ATo <= firstStart) {  // before the table
        charger.ChargePiece(0, AFrom, ATo);
        charger.ApplyMultiplier();
        charger.AppendTotal(AFrom, ATo);
    } else {  // after the table
        charger.ChargePiece(last, AFrom, ATo);
        charger.ApplyMultiplier();
        charger.AppendTotal(AFrom, ATo);
    }
    return charger.result;
}

double CalcLihva(std::uint8_t AMode, std::string& AText, double ASum, TDateTime AFrom, TDateTime ATo,
                 double ARate, double ARate2, double AMultiplier) {
    return CalcLihva(LihPercentArr(), AMode, AText, ASum, AFrom, ATo, ARate, ARate2, AMultiplier);
}

// --- Loading from the database

namespace {

struct TDuplicateStart {
    TDateTime Start = 0;
    int32_t MaxId = 0;
};

// Duplicates are rows with an equal stored start. Starts that differ in their time of day are not
// grouped; FromRows drops those when it builds the periods.
std::vector<TDuplicateStart> SelectDuplicateStarts() {
    data::TTemporary<data::TSimpleQuery> query(data::DataManager().newQuery());
    data::TDataSet& rows = *query->run(std::string(kSelectDuplicateLPSql), true);
    std::vector<TDuplicateStart> starts;
    for (rows.first(); !rows.eof(); rows.next())
        starts.push_back({rows.fieldByName("LP_DTSTART").asDateTime(), rows.fieldByName("MAXID").asInteger()});
    return starts;
}

void DeleteAllButNewest(const std::vector<TDuplicateStart>& starts) {
    data::TTemporary<data::TSimpleQuery> query(data::DataManager().newQuery());
    for (const TDuplicateStart& start : starts) {
        query->reset();
        query->paramByName("LP_DTSTART").setAsDateTime(std::trunc(start.Start));
        query->paramByName("LP_ID").setAsInteger(start.MaxId);
        query->run(std::string(kDeleteDuplicateLPSql), false);
    }
}

}  // namespace

void ClearDuplicateLP() {
    data::TSimpleDatabase& database = data::DataManager().database();
    try {
        database.startTransaction();
        DeleteAllButNewest(SelectDuplicateStarts());
        database.commit();
    } catch (const std::exception& e) {
        try {
            database.rollback();
        } catch (const std::exception&) {
            // The first failure is the one worth reporting.
        }
        const auto* own = dynamic_cast<const Exception*>(&e);
        throw ELihPercentException(LihPercentErrorText("ClearDuplicateLP", own ? own->message() : e.what()));
    }
}

// An empty LIXVPERCENT loads as an empty table without complaint: the
// fixed and daily modes need no rate periods, and the modes that do refuse
// to compute with a clear message (see CalcLihva).
void FillLihPercent() {
    // Comes before Clear, so when it throws, the table in memory stays as it was. If the loading
    // query fails later, the table is left empty and the period modes refuse to compute.
    ClearDuplicateLP();
    ProcessLihPercentArr().Clear();
    std::vector<TLihPercentRow> rows;
    {
        data::TTemporary<data::TSimpleQuery> query(data::DataManager().newQuery());
        data::TDataSet& result = *query->run(std::string(kSelectLihPercentSql), true);
        for (result.first(); !result.eof(); result.next())
            rows.push_back({result.fieldByName("LP_DTStart").asDateTime(), result.fieldByName("LP_VALUE").asFloat(),
                            result.fieldByName("LP_DATA").asDateTime()});
    }
    FillLihPercentFromRows(rows);
}

}  // namespace plexa
