/*
 * Turns single values into printable text without depending on the locale's decimal point.
 * FormatValue is the dispatcher: it settles clear values, texts and "blank if zero" first, then
 * hands a number to the mask, currency or general formatter. The mask and currency formatters
 * round the magnitude through FixedPoint and then rework its digits as text, while the general one
 * rebuilds plain notation from a scientific form. Signs are put on after the rounding, so that a
 * result of only zeros can lose them. Nothing is shared between calls except the buffer that
 * callers of FormatValueView pass in.
 */
#include "rendering/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plexa::rendering {

namespace {

// A finite value with a fixed number of decimals, never with an exponent.
std::string FixedText(double value, int decimals) { return FixedPoint(value, decimals); }

// NaN is tested first because every ordering comparison with it is false, so it would otherwise
// come out as "-INF".
std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NAN";
    return value > 0 ? "INF" : "-INF";
}

// "-0.00" becomes "0.00": a value that rounds to zero has no sign.
void DropSignOfZero(std::string& text) {
    if (text.empty() || text.front() != '-') return;
    if (text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
}

// Expects bare whole digits, with no sign or decimals, since it counts from the right end of the
// text. For "1234567" a separator goes in where 6 and then 3 digits are left, giving "1 234 567";
// the i > 0 test keeps "123" from starting with one.
std::string Grouped(std::string_view digits, std::string_view separator) {
    if (separator.empty()) return std::string(digits);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// True for the empty text as well.
bool OnlyBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// The width only pads: a text already longer than it is returned whole. Negative decimals count as
// 0 and a negative width as none.
std::string FixedPoint(double value, int decimals, int width) {
    // The digits are those printf gives ("C" locale), made without it;
    // a double has at most 309 whole digits.
    char buffer[512];
    std::string text;
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (error == std::errc{}) {
        text.assign(buffer, end);
    } else {
        // Reached when the stack buffer is too small for the requested decimals. The first call
        // only measures; the second needs one more byte for its terminator, which the resize then
        // cuts off. Unlike to_chars, snprintf follows the C locale setting, hence the replacement
        // of a decimal comma.
        const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
        text.assign(static_cast<std::size_t>(size) + 1, '\0');
        std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
        text.resize(static_cast<std::size_t>(size));
        for (char& c : text)
            if (c == ',') c = '.';
    }
    const auto wide = static_cast<std::size_t>(width < 0 ? 0 : width);
    if (text.size() < wide) text.insert(0, wide - text.size(), ' ');
    return text;
}

TValueFormat TValueFormat::General(int digits) {
    TValueFormat f;
    f.kind_ = TKind::General;
    f.digits_ = digits < 1 ? 1 : digits;
    return f;
}

// Checks the mask once, here, so that FormatMask can split it at its only point without looking
// for errors. An empty mask is accepted, and "0" and "#" may stand in any order.
TValueFormat TValueFormat::Mask(std::string mask) {
    for (char c : mask)
        if (c != '0' && c != '#' && c != '.')
            throw ETextLayoutError("The number mask \"" + mask + "\" has a character other than 0, # and .");
    if (mask.find('.') != mask.rfind('.'))
        throw ETextLayoutError("The number mask \"" + mask + "\" has more than one decimal point");
    TValueFormat f;
    f.kind_ = TKind::Mask;
    f.mask_ = std::move(mask);
    return f;
}

TValueFormat TValueFormat::Currency() {
    TValueFormat f;
    f.kind_ = TKind::Currency;
    return f;
}

// Works on a copy, so it can be chained onto a factory call and leaves the format it is called on
// as it was.
TValueFormat TValueFormat::BlankIfZero() const {
    TValueFormat f = *this;
    f.blankIfZero_ = true;
    return f;
}

std::string FormatGeneral(double value, int digits) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // Also catches -0.0, which compares equal to 0 and so prints without a sign.
    if (value == 0) return "0";
    if (digits < 1) digits = 1;
    // "%.*e" rounds to the significant digits; the fixed text is then built
    // from its digits and exponent.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, digits - 1);
    if (error == std::errc{}) *end = '\0';
    else std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
    // Gathers the significant digits without the point and drops trailing zeros; the exponent then
    // says where the point belongs. 1234.5 becomes the digits "12345" with exponent 3.
    std::string mantissa;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

    std::string text = value < 0 ? "-" : "";
    // The first significant digit stands -exponent places behind the point, so one zero fewer goes
    // in between: 0.05 has digits "5" and exponent -2, giving "0." + "0" + "5".
    if (exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += mantissa;
        return text;
    }
    // An exponent of 3 means four whole digits, so "12345" splits into "1234" and "5". Where there
    // are fewer digits than that, zeros dropped above or never significant are filled in: 1e20 is
    // "1" and 20 zeros.
    const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= wholeDigits) {
        text += mantissa;
        text.append(wholeDigits - mantissa.size(), '0');
    } else {
        text += mantissa.substr(0, wholeDigits);
        text += '.';
        text += mantissa.substr(wholeDigits);
    }
    return text;
}

std::string FormatMask(double value, std::string_view mask) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const std::size_t point = mask.find('.');
    const std::string_view wholeMask = mask.substr(0, point);
    const std::string_view decimalMask = point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);

    // Only the number of zeros before the point matters, not their places. Behind it, the mask's
    // length sets the rounding and its last "0" the decimals that must stay: "#0.0#" rounds to two
    // and keeps at least one, so 2.5 gives "2.5" and 3 gives "3.0".
    std::size_t minWholeDigits = 0;
    for (char c : wholeMask)
        if (c == '0') ++minWholeDigits;
    const std::size_t maxDecimals = decimalMask.size();
    const std::size_t lastZero = decimalMask.rfind('0');
    const std::size_t minDecimals = lastZero == std::string_view::npos ? 0 : lastZero + 1;

    // Rounding the magnitude keeps the sign out of the digit counting below; it is put back when
    // the text is assembled.
    const std::string fixed = FixedText(std::fabs(value), static_cast<int>(maxDecimals));
    const std::size_t fixedPoint = fixed.find('.');
    std::string_view whole = std::string_view(fixed).substr(0, fixedPoint);
    std::string_view decimals =
        fixedPoint == std::string::npos ? std::string_view{} : std::string_view(fixed).substr(fixedPoint + 1);
    while (decimals.size() > minDecimals && decimals.back() == '0') decimals.remove_suffix(1);
    // "#" digits in front are only shown when needed: a whole part of 0
    // disappears unless the mask asks for at least one digit.
    if (whole == "0" && minWholeDigits == 0) whole = {};

    std::string text;
    if (value < 0) text += '-';
    // Fills up to the zeros the mask asks for: 7 with "000" gives "007".
    if (whole.size() < minWholeDigits) text.append(minWholeDigits - whole.size(), '0');
    text += whole;
    if (!decimals.empty()) {
        text += '.';
        text += decimals;
    }
    // With "#" both 0 and -0.3 lose their whole part and have no decimals, which leaves "" or "-";
    // a number must still print something.
    if (text.empty() || text == "-") text = "0";
    DropSignOfZero(text);
    return text;
}

std::string FormatCurrency(double value, const TCurrencyFormat& format) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const int decimals = format.decimals < 0 ? 0 : format.decimals;
    const std::string fixed = FixedText(std::fabs(value), decimals);
    const std::size_t point = fixed.find('.');
    // Grouping comes before the sign, because a minus would be counted as a digit: "-123456" would
    // turn into "- 123 456".
    std::string number = Grouped(fixed.substr(0, point), format.groupSeparator);
    if (point != std::string::npos) number += fixed.substr(point);
    // The sign depends on the rounded digits, so -0.001 with two decimals prints "0.00". It
    // belongs to the number and not to the symbol: a symbol in front stands before the minus.
    if (value < 0 && fixed.find_first_not_of("0.") != std::string::npos) number.insert(0, "-");

    const std::string between = format.blankBetween ? " " : "";
    // Leaves out the blank too, which would otherwise hang on the end of the number.
    if (format.symbol.empty()) return number;
    return format.symbolAfter ? number + between + format.symbol : format.symbol + between + number;
}

// The result points into either the value or the buffer, so it must be used before either one
// changes, including by another call with the same buffer. The buffer is not written when the
// value holds a text.
std::string_view FormatValueView(const data::TVariant& value, const TValueFormat& format,
                                 const TCurrencyFormat& currency, std::string& buffer) {
    if (const std::string* text = value.textIf()) {
        if (format.IsBlankIfZero() && OnlyBlanks(*text)) return {};
        return *text;
    }
    buffer = FormatValue(value, format, currency);
    return buffer;
}

std::string FormatValue(const data::TVariant& value, const TValueFormat& format, const TCurrencyFormat& currency) {
    if (value.isClear()) return {};
    // Values that are not numbers ignore the kind of format; only "blank if zero" affects them.
    if (!value.isNumeric()) {
        std::string text = value.asString();
        if (format.IsBlankIfZero() && OnlyBlanks(text)) return {};
        return text;
    }
    const double number = value.asDouble();
    // Compares the value before rounding: 0.001 with the mask "0.00" is not blank but prints
    // "0.00".
    if (format.IsBlankIfZero() && number == 0) return {};
    switch (format.Kind()) {
        case TValueFormat::TKind::Mask: return FormatMask(number, format.MaskText());
        case TValueFormat::TKind::Currency: return FormatCurrency(number, currency);
        case TValueFormat::TKind::General:
            // Integers skip the conversion to double, which cannot hold every 64-bit value
            // exactly, and with it the digit limit: 12345 under General(3) stays "12345", while
            // the same value stored as a double gives "12300".
            if (value.isInteger()) return std::to_string(value.asInt64());
            return FormatGeneral(number, format.Digits());
    }
    return {};
}

}  // namespace plexa::rendering
