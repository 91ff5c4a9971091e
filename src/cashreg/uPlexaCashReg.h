#pragma once
// The settings of the workstation's fiscal cash register, kept in section
// "CashReg" of the workstation's own settings file "VisPlexa.ini" in the
// user folder. A workstation without that file takes the settings from a
// shared fall-back file and gets its own file written from them.
#include <string>

#include "platform/IniFile.h"

namespace plexa {

struct TCashRegSettings {
    std::string CashRegName;                    // the register this workstation uses
    bool CashRegUse = false;                    // a register is attached
    int CashRegAuto = 1;                        // carried through the file only
    std::string CashRegWorkExt = "bon";         // extension of the device's command files
    std::string CashRegWorkPath = "c:\\temp\\"; // folder of the device's command files
    std::string CashRegExeName;                 // the device's driver program
    std::string CashRegShtand = "1";            // department of the sales
    std::string CashRegLogicalNum = "1";        // logical number of the device
    bool CashRegPrintOperatorName = false;      // carried through the file only
    bool CashRegOnlyDDS = false;                // carried through the file only
    bool CashRegShortRentBONS = false;          // carried through the file only

    bool operator==(const TCashRegSettings&) const = default;
};

struct PlexaCashReg {
    static constexpr const char* kSection = "CashReg";
    static constexpr const char* kOwnFileName = "VisPlexa.ini";
    static constexpr const char* kFallbackVariable = "PLEXA_CASHREG_FALLBACK";
    static constexpr const char* kDefaultFallbackFile = "/etc/plexa/Properties.ini";

    // The workstation's own file in the given user folder.
    static std::string OwnFileName(const std::string& userFolder);
    // The shared fall-back file: $PLEXA_CASHREG_FALLBACK when set and not
    // empty, else /etc/plexa/Properties.ini.
    static std::string FallbackFileName();

    // The eleven settings of section "CashReg"; defaults for absent keys.
    static TCashRegSettings ReadSettings(const TIniFile& file);
    // Writes all eleven settings into section "CashReg".
    static void WriteSettings(TIniFile& file, const TCashRegSettings& settings);

    // Reads the workstation's settings. With the workstation's own file the
    // settings come from it alone; without it they come from the fall-back
    // file (all defaults when that is missing) and are written into a new
    // own file. A failure to write is reported as a debug message and
    // otherwise ignored.
    static TCashRegSettings LoadLocalSettings(const std::string& userFolder);
    static TCashRegSettings LoadLocalSettings(const std::string& userFolder,
                                              const std::string& fallbackFileName);
};

}  // namespace plexa
