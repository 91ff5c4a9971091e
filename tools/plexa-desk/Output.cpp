/*
 * Renders Lists and Records as JSON, CSV or an aligned text table. PrintList chooses the form by
 * the process-wide OutputFormat, and the text functions build strings without printing. A Value
 * carries its kind beside its finished text: JSON uses the kind to decide on quotes, and the table
 * uses it to align columns.
 */
#include "Output.h"

#include <algorithm>
#include <cstdio>

namespace desk {
namespace {

// Characters a terminal shows, for the width of a column: UTF-8 lead bytes.
std::size_t shownWidth(const std::string& utf8) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte Cyrillic letter
    // counts as one column.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles inner quotes: a"b
// becomes "a""b".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

// Returns a reference, so the same call reads the format and sets it for the whole process.
Format& OutputFormat() {
    static Format format = Format::Text;
    return format;
}

Value Value::Number(double amount, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, amount);
    std::string digits = text;
    // A tiny negative amount rounds to a negative zero: -0.001 with 2 decimals gives "-0.00" and
    // is shown as "0.00".
    if (digits == "-0.00" || digits == "-0") digits.erase(0, 1);
    return {Kind::Number, digits};
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, because a plain char may be negative and UTF-8 bytes from 0x80 up would then
        // pass for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonValue(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Text: return JsonText(value.text);
        // Written without quotes, so the text of these kinds must already be valid JSON.
        case Value::Kind::Number:
        case Value::Kind::Boolean: return value.text;
        case Value::Kind::Null: break;
    }
    return "null";
}

std::string JsonObject(const Record& record) {
    std::string out = "{";
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i) out += ", ";
        out += JsonText(record[i].name) + ": " + JsonValue(record[i].value);
    }
    return out + "}";
}

std::string JsonArray(const List& list) {
    std::string out = "[";
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        Record record;
        // at() throws if a row has fewer cells than there are fields.
        for (std::size_t i = 0; i < list.fields.size(); ++i) record.push_back({list.fields[i], list.rows[r].at(i)});
        out += (r ? ",\n " : "") + JsonObject(record);
    }
    return out + "]";
}

std::string CsvText(const List& list) {
    std::string out;
    for (std::size_t i = 0; i < list.fields.size(); ++i) out += (i ? "," : "") + csvField(list.fields[i]);
    out += "\n";
    for (const auto& row : list.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + csvField(row[i].text);
        out += "\n";
    }
    return out;
}

std::string TableText(const List& list, const std::string& indent) {
    std::vector<std::size_t> widths;
    for (const std::string& name : list.fields) widths.push_back(shownWidth(name));
    // widths has one entry per field, so no row may be longer than the field list.
    for (const auto& row : list.rows)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], shownWidth(row[i].text));
    auto line = [&](const std::vector<std::string>& cells, const std::vector<bool>& right) {
        std::string out = indent;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The subtraction is unsigned and cannot wrap, because widths already covers the
            // header and every cell.
            const std::string pad(widths[i] - shownWidth(cells[i]), ' ');
            const bool last = i + 1 == cells.size();
            // The last column gets no padding when left-aligned, so lines do not end in blanks.
            out += right[i] ? pad + cells[i] : cells[i] + (last ? "" : pad);
            if (!last) out += "  ";
        }
        return out + "\n";
    };
    std::vector<bool> numeric(list.fields.size(), false);
    // One number is enough to right-align a column, including its header and any null cells.
    for (const auto& row : list.rows)
        for (std::size_t i = 0; i < row.size(); ++i) numeric[i] = numeric[i] || row[i].kind == Value::Kind::Number;
    std::string out = line(list.fields, numeric);
    for (const auto& row : list.rows) {
        std::vector<std::string> cells;
        for (const Value& value : row) cells.push_back(value.text);
        out += line(cells, numeric);
    }
    return out;
}

void PrintList(const List& list) {
    switch (OutputFormat()) {
        // Only JSON needs a newline added; the CSV and table texts already end with one.
        case Format::Json: std::printf("%s\n", JsonArray(list).c_str()); break;
        case Format::Csv: std::fputs(CsvText(list).c_str(), stdout); break;
        case Format::Text: std::fputs(TableText(list).c_str(), stdout); break;
    }
}

}  // namespace desk
