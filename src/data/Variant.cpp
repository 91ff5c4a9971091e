/*
 * Converts a tagged value between kinds on request. Integers, booleans and currency are stored as
 * int64_t, doubles and dates as double, so the tag and not the stored alternative decides how a
 * value is read. Numeric and boolean reads of text go through TryStrToInt64 and TryStrToFloat, and
 * text that cannot be converted ends in castError. asCurrency, asDateTime and asBoolean fall back
 * on asDouble for the kinds they do not handle themselves.
 */
#include "data/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/Exceptions.h"

namespace plexa::data {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

[[noreturn]] void castError(std::string_view from, const char* to) {
    throw EVariantTypeCastError("Could not convert variant value '" + std::string(from) + "' to type (" + to + ")");
}

}  // namespace

TCurrency TCurrency::fromDouble(double value) {
    // Round to four decimals as the scaled integer itself, so that a value
    // such as 0.30000000000000004 becomes exactly 3000.
    return TCurrency{static_cast<int64_t>(std::llround(value * 10000.0))};
}

TVariant TVariant::null() {
    TVariant v;
    v.type_ = TVarType::varNull;
    return v;
}

// The value is stored as a double and then retagged. Without the new tag asString would print the
// day count as a plain number.
TVariant TVariant::fromDate(dates::TDateTime value) {
    TVariant v(value);
    v.type_ = TVarType::varDate;
    return v;
}

bool TVariant::isInteger() const {
    return type_ == TVarType::varSmallint || type_ == TVarType::varInteger || type_ == TVarType::varInt64;
}

bool TVariant::isNumeric() const {
    return isInteger() || type_ == TVarType::varDouble || type_ == TVarType::varCurrency;
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, not
    // 0.30000000000000004.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    // %g never uses a locale other than the C one inside this library, but a
    // host may have switched LC_NUMERIC; normalise the separator anyway.
    for (char* c = text; *c; ++c)
        if (*c == ',') *c = '.';
    return text;
}

bool TryStrToInt64(std::string_view text, int64_t& out) {
    text = trimmed(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is removed by hand. A lone
    // "+" leaves an empty text and is refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: ec catches overflow and texts without a number, the end test catches
    // trailing characters. For "12a" out already holds 12 when false is returned, so out may be
    // used only after true.
    return ec == std::errc() && end == text.data() + text.size();
}

bool TryStrToFloat(std::string_view text, double& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // The view cannot be modified, so the comma is replaced in a copy: "12,5" is read as 12.5.
    // "1,234.5" turns into "1.234.5", where parsing stops at the second dot, and is refused.
    std::string copy(text);
    for (char& c : copy)
        if (c == ',') c = '.';
    const auto [end, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), out);
    return ec == std::errc() && end == copy.data() + copy.size();
}

std::string TVariant::asString() const {
    switch (type_) {
        case TVarType::varEmpty:
        case TVarType::varNull: return {};
        case TVarType::varSmallint:
        case TVarType::varInteger:
        case TVarType::varInt64: return std::to_string(std::get<int64_t>(value_));
        case TVarType::varBoolean: return std::get<int64_t>(value_) ? "True" : "False";
        case TVarType::varDouble: return FloatToStr(std::get<double>(value_));
        case TVarType::varCurrency: return FloatToStr(static_cast<double>(std::get<int64_t>(value_)) / 10000.0);
        case TVarType::varDate: {
            const double d = std::get<double>(value_);
            // A whole day count prints as a date only, so a moment at exactly midnight shows no
            // time; a fraction such as .5 adds the time of day.
            return d == std::trunc(d) ? dates::formatDate(d) : dates::formatDateTimeSeconds(d);
        }
        case TVarType::varString: return std::get<std::string>(value_);
    }
    return {};
}

int64_t TVariant::asInt64() const {
    switch (type_) {
        case TVarType::varEmpty:
        case TVarType::varNull: return 0;
        case TVarType::varSmallint:
        case TVarType::varInteger:
        case TVarType::varInt64:
        case TVarType::varBoolean: return std::get<int64_t>(value_);
        case TVarType::varDouble:
        // nearbyint follows the current rounding mode, by default halves to the even neighbour:
        // 2.5 gives 2 and 3.5 gives 4.
        case TVarType::varDate: return static_cast<int64_t>(std::nearbyint(std::get<double>(value_)));
        case TVarType::varCurrency: return static_cast<int64_t>(std::nearbyint(asDouble()));
        case TVarType::varString: {
            const auto& s = std::get<std::string>(value_);
            int64_t i = 0;
            // The integer parse comes first because a double holds only 53 bits and would alter
            // the last digits of large numbers. "12.7" fails here, parses as a double and gives
            // 13.
            if (TryStrToInt64(s, i)) return i;
            double d = 0;
            if (TryStrToFloat(s, d)) return static_cast<int64_t>(std::nearbyint(d));
            castError(s, "Int64");
        }
    }
    return 0;
}

double TVariant::asDouble() const {
    switch (type_) {
        case TVarType::varEmpty:
        case TVarType::varNull: return 0;
        case TVarType::varSmallint:
        case TVarType::varInteger:
        case TVarType::varInt64:
        case TVarType::varBoolean: return static_cast<double>(std::get<int64_t>(value_));
        case TVarType::varDouble:
        case TVarType::varDate: return std::get<double>(value_);
        case TVarType::varCurrency: return static_cast<double>(std::get<int64_t>(value_)) / 10000.0;
        case TVarType::varString: {
            double d = 0;
            if (TryStrToFloat(std::get<std::string>(value_), d)) return d;
            castError(std::get<std::string>(value_), "Double");
        }
    }
    return 0;
}

TCurrency TVariant::asCurrency() const {
    if (type_ == TVarType::varCurrency) return TCurrency{std::get<int64_t>(value_)};
    // Integers are scaled without passing through a double, so 7 becomes exactly 70000.
    if (isInteger()) return TCurrency{std::get<int64_t>(value_) * 10000};
    return TCurrency::fromDouble(asDouble());
}

dates::TDateTime TVariant::asDateTime() const {
    if (type_ == TVarType::varString) {
        const auto& s = std::get<std::string>(value_);
        int d = 0, m = 0, y = 0, hh = 0, nn = 0, ss = 0;
        const int n = std::sscanf(s.c_str(), "%d.%d.%d %d:%d:%d", &d, &m, &y, &hh, &nn, &ss);
        // Three matched numbers are enough: "05.03.2024" leaves the time fields at 0 and means
        // midnight. The date is checked before encoding, so "31.02.2024" raises the cast error.
        if (n >= 3 && dates::isValidDate(y, m, d) && hh < 24 && nn < 60 && ss < 60)
            return dates::encodeDateTime({y, m, d, hh, nn, ss, 0});
        castError(s, "Date");
    }
    return asDouble();
}

// For text, the words are tried before a number: "TRUE" and "2" are true, "False", "0" and the
// empty text are false, and "yes" raises. Other kinds are true when their numeric value is not
// zero.
bool TVariant::asBoolean() const {
    if (type_ == TVarType::varString) {
        const auto& s = std::get<std::string>(value_);
        if (strcasecmp(s.c_str(), "true") == 0) return true;
        if (strcasecmp(s.c_str(), "false") == 0 || s.empty()) return false;
        double d = 0;
        if (TryStrToFloat(s, d)) return d != 0;
        castError(s, "Boolean");
    }
    return asDouble() != 0;
}

// Kinds must match as well as values: a 32-bit 1 differs from a 64-bit 1 and from true. Two nulls
// are equal here, unlike in SQL.
bool TVariant::operator==(const TVariant& other) const {
    return type_ == other.type_ && value_ == other.value_;
}

}  // namespace plexa::data
