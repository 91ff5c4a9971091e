#pragma once
// The Firebird client library. On Linux it is linked; the Windows DLL loads
// fbclient.dll at its first use, so that a machine without the client fails
// at connecting, in the connection's own words, and not at loading the DLL.
#include <firebird/Interface.h>

#include <cstdint>

namespace plexa::data {

// The master interface of the client; throws EDatabaseError saying why when
// the client library cannot be had (tried again at the next call).
Firebird::IMaster* FirebirdMaster();

// The SQLSTATE the client derives from a status vector; "HY000" (general
// error) when the client offers no such function.
void FirebirdSqlState(char (&state)[6], const intptr_t* vector);

}  // namespace plexa::data
