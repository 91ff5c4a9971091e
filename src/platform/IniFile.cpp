/*
 * Holds a settings file as a list of lines, each keeping its raw text beside what ParseLine read
 * from it. Loading goes through SetText, which splits and parses; look-ups find the section's
 * range first and then a key inside it. Changes replace, insert or erase whole lines, and Text
 * joins the raw texts again, so untouched lines keep their wording. Nothing reaches the disk until
 * UpdateFile or SaveToFile is called. Indexes and pointers into the list hold only until the next
 * change to it.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/Cp1251.h"

namespace plexa {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Each break character becomes one blank, so "a\r\nb" turns into "a", two blanks and "b".
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Quotes protect outer blanks, which ParseLine would otherwise have trimmed for good. The size
// test keeps a value that is a single quote character from counting as its own pair.
std::string Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool ParseDecimal(std::string_view text, int& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // The whole text must be used up, so "12x" fails, and so does a number too large for int.
    // from_chars accepts no plus sign, which is why one is removed above.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// A failed read is ignored here. LoadFromFile leaves fileName_ alone, so UpdateFile keeps writing
// to the name given here even after another file was loaded.
TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    LoadFromFile(fileName_);
}

// Lines that are blank, comments, without "=" or with nothing before it stay LineKind::Other:
// look-ups pass over them, but their raw text is still written back.
TIniFile::Line TIniFile::ParseLine(std::string_view raw) {
    Line line;
    line.raw = std::string(raw);
    const std::string_view text = TrimBlanks(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#') return line;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        line.kind = LineKind::Section;
        // For "[Main]" the bracket is at 5, so 4 characters are taken from position 1. Without a
        // closing bracket the rest of the line is the name.
        line.name = std::string(TrimBlanks(text.substr(1, close == std::string_view::npos ? text.npos : close - 1)));
        return line;
    }
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return line;
    const std::string_view key = TrimBlanks(text.substr(0, equals));
    if (key.empty()) return line;
    line.kind = LineKind::Key;
    line.name = std::string(key);
    line.value = std::string(TrimBlanks(text.substr(equals + 1)));
    return line;
}

void TIniFile::SetText(std::string_view text) {
    lines_.clear();
    // One line break serves the whole content: a single "\r\n" anywhere makes Text end every line
    // that way.
    lineBreak_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines_.push_back(ParseLine(text.substr(start, end - start)));
        // Steps over the second half of "\r\n", which would otherwise count as an extra empty
        // line. A lone "\r" also ends a line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

std::string TIniFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.raw;
        text += lineBreak_;
    }
    return text;
}

bool TIniFile::LoadFromFile(const std::string& fileName) {
    lines_.clear();
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    // An empty file sets the failure state on content, not on file, so it still loads successfully
    // as no lines.
    if (file.bad()) return false;
    SetText(content.str());
    return true;
}

void TIniFile::UpdateFile() const { SaveToFile(fileName_); }

void TIniFile::SaveToFile(const std::string& fileName) const {
    const std::string text = Text();
    // Cleared so that the message below cannot report an error left over from an earlier call.
    errno = 0;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
    }
    // Covers a failed open as well as a failed write; closing first flushes the buffered bytes, so
    // an error that shows up only then is caught too.
    if (!file) {
        const int error = errno;
        throw EIniFileException("Unable to write to " + fileName +
                                (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    }
}

// The range runs from the header up to, but not including, the next header or the end of the list.
// It is left unchanged when nothing matches.
bool TIniFile::FindSection(std::string_view section, SectionRange& range) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != LineKind::Section || !cp1251::equalIgnoringCase1251(lines_[i].name, section)) continue;
        range.header = i;
        range.end = i + 1;
        while (range.end < lines_.size() && lines_[range.end].kind != LineKind::Section) ++range.end;
        return true;
    }
    return false;
}

std::size_t TIniFile::FindKeyIndex(const SectionRange& range, std::string_view key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (lines_[i].kind == LineKind::Key && cp1251::equalIgnoringCase1251(lines_[i].name, key)) return i;
    // The list's size is no valid index and therefore means "not found"; callers compare against
    // it before using the result.
    return lines_.size();
}

const TIniFile::Line* TIniFile::FindKey(std::string_view section, std::string_view key) const {
    SectionRange range{};
    if (!FindSection(section, range)) return nullptr;
    const std::size_t index = FindKeyIndex(range, key);
    return index < lines_.size() ? &lines_[index] : nullptr;
}

bool TIniFile::SectionExists(std::string_view section) const {
    SectionRange range{};
    return FindSection(section, range);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != nullptr;
}

std::vector<std::string> TIniFile::Sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_)
        if (line.kind == LineKind::Section) names.push_back(line.name);
    return names;
}

std::vector<std::string> TIniFile::SectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    SectionRange range{};
    if (!FindSection(section, range)) return keys;
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (lines_[i].kind == LineKind::Key) keys.push_back(lines_[i].name);
    return keys;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const Line* line = FindKey(section, key);
    return line ? Unquoted(line->value) : std::string(defaultValue);
}

// Quotes are already gone when the text is parsed, so a value written as "42" in quotes reads as
// 42.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    int value = 0;
    return ParseDecimal(ReadString(section, key, ""), value) ? value : defaultValue;
}

// The default travels through ReadInteger as 1 or 0. Words such as "true" are not integers and
// give the default.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Names are cleaned before the search because ParseLine stores them trimmed; a name with
    // blanks around it would otherwise never match and be added again on each write.
    const std::string cleanSection = OneLine(TrimBlanks(section));
    const std::string cleanKey = OneLine(TrimBlanks(key));
    const std::string cleanValue = OneLine(value);
    SectionRange range{};
    if (!FindSection(cleanSection, range)) {
        if (!lines_.empty() && !TrimBlanks(lines_.back().raw).empty()) lines_.push_back(ParseLine(""));
        lines_.push_back(ParseLine("[" + cleanSection + "]"));
        range = {lines_.size() - 1, lines_.size()};
    }
    const std::size_t index = FindKeyIndex(range, cleanKey);
    if (index < lines_.size()) {
        // The key keeps the spelling it has in the file, even when the caller's letter case
        // differs.
        lines_[index] = ParseLine(lines_[index].name + "=" + cleanValue);
        return;
    }
    // A new key goes after the last key of its section, before any blank
    // lines or comments that separate it from the next section.
    std::size_t insertAt = range.header + 1;
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, the new key
    // goes in at 2. A section without keys gets it right after the header.
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (lines_[i].kind != LineKind::Other) insertAt = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), ParseLine(cleanKey + "=" + cleanValue));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    // The longest int, "-2147483648", takes 11 characters. to_chars adds no terminator, so the
    // length comes from the returned pointer.
    char buffer[16];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    WriteString(section, key, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Removes the first match only; a later duplicate in the same section then becomes the one that is
// read.
void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    SectionRange range{};
    if (!FindSection(section, range)) return;
    const std::size_t index = FindKeyIndex(range, key);
    if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Repeats until no section of that name is left, searching afresh because erasing shifts the
// indexes. Comments and blank lines up to the next header go too.
void TIniFile::EraseSection(std::string_view section) {
    SectionRange range{};
    while (FindSection(section, range))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range.end));
}

}  // namespace plexa
