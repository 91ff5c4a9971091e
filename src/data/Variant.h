#pragma once
// TVariant: the dynamically typed value of parameters, fields and registry
// variables. It keeps the kind of value it was given (integer, text, date...)
// because some rules compare kinds, and converts on request.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "data/DateUtils.h"

namespace plexa::data {

enum class TVarType : uint8_t {
    varEmpty,     // never assigned
    varNull,      // SQL NULL
    varSmallint,  // 16-bit integer
    varInteger,   // 32-bit integer
    varInt64,     // 64-bit integer
    varDouble,    // floating point
    varCurrency,  // fixed point with four decimals, kept as a scaled integer
    varDate,      // OLE day count
    varString,    // Windows-1251 text (also the bytes of a blob)
    varBoolean,
};

// A fixed-point amount with four decimals: 12.3456 is 123456.
struct TCurrency {
    int64_t scaled = 0;
    static TCurrency fromDouble(double value);
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    bool operator==(const TCurrency&) const = default;
};

class TVariant {
public:
    TVariant() = default;
    static TVariant null();
    TVariant(int16_t v) : type_(TVarType::varSmallint), value_(int64_t{v}) {}
    TVariant(int32_t v) : type_(TVarType::varInteger), value_(int64_t{v}) {}
    TVariant(int64_t v) : type_(TVarType::varInt64), value_(v) {}
    TVariant(double v) : type_(TVarType::varDouble), value_(v) {}
    TVariant(TCurrency v) : type_(TVarType::varCurrency), value_(v.scaled) {}
    TVariant(bool v) : type_(TVarType::varBoolean), value_(int64_t{v ? 1 : 0}) {}
    TVariant(std::string v) : type_(TVarType::varString), value_(std::move(v)) {}
    TVariant(std::string_view v) : TVariant(std::string(v)) {}
    TVariant(const char* v) : TVariant(std::string(v ? v : "")) {}
    static TVariant fromDate(dates::TDateTime value);

    TVarType type() const { return type_; }
    bool isEmpty() const { return type_ == TVarType::varEmpty; }
    bool isNull() const { return type_ == TVarType::varNull; }
    // Empty or null: no value at all.
    bool isClear() const { return isEmpty() || isNull(); }
    bool isInteger() const;
    bool isNumeric() const;

    // Conversions in the manner of a variant: texts are parsed, numbers are
    // formatted with "." as the decimal separator; a null or empty value
    // converts to 0, false or the empty text. An impossible conversion raises
    // EVariantTypeCastError.
    std::string asString() const;
    // The text a text value holds, without a copy; nullptr for any other kind.
    const std::string* textIf() const { return std::get_if<std::string>(&value_); }
    int64_t asInt64() const;
    int32_t asInteger() const { return static_cast<int32_t>(asInt64()); }
    double asDouble() const;
    TCurrency asCurrency() const;
    dates::TDateTime asDateTime() const;
    bool asBoolean() const;

    bool operator==(const TVariant& other) const;

private:
    TVarType type_ = TVarType::varEmpty;
    std::variant<std::monostate, int64_t, double, std::string> value_;
};

// Text of a floating-point value as a person writes it: at most 15
// significant digits, no exponent for ordinary amounts, "." as separator.
std::string FloatToStr(double value);
// Parses a number written with "." (or ","); std::nullopt when it is not one.
bool TryStrToFloat(std::string_view text, double& out);
bool TryStrToInt64(std::string_view text, int64_t& out);

}  // namespace plexa::data
