#pragma once
// Legal interest: the rate periods kept in the table LIXVPERCENT and the
// interest of a sum over a range of days, with a breakdown text of one line
// per charged piece and a total line (Windows-1251).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateUtils.h"
#include "platform/Exceptions.h"

namespace plexa {

PLEXA_DECLARE_EXCEPTION(ELihPercentException, Exception);

// One row of LIXVPERCENT as the loading query returns it (a null LP_DATA
// is read as 0).
struct TLihPercentRow {
    dates::TDateTime LP_DTStart = 0;
    double LP_VALUE = 0;
    dates::TDateTime LP_DATA = 0;
};

// One rate period: the base rate applies from Start to End inclusive.
struct TLihPercent {
    double Value = 0;      // base rate in percent per year
    double DailyRate = 0;  // Value / 36000: a fraction per day of a 360-day year
    double Start = 0;      // first day
    double End = 0;        // last day: the next period's start - 1; for the last period its start + 1
    double Data = 0;       // the date stored with the rate; kept, used by no computation
};

// The rate periods ordered by start; together they cover the days from the
// first start to the last start + 1 without gap or overlap.
class TLihPercentArr {
public:
    // Builds the periods from rows in any order. Start and data dates lose
    // their time of day. Of several rows starting on the same day only the
    // last in the given order is kept (the loading query orders by the
    // stored start, so that is the one with the latest time stamp), so no
    // period is ever empty or inverted.
    static TLihPercentArr FromRows(const std::vector<TLihPercentRow>& rows);

    bool Empty() const noexcept { return items_.empty(); }
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Index of the last period, -1 when there is none.
    int Last() const noexcept { return Count() - 1; }
    const TLihPercent& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // Index of the period whose days include the given day, -1 when none does.
    int IndexOf(dates::TDateTime day) const noexcept;
    void Clear() noexcept { items_.clear(); }

private:
    std::vector<TLihPercent> items_;
};

// Modes of CalcLihva. Any other value behaves like lmPeriods without a
// multiplier.
enum TLihvaMode : std::uint8_t {
    lmNone = 0,             // no interest
    lmPeriods = 1,          // base rates of the periods + add-on ARate; AMultiplier >= 0.01 multiplies the total
    lmFixed = 2,            // fixed yearly rate ARate, no periods
    lmDaily = 3,            // ARate percent per day, capped at AMultiplier percent of the sum (0 = no cap)
    lmDailyAndPeriods = 4,  // ARate per day (cap AMultiplier) + periods with add-on ARate
    lmDaily2AndPeriods = 5  // ARate2 per day (cap AMultiplier) + periods with add-on ARate
};

// Interest of ASum for the days AFrom to ATo inclusive (times of day are
// ignored); AText receives the breakdown. Mode lmNone or AFrom later than
// ATo give 0 and an empty text. Every result is a sum of amounts rounded to
// cents.
//
// The modes that charge rate periods need at least one period. With an
// empty rate table they raise ELihPercentException rather than charge
// interest at a rate nobody published: an overdue sum is then refused with a
// clear message instead of being taken without its interest. Loading an
// empty table is no error; the fixed and the daily modes work without it.
double CalcLihva(const TLihPercentArr& rates, std::uint8_t AMode, std::string& AText, double ASum,
                 dates::TDateTime AFrom, dates::TDateTime ATo, double ARate, double ARate2,
                 double AMultiplier);
// The same with the process-wide rate table.
double CalcLihva(std::uint8_t AMode, std::string& AText, double ASum, dates::TDateTime AFrom,
                 dates::TDateTime ATo, double ARate, double ARate2, double AMultiplier);

// Interest at ARate percent per day, limited to ACap percent of ASum when
// ACap > 0; AText receives the daily rate line (ending in CR LF). The
// amount is not rounded.
double CalcDailyLihva(std::string& AText, double ASum, dates::TDateTime AFrom, dates::TDateTime ATo,
                      double ARate, double ACap);

// The message of a failed interest step: "<where>: Проблем при изчитане на
// лихвен процент. -> <message>".
std::string LihPercentErrorText(std::string_view where, std::string_view message);

// --- The process-wide rate table: filled once at initialisation, then read.

const TLihPercentArr& LihPercentArr() noexcept;
// Replaces the process-wide table by the periods of the rows (see FromRows).
void FillLihPercentFromRows(const std::vector<TLihPercentRow>& rows);

// --- Loading from the database (defined beside the data layer).

// Finds the start dates held by more than one row; a CR separates the lines.
inline constexpr std::string_view kSelectDuplicateLPSql =
    "select LP_DTSTART, count(LP_ID), max(lp_id) maxid from LIXVPERCENT\r"
    "group by LP_DTSTART\r"
    "having count(LP_ID) > 1";
// Run per duplicate: LP_DTSTART = the row's start truncated to a day,
// LP_ID = its MAXID.
inline constexpr std::string_view kDeleteDuplicateLPSql =
    "delete from LIXVPERCENT where LP_DTSTART = :LP_DTSTART and LP_ID <> :LP_ID";
// The rows of the rate table, handed to FillLihPercentFromRows.
inline constexpr std::string_view kSelectLihPercentSql =
    "select LP_DTStart, LP_VALUE, LP_DATA from LIXVPERCENT order by 1";

// In one transaction deletes, for every start date held by several rows,
// all rows but the one with the highest LP_ID. On any error rolls back and
// raises ELihPercentException(LihPercentErrorText("ClearDuplicateLP",
// <the error's message>)).
void ClearDuplicateLP();
// ClearDuplicateLP, then kSelectLihPercentSql into FillLihPercentFromRows.
// Errors pass to the caller.
void FillLihPercent();

}  // namespace plexa
