/*
 * Works out the date for postings from system strings and per-user settings lines, and keeps it in
 * the session. Compute stores both the date and the flag that it is in use, and Query answers from
 * these two, so Query returns the current time until Compute has run. The per-user lines are read
 * for the session's current user ID, which therefore has to be set before ComputeForLoggedInUser
 * is called.
 */
#include "session/OperatingDate.h"

#include "session/DBLocalSettings.h"
#include "session/SessionState.h"
#include "data/DateUtils.h"
#include "reference/uSystemString.h"

namespace plexa::session {
namespace {

using reference::SystemString;

constexpr int16_t kUseSystemDate = 14050;
constexpr int16_t kPastAllowed = 14051;
constexpr int16_t kDate = 14052;
constexpr int16_t kUsePerUserDate = 14053;
constexpr int16_t kFutureAllowed = 14054;
constexpr dates::TDateTime kOneHour = 1.0 / 24.0;

}  // namespace

void OperatingDate::Compute() {
    TSessionState& session = Session();
    const dates::TDateTime now = dates::workstationNow();
    const bool systemDate = SystemString::ReadBool(kUseSystemDate, false);
    const bool perUserDate = SystemString::ReadBool(kUsePerUserDate, false);
    session.operatingDateInUse = systemDate || perUserDate;
    if (!session.operatingDateInUse) {
        session.operatingDate = now;
        return;
    }
    dates::TDateTime candidate = 0;
    if (systemDate) candidate = SystemString::ReadDate(kDate, now);
    // Runs after the system date is read, so a date parsed from the user's lines takes its place.
    // A user without stored lines keeps the flag false, which switches the operating date off even
    // when the system date is on.
    if (perUserDate) {
        const TStringListIni lines = DBLocalSettings::ReadBlobSettingLines(DBLocalSettings::kOperatingDate,
                                                                           session.currentUserId);
        bool perUserFlag = false;
        if (!lines.Lines().empty()) {
            // The value is compared exactly, so "true" in small letters counts as off, although
            // the name USE matches in either case.
            perUserFlag = lines.ReadString("USE", "") == "TRUE";
            dates::parseDate(lines.ReadString("DATE", ""), candidate);
        }
        if (!perUserFlag) {
            session.operatingDateInUse = false;
            session.operatingDate = dates::dateOf(now);
            return;
        }
    }
    const dates::TDateTime today = dates::dateOf(now);
    dates::TDateTime date = candidate;
    // Both checks test the candidate, not the result, so at most one of them applies. With today
    // 45000 and a candidate of 44999, the date stays 44999 if past dates are allowed and becomes
    // now if not.
    if (today > candidate && !SystemString::ReadBool(kPastAllowed, false)) date = now;
    if (today < candidate && !SystemString::ReadBool(kFutureAllowed, false)) date = now;
    session.operatingDate = date + kOneHour;
}

void OperatingDate::ComputeForLoggedInUser() {
    if (SystemString::ReadBool(kUsePerUserDate, false)) Compute();
}

dates::TDateTime OperatingDate::Query() {
    const TSessionState& session = Session();
    const dates::TDateTime now = dates::workstationNow();
    if (session.operatingDateInUse && dates::dateOf(session.operatingDate) != dates::dateOf(now))
        return session.operatingDate;
    return now;
}

}  // namespace plexa::session
