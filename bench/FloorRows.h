#pragma once
// What the floors of plexa-bench render build their bytes from: a statement
// prepared once on the floor's attachment whose rows are fetched whole into
// memory and read by the types the server describes, and the plain appends
// that lay a line of a printed document out.
#include <firebird/Interface.h>
#include <ibase.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "FloorConnection.h"

namespace plexa::bench {

// A prepared statement of one integer parameter whose rows are fetched
// whole into memory.
class TFloorStatement {
public:
    TFloorStatement(FloorConnection& c, Firebird::ITransaction* tra, const char* sql) : c_(c) {
        statement_ = c.att->prepare(&c.st, tra, 0, sql, 1, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        in_ = statement_->getInputMetadata(&c.st);
        out_ = statement_->getOutputMetadata(&c.st);
        input_.resize(in_->getMessageLength(&c.st));
        length_ = out_->getMessageLength(&c.st);
    }
    ~TFloorStatement() {
        out_->release();
        in_->release();
        EndQuietly([&] { statement_->free(&c_.st); });
    }
    TFloorStatement(const TFloorStatement&) = delete;
    TFloorStatement& operator=(const TFloorStatement&) = delete;

    void run(Firebird::ITransaction* tra, int id) {
        *reinterpret_cast<int*>(input_.data() + in_->getOffset(&c_.st, 0)) = id;
        *reinterpret_cast<short*>(input_.data() + in_->getNullOffset(&c_.st, 0)) = 0;
        Firebird::IResultSet* rs = statement_->openCursor(&c_.st, tra, in_, input_.data(), out_, 0);
        rows_.clear();
        std::vector<unsigned char> row(length_);
        while (rs->fetchNext(&c_.st, row.data()) == Firebird::IStatus::RESULT_OK) rows_.push_back(row);
        rs->close(&c_.st);
    }
    std::size_t rows() const { return rows_.size(); }
    int index(const char* name) const {
        for (unsigned i = 0; i < out_->getCount(&c_.st); ++i)
            if (std::strcmp(out_->getAlias(&c_.st, i), name) == 0) return static_cast<int>(i);
        throw std::runtime_error(std::string("floor: no column ") + name);
    }
    bool null(std::size_t r, int i) const { return *reinterpret_cast<const short*>(at(r, i, true)) != 0; }
    double number(std::size_t r, int i) const {
        if (null(r, i)) return 0;
        switch (out_->getType(&c_.st, static_cast<unsigned>(i)) & ~1u) {
            case SQL_DOUBLE: return *reinterpret_cast<const double*>(at(r, i, false));
            case SQL_LONG: return *reinterpret_cast<const int*>(at(r, i, false));
            case SQL_INT64: return static_cast<double>(*reinterpret_cast<const int64_t*>(at(r, i, false)));
            default: return 0;
        }
    }
    std::string text(std::size_t r, int i) const {
        if (null(r, i)) return {};
        const unsigned char* p = at(r, i, false);
        if ((out_->getType(&c_.st, static_cast<unsigned>(i)) & ~1u) == SQL_VARYING)
            return std::string(reinterpret_cast<const char*>(p) + 2, *reinterpret_cast<const unsigned short*>(p));
        return std::string(reinterpret_cast<const char*>(p), out_->getLength(&c_.st, static_cast<unsigned>(i)));
    }
    double date(std::size_t r, int i) const {
        if (null(r, i)) return 0;
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(at(r, i, false));
        return static_cast<double>(ts->timestamp_date) - 15018.0 + ts->timestamp_time / 864000000.0;
    }

private:
    const unsigned char* at(std::size_t r, int i, bool nullFlag) const {
        const unsigned u = static_cast<unsigned>(i);
        return rows_[r].data() + (nullFlag ? out_->getNullOffset(&c_.st, u) : out_->getOffset(&c_.st, u));
    }
    FloorConnection& c_;
    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* in_ = nullptr;
    Firebird::IMessageMetadata* out_ = nullptr;
    std::vector<unsigned char> input_;
    unsigned length_ = 0;
    std::vector<std::vector<unsigned char>> rows_;
};

// The text filled with blanks to the width, or cut at it.
inline std::string Fill(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text.substr(0, width);
}
// The text with blanks in front up to the width, or cut at it.
inline std::string Right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}
// The text centred in the width, the odd blank behind; cut at the width.
inline std::string Centre(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text.substr(0, width);
    const std::size_t front = (width - text.size()) / 2;
    return std::string(front, ' ') + text + std::string(width - text.size() - front, ' ');
}
inline std::string Dashes(std::size_t n) { return std::string(n, '-'); }
inline std::string Fixed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}
// A document number as the documents print it: ten digits, leading zeros.
inline std::string Number10(double value) {
    std::string text = Fixed("%10.0f", value);
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}
// A line of a document, ended by CR LF.
inline void Add(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

}  // namespace plexa::bench
