/*
 * Reads settings records from blobsettings and keeps the print settings in one shared slot.
 * PrintSettings does not read the database, so ReadPrintSettings must run first.
 */
#include "session/DBLocalSettings.h"
#include "platform/ModuleState.h"

#include "data/ConnectionFactory.h"

namespace plexa::session {
namespace {

TPrintSettings& printSettings() {
    return ModuleSlot<TPrintSettings>();
}

}  // namespace

std::string DBLocalSettings::ReadBlobSetting(int16_t setting, int32_t userId) {
    data::TPooledTable table(data::DataManager(), "blobsettings");
    table->reset();
    table->param("bs_userid").setAsInteger(userId);
    table->param("bs_setting").setAsInteger(setting);
    data::TDataSet& rows = table->select();
    // A missing record and a null value both give an empty text, so callers cannot tell them
    // apart.
    if (rows.isEmpty()) return {};
    const data::TField blob = table->fieldByName("bs_blob");
    return blob.isNull() ? std::string() : blob.asString();
}

TStringListIni DBLocalSettings::ReadBlobSettingLines(int16_t setting, int32_t userId) {
    TStringListIni lines;
    lines.SetText(ReadBlobSetting(setting, userId));
    return lines;
}

void DBLocalSettings::ReadPrintSettings() {
    // The qualified name is needed: a plain ReadPrintSettings would find this method itself.
    printSettings() = plexa::ReadPrintSettings(ReadBlobSettingLines(kPrintSettings, 0));
}

const TPrintSettings& DBLocalSettings::PrintSettings() { return printSettings(); }

}  // namespace plexa::session
