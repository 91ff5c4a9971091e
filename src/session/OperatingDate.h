#pragma once
// The operating date: the date a cash desk posts payments under when the
// installation lets it work under a date other than today.
#include "data/DateUtils.h"

namespace plexa::session {

struct OperatingDate {
    // Sets the session's operating date and whether it is in use, from the
    // installation's switches and, per user, from blob setting 14052.
    static void Compute();
    // At a login: with the per-user operating date on (system string
    // 14053), computes it again for the user who has just logged in, whose
    // record it is; otherwise the date of initialisation stays.
    static void ComputeForLoggedInUser();
    // The moment a new document carries as its pay date: the operating date
    // when it is in use and falls on another day than today, else now.
    static dates::TDateTime Query();
};

}  // namespace plexa::session
