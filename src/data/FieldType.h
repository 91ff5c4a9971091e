#pragma once
#include <cstdint>

namespace plexa::data {

// Data types of parameters and fields.
enum class TFieldType : uint8_t {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBCD,  // fixed point with four decimals
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftBoolean,
    ftBlob,
    ftMemo,
};

// Parameter directions as a stored procedure declares them.
enum class TParamType : uint8_t { ptUnknown = 0, ptInput = 1, ptOutput = 2, ptInputOutput = 3, ptResult = 4 };

}  // namespace plexa::data
