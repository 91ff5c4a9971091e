#pragma once
// A settings file in INI form: "[Section]" headers and "key=value" lines.
// Section and key names are compared without regard to letter case; the
// first matching section and, in it, the first matching key count. Blank
// lines, comments (';' or '#' first) and the order of everything are kept
// when a file is changed and written back. Texts are taken and returned as
// bytes (Windows-1251), without any conversion.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

namespace plexa {

// A settings file that cannot be written.
PLEXA_DECLARE_EXCEPTION(EIniFileException, Exception);

class TIniFile {
public:
    TIniFile() = default;
    // Reads the file when it can; a missing file gives an empty one that
    // UpdateFile creates.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const noexcept { return fileName_; }

    // Replaces the content by the given text / returns the content as text.
    void SetText(std::string_view text);
    std::string Text() const;

    // Reads a file into this object; false (and empty content) when it
    // cannot be read.
    bool LoadFromFile(const std::string& fileName);
    // Writes the content to the file it was read from / to the given file.
    // Throws EIniFileException when writing fails.
    void UpdateFile() const;
    void SaveToFile(const std::string& fileName) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> SectionKeys(std::string_view section) const;

    // The value with blanks around it removed, and one pair of enclosing
    // quotes; the default when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // A decimal integer; the default when missing or not an integer.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // True for an integer other than 0; the default when not an integer.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Sets the value, adding the key (and the section) when missing. Line
    // breaks in names and values become blanks, so that one write is
    // always one line.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        LineKind kind = LineKind::Other;
        std::string name;   // section name or key, as written
        std::string value;  // for keys: the text after "=", blanks removed
        std::string raw;    // the line as it stands in the file
    };
    struct SectionRange {
        std::size_t header;  // index of the "[Section]" line
        std::size_t end;     // index after the last line of the section
    };

    static Line ParseLine(std::string_view raw);
    bool FindSection(std::string_view section, SectionRange& range) const;
    const Line* FindKey(std::string_view section, std::string_view key) const;
    std::size_t FindKeyIndex(const SectionRange& range, std::string_view key) const;

    std::string fileName_;
    std::vector<Line> lines_;
    std::string lineBreak_ = "\n";
};

}  // namespace plexa
