#pragma once
// Settings kept as small name=value texts in blobsettings, one record per
// user and setting number, and the print settings read from them once at
// initialisation.
#include <cstdint>
#include <string>

#include "session/StringListAsIni.h"

namespace plexa::session {

struct DBLocalSettings {
    static constexpr int16_t kPrintSettings = 1004;
    static constexpr int16_t kOperatingDate = 14052;

    // The stored bytes of the record; empty without a record or with a null
    // value.
    static std::string ReadBlobSetting(int16_t setting, int32_t userId);
    // The record's text split into lines.
    static TStringListIni ReadBlobSettingLines(int16_t setting, int32_t userId);

    // Reads setting 1004 of user 0 into the print settings of the library.
    static void ReadPrintSettings();
    static const TPrintSettings& PrintSettings();
};

}  // namespace plexa::session
