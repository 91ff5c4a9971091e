#pragma once
// The cash desk's users and the income users shared with the takings of
// sibling applications.
#include <string>

namespace plexa::reference {

// Registers the operator as an income user, so that takings find its name.
void AddIncUser(int userId, const std::string& name);

// What a user's row and unit give for numbering.
struct TUserData {
    int unit = 0;        // UNIT_PERID of the user's unit; 0 none; -1 unit not found
    std::string prefix;  // prefix of the document numbers
    int counter = 0;     // the document counter set the user draws numbers from
};

// The unit, prefix and counter of a user. Without a unit the prefix is the
// municipality's own; with a unit that does not exist the user unit is -1
// and the prefix stays previousPrefix.
TUserData ReadUserData(int userId, const std::string& previousPrefix);

}  // namespace plexa::reference
