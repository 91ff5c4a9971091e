#pragma once
// How the column values of a document template turn into text: masks such
// as "#0.00", the currency format, the general number format and "blank if
// zero". Locale-independent: the decimal point is always ".".
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Variant.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"

namespace plexa::rendering {

// Raised for a template that cannot be laid out as declared: an unknown
// element or band name, a mask or frame letter the layout does not know.
PLEXA_DECLARE_EXCEPTION(ETextLayoutError, Exception);

// The host's regional currency format, with "." as the decimal point. The
// library sets no regional setting; the default is the Bulgarian one
// ("1 234.56 лв.").
struct TCurrencyFormat {
    std::string symbol{"лв."_w};
    bool symbolAfter = true;     // "12.00 лв." rather than "лв. 12.00"
    bool blankBetween = true;    // a blank between the number and the symbol
    std::string groupSeparator{" "};  // between groups of three digits; empty for none
    int decimals = 2;
};

// The format note of a column element.
class TValueFormat {
public:
    enum class TKind : std::uint8_t { General, Mask, Currency };

    TValueFormat() = default;
    // The shortest text with at most `digits` significant digits.
    static TValueFormat General(int digits = 16);
    // "0" a digit always shown, "#" a digit shown when needed, "." the
    // decimal point. Any other character raises ETextLayoutError.
    static TValueFormat Mask(std::string mask);
    static TValueFormat Currency();
    // The same format, printing the empty text for a number equal to 0 and
    // for a text that is empty or only blanks.
    TValueFormat BlankIfZero() const;

    TKind Kind() const { return kind_; }
    const std::string& MaskText() const { return mask_; }
    int Digits() const { return digits_; }
    bool IsBlankIfZero() const { return blankIfZero_; }

private:
    TKind kind_ = TKind::General;
    std::string mask_;
    int digits_ = 16;
    bool blankIfZero_ = false;
};

// The value with `decimals` decimals as "%*.*f" prints it in the C locale,
// blanks in front up to `width` characters: 3.14159, 2, 7 -> "   3.14".
std::string FixedPoint(double value, int decimals, int width = 0);

// 0.5 -> "0.5", 1e20 -> "100000000000000000000", 0.1 + 0.2 -> "0.3":
// rounded to `digits` significant digits, without trailing zeros and
// without an exponent.
std::string FormatGeneral(double value, int digits = 16);
// 3.14159 with "#0.000" -> "3.142", with "#0.0#" -> "3.14"; 0.5 with
// "#.00" -> ".50". A negative value that rounds to zero loses its sign.
std::string FormatMask(double value, std::string_view mask);
// 1234.5 -> "1 234.50 лв." with the default format.
std::string FormatCurrency(double value, const TCurrencyFormat& format);

// The text of a column value: null gives the empty text; numbers follow
// the format; texts and dates are shown as they are.
std::string FormatValue(const data::TVariant& value, const TValueFormat& format,
                        const TCurrencyFormat& currency);
// The same without a copy of a text value: a text shown as it is comes as
// a view of the value itself, any other text is made in `buffer`.
std::string_view FormatValueView(const data::TVariant& value, const TValueFormat& format,
                                 const TCurrencyFormat& currency, std::string& buffer);

}  // namespace plexa::rendering
