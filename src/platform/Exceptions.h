#pragma once
// The exception hierarchy of the library. Every class reports its own name,
// because wrapped messages carry it ("%s: %s").
#include "platform/DatabaseError.h"
#include "plexanoui.h"

// A class name and a base class take no parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define PLEXA_DECLARE_EXCEPTION(Name, Base)                                     \
    class Name : public Base {                                                  \
    public:                                                                     \
        using Base::Base;                                                       \
        const char* className() const noexcept override { return #Name; }      \
    }
// NOLINTEND(bugprone-macro-parentheses)

namespace plexa {
// Raised for a variant value that cannot be converted to the asked type.
PLEXA_DECLARE_EXCEPTION(EVariantTypeCastError, Exception);
// Raised for an index outside a variant array.
PLEXA_DECLARE_EXCEPTION(EVariantBadIndexError, Exception);
}  // namespace plexa
