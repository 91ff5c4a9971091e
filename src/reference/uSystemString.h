#pragma once
// SystemString: the installation's numbered settings in system_strings, one
// text per identifier, read through typed accessors with defaults. Every
// read is a fresh query; nothing is cached here.
#include <cstdint>
#include <string>

#include "data/DateUtils.h"

namespace plexa::reference {

struct SystemString {
    // The stored text; empty when there is no row or the value is null.
    static std::string ReadStr(int16_t id);
    // Sets the row of the id in one statement (added when missing), in
    // whatever transaction state the connection has; a write refused because
    // another desk wrote the same setting at that moment is tried again.
    static void WriteStr(int16_t id, const std::string& text);
    // The stored text, or the default when there is no row or it is null.
    static std::string ReadStrDef(int16_t id, const std::string& defaultValue);
    // True for an integer greater than 0; the default for -1 or a text that
    // is not an integer.
    static bool ReadBool(int16_t id, bool defaultValue);
    static void WriteBool(int16_t id, bool value);
    static int ReadInt(int16_t id, int defaultValue);
    static void WriteInt(int16_t id, int value);
    // Decimal point "." only; the default when the text is not a number.
    static double ReadFloat(int16_t id, double defaultValue);
    static void WriteFloat(int16_t id, double value);
    // "dd.mm.yyyy"; the default when the text is not such a date.
    static dates::TDateTime ReadDate(int16_t id, dates::TDateTime defaultValue);
    static void WriteDate(int16_t id, dates::TDateTime value);

    // The conversions of the typed readers, also for settings read in bulk.
    static bool TextToInt(const std::string& text, int& value);
    static bool TextToFloat(const std::string& text, double& value);
    static bool TextToDate(const std::string& text, dates::TDateTime& value);
};

}  // namespace plexa::reference
