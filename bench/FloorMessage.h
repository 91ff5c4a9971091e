/*
 * Moves single values between C++ types and the raw bytes of one Firebird message, asking the
 * metadata for each field's offset, type and length by zero-based index. Setters clear the field's
 * null flag and then write the value; getters read whatever the last fetch left in the buffer, so
 * a row must be used before the next one overwrites it. Getters do not look at the null flag,
 * which makes isNull the caller's first question for a nullable column. A separate helper rounds a
 * double through its decimal text.
 */
#pragma once
// A message buffer of a floor statement, written and read by the types the
// server describes, and the rounding the library applies to money it binds.
#include <firebird/Interface.h>
#include <ibase.h>
#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace plexa::bench {

// Writes input values by the types the server describes.
class TMessage {
public:
    // Takes over the caller's reference to `meta`, which the destructor releases. The status
    // wrapper is kept by reference and must outlive the message.
    TMessage(Firebird::ThrowStatusWrapper& st, Firebird::IMessageMetadata* meta) : st_(st), meta_(meta), buffer_(meta->getMessageLength(&st)) {}
    ~TMessage() { meta_->release(); }
    Firebird::IMessageMetadata* meta() const { return meta_; }
    unsigned char* data() { return buffer_.data(); }

    // The column's scale is not applied: 12.34 for a column with two decimals has to arrive as
    // 1234. A value too wide for the column is cut to its width, so 70000 in a SQL_SHORT becomes
    // 4464.
    void setInt(unsigned i, int64_t v) {
        notNull(i);
        switch (meta_->getType(&st_, i)) {
            case SQL_SHORT: put<int16_t>(i, static_cast<int16_t>(v)); break;
            case SQL_LONG: put<int32_t>(i, static_cast<int32_t>(v)); break;
            case SQL_INT64: put<int64_t>(i, v); break;
            case SQL_DOUBLE: put<double>(i, static_cast<double>(v)); break;
            default: throw std::runtime_error("floor: integer parameter of another type");
        }
    }
    void setDouble(unsigned i, double v) {
        notNull(i);
        if (meta_->getType(&st_, i) != SQL_DOUBLE) throw std::runtime_error("floor: double parameter of another type");
        put<double>(i, v);
    }
    void setText(unsigned i, const std::string& v) {
        notNull(i);
        unsigned char* at = buffer_.data() + meta_->getOffset(&st_, i);
        const unsigned length = meta_->getLength(&st_, i);
        // Both sizes are in bytes. The check comes before any copying, so the text cannot run into
        // the next field.
        if (v.size() > length) throw std::runtime_error("floor: text too long");
        if (meta_->getType(&st_, i) == SQL_VARYING) {
            const uint16_t n = static_cast<uint16_t>(v.size());
            std::memcpy(at, &n, 2);
            std::memcpy(at + 2, v.data(), n);
        } else {
            // A fixed-length field has no length prefix, so the rest is filled with spaces: `ab`
            // in five bytes is stored with three of them behind it.
            std::memset(at, ' ', length);
            std::memcpy(at, v.data(), v.size());
        }
    }
    void setTimestamp(unsigned i, double oleDate) {
        notNull(i);
        // Day and time are split with floor, which keeps the time part from being negative.
        // 45000.75 gives date 45000 + 15018 = 60018 and time 0.75 * 864000000 = 648000000, which
        // is 18:00 in units of a ten-thousandth of a second.
        const double day = std::floor(oleDate);
        ISC_TIMESTAMP ts;
        ts.timestamp_date = static_cast<ISC_DATE>(day + 15018);  // 17.11.1858 is day -15018
        ts.timestamp_time = static_cast<ISC_TIME>(std::llround((oleDate - day) * 864000000.0));
        put<ISC_TIMESTAMP>(i, ts);
    }
    // Only the flag changes and the old value bytes stay behind it; a later setter on the same
    // field clears the flag again.
    void setNull(unsigned i) {
        const int16_t flag = -1;
        std::memcpy(buffer_.data() + meta_->getNullOffset(&st_, i), &flag, 2);
    }
    // Copies sizeof(T) bytes without checking the column's type, so T must match what the server
    // describes. The copy also avoids reading through a misaligned pointer.
    template <typename T>
    T get(unsigned i) const {
        T v;
        std::memcpy(&v, buffer_.data() + meta_->getOffset(&st_, i), sizeof v);
        return v;
    }
    // An integer column, of whichever width the server describes.
    int64_t integer(unsigned i) const {
        switch (meta_->getType(&st_, i)) {
            case SQL_SHORT: return get<int16_t>(i);
            case SQL_LONG: return get<int32_t>(i);
            case SQL_INT64: return get<int64_t>(i);
            default: throw std::runtime_error("floor: integer column of another type");
        }
    }
    bool isNull(unsigned i) const {
        int16_t flag;
        std::memcpy(&flag, buffer_.data() + meta_->getNullOffset(&st_, i), 2);
        return flag != 0;
    }
    // A fixed-length column comes back at its full length with the padding spaces still on; a
    // varying one is cut to its stored length.
    std::string text(unsigned i) const {
        const unsigned char* at = buffer_.data() + meta_->getOffset(&st_, i);
        if (meta_->getType(&st_, i) == SQL_VARYING) {
            uint16_t n;
            std::memcpy(&n, at, 2);
            return std::string(reinterpret_cast<const char*>(at + 2), n);
        }
        return std::string(reinterpret_cast<const char*>(at), meta_->getLength(&st_, i));
    }
    // Matches the column name or its alias, ignoring case, and the first hit wins when a join
    // yields the same name twice. It scans the metadata at each call, so look an index up once
    // before a fetch loop.
    unsigned index(const char* column) const {
        for (unsigned i = 0; i < meta_->getCount(&st_); ++i)
            if (strcasecmp(meta_->getField(&st_, i), column) == 0 || strcasecmp(meta_->getAlias(&st_, i), column) == 0)
                return i;
        throw std::runtime_error(std::string("floor: no column ") + column);
    }

private:
    template <typename T>
    void put(unsigned i, const T& v) {
        std::memcpy(buffer_.data() + meta_->getOffset(&st_, i), &v, sizeof v);
    }
    void notNull(unsigned i) { std::memset(buffer_.data() + meta_->getNullOffset(&st_, i), 0, 2); }

    Firebird::ThrowStatusWrapper& st_;
    Firebird::IMessageMetadata* meta_;
    std::vector<unsigned char> buffer_;
};

// Rounds the exact binary value: 2.675 is stored slightly below that figure and becomes 2.67 at
// two decimals. The largest double has 309 digits before the point, so the buffer holds a sign, a
// point and up to 89 decimals.
inline double RoundedByText(double value, int decimals) {
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    double back = value;
    std::from_chars(text, written.ptr, back);
    return back;
}

}  // namespace plexa::bench
