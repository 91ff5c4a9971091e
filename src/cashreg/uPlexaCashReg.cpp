/*
 * Loads and saves the workstation's cash register settings. Loading looks for the workstation's
 * own file first; only when that is absent is the shared file read and copied into a new own file,
 * so later loads no longer follow changes in the shared one. Reading and writing use the same
 * section and keys, which must stay paired for that copy to be complete.
 */
#include "cashreg/uPlexaCashReg.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/DebugTrace.h"

namespace plexa {

std::string PlexaCashReg::OwnFileName(const std::string& userFolder) {
    return (std::filesystem::path(userFolder) / kOwnFileName).string();
}

std::string PlexaCashReg::FallbackFileName() {
    const char* configured = std::getenv(kFallbackVariable);
    // A variable set to an empty text counts as unset. The null test has to come first, since
    // getenv returns null for an unset variable.
    return configured != nullptr && *configured != '\0' ? std::string(configured)
                                                        : std::string(kDefaultFallbackFile);
}

TCashRegSettings PlexaCashReg::ReadSettings(const TIniFile& file) {
    // A fresh object supplies the default for each key, so the defaults are kept in one place, the
    // struct's initialisers.
    const TCashRegSettings d;
    TCashRegSettings s;
    s.CashRegName = file.ReadString(kSection, "CashRegName", d.CashRegName);
    s.CashRegUse = file.ReadBool(kSection, "CashRegUse", d.CashRegUse);
    s.CashRegAuto = file.ReadInteger(kSection, "CashRegAuto", d.CashRegAuto);
    s.CashRegWorkExt = file.ReadString(kSection, "CashRegWorkExt", d.CashRegWorkExt);
    s.CashRegWorkPath = file.ReadString(kSection, "CashRegWorkPath", d.CashRegWorkPath);
    s.CashRegExeName = file.ReadString(kSection, "CashRegExeName", d.CashRegExeName);
    s.CashRegShtand = file.ReadString(kSection, "CashRegShtand", d.CashRegShtand);
    s.CashRegLogicalNum = file.ReadString(kSection, "CashRegLogicalNum", d.CashRegLogicalNum);
    s.CashRegPrintOperatorName = file.ReadBool(kSection, "CashRegPrintOperatorName", d.CashRegPrintOperatorName);
    s.CashRegOnlyDDS = file.ReadBool(kSection, "CashRegOnlyDDS", d.CashRegOnlyDDS);
    s.CashRegShortRentBONS = file.ReadBool(kSection, "CashRegShortRentBONS", d.CashRegShortRentBONS);
    return s;
}

void PlexaCashReg::WriteSettings(TIniFile& file, const TCashRegSettings& s) {
    file.WriteString(kSection, "CashRegName", s.CashRegName);
    file.WriteBool(kSection, "CashRegUse", s.CashRegUse);
    file.WriteInteger(kSection, "CashRegAuto", s.CashRegAuto);
    file.WriteString(kSection, "CashRegWorkExt", s.CashRegWorkExt);
    file.WriteString(kSection, "CashRegWorkPath", s.CashRegWorkPath);
    file.WriteString(kSection, "CashRegExeName", s.CashRegExeName);
    file.WriteString(kSection, "CashRegShtand", s.CashRegShtand);
    file.WriteString(kSection, "CashRegLogicalNum", s.CashRegLogicalNum);
    file.WriteBool(kSection, "CashRegPrintOperatorName", s.CashRegPrintOperatorName);
    file.WriteBool(kSection, "CashRegOnlyDDS", s.CashRegOnlyDDS);
    file.WriteBool(kSection, "CashRegShortRentBONS", s.CashRegShortRentBONS);
}

TCashRegSettings PlexaCashReg::LoadLocalSettings(const std::string& userFolder) {
    return LoadLocalSettings(userFolder, FallbackFileName());
}

TCashRegSettings PlexaCashReg::LoadLocalSettings(const std::string& userFolder,
                                                 const std::string& fallbackFileName) {
    const std::string ownFileName = OwnFileName(userFolder);
    std::error_code error;
    // A file that exists is the only source: a key absent from it takes the built-in default, not
    // the shared file's value. When the check itself fails, exists returns false and the shared
    // file is used.
    if (std::filesystem::exists(ownFileName, error)) return ReadSettings(TIniFile(ownFileName));

    // Read outside the try block, so the settings are already in hand when creating the own file
    // fails.
    TCashRegSettings settings = ReadSettings(TIniFile(fallbackFileName));
    try {
        // On this platform the user folder may not exist yet.
        std::filesystem::create_directories(std::filesystem::path(ownFileName).parent_path(), error);
        TIniFile own(ownFileName);
        WriteSettings(own, settings);
        own.UpdateFile();
    } catch (const std::exception& e) {
        DebugTrace(e.what());
    }
    return settings;
}

}  // namespace plexa
