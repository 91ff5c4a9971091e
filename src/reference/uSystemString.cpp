#include "reference/uSystemString.h"

#include <charconv>
#include <chrono>
#include <limits>
#include <random>
#include <thread>

#include "data/ConnectionFactory.h"
#include "data/Variant.h"

namespace plexa::reference {
namespace {

constexpr const char* kTable = "system_strings";

// The value of the row, or nothing when there is no row or it is null.
bool readStored(int16_t id, std::string& text) {
    data::TTemporary<data::TSimpleTable> table(data::DataManager().newTable(kTable));
    table->param("sys_id").setAsInteger(id);
    data::TDataSet& rows = table->select();
    if (rows.isEmpty()) return false;
    const data::TField value = table->fieldByName("sys_str");
    if (value.isNull()) return false;
    text = value.asString();
    return true;
}

// One statement that sets the row whether it exists or not: a write never
// leaves the setting missing, also when the process dies half-way, and
// nothing is deleted that another desk could be reading.
std::string rewriteStatement(data::TDialect dialect) {
    switch (dialect) {
        case data::dtPostgre:
            return "insert into system_strings (sys_id, sys_str) values (:sys_id, :sys_str) "
                   "on conflict (sys_id) do update set sys_str = excluded.sys_str";
        case data::dtOracle:
            return "merge into system_strings s using (select :sys_id as sys_id, :sys_str as sys_str from dual) v "
                   "on (s.sys_id = v.sys_id) when matched then update set s.sys_str = v.sys_str "
                   "when not matched then insert (sys_id, sys_str) values (v.sys_id, v.sys_str)";
        default:
            return "update or insert into system_strings (sys_id, sys_str) values (:sys_id, :sys_str) "
                   "matching (sys_id)";
    }
}

// How often a rewrite refused by a concurrent one is tried in all.
constexpr int kRewriteAttempts = 10;

// Desks that collided should not all come back at the same moment.
int retryJitterMs() {
    std::random_device random;
    return static_cast<int>(random() % 20);
}

// The refusals that another desk's write of the same setting causes.
bool isConcurrentRewrite(const EDatabaseError& e) {
    return e.isLockConflict() || e.isDeadlock() || e.isUniqueViolation();
}

bool digitsOnly(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string SystemString::ReadStr(int16_t id) {
    std::string text;
    readStored(id, text);
    return text;
}

std::string SystemString::ReadStrDef(int16_t id, const std::string& defaultValue) {
    std::string text;
    return readStored(id, text) ? text : defaultValue;
}

void SystemString::WriteStr(int16_t id, const std::string& text) {
    data::TSimpleManager& manager = data::DataManager();
    const std::string statement = rewriteStatement(manager.database().dialect());
    for (int attempt = 1;; ++attempt) {
        try {
            data::TTemporary<data::TSimpleQuery> query(manager.newQuery());
            query->paramByName("sys_id").setAsInteger(id);
            query->paramByName("sys_str").setAsString(text);
            query->run(statement, false);
            return;
        } catch (const EDatabaseError& e) {
            // Desks writing the same setting at once wait for each other,
            // and the later one is refused once the first commits (update
            // conflict, or a key violation when both add the row). The
            // statement sets the whole row, so trying again is safe; any
            // other refusal would only come back again.
            if (attempt == kRewriteAttempts || !isConcurrentRewrite(e)) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt + retryJitterMs()));
        }
    }
}

bool SystemString::TextToInt(const std::string& text, int& value) {
    int64_t parsed = 0;
    if (!data::TryStrToInt64(text, parsed) || parsed < std::numeric_limits<int>::min() ||
        parsed > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool SystemString::TextToFloat(const std::string& text, double& value) {
    if (text.find(',') != std::string::npos) return false;
    return data::TryStrToFloat(text, value);
}

bool SystemString::TextToDate(const std::string& text, dates::TDateTime& value) {
    const auto first = text.find('.');
    const auto second = first == std::string::npos ? first : text.find('.', first + 1);
    if (second == std::string::npos) return false;
    const std::string_view all(text);
    const auto day = all.substr(0, first), month = all.substr(first + 1, second - first - 1),
               year = all.substr(second + 1);
    if (!digitsOnly(day) || day.size() > 2 || !digitsOnly(month) || month.size() > 2 || !digitsOnly(year) ||
        year.size() != 4)
        return false;
    const auto date = dates::tryEncodeDate(std::stoi(std::string(year)), std::stoi(std::string(month)),
                                           std::stoi(std::string(day)));
    if (!date) return false;
    value = *date;
    return true;
}

int SystemString::ReadInt(int16_t id, int defaultValue) {
    int value = defaultValue;
    return TextToInt(SystemString::ReadStr(id), value) ? value : defaultValue;
}

bool SystemString::ReadBool(int16_t id, bool defaultValue) {
    const int value = SystemString::ReadInt(id, -1);
    return value == -1 ? defaultValue : value > 0;
}

double SystemString::ReadFloat(int16_t id, double defaultValue) {
    double value = defaultValue;
    return TextToFloat(SystemString::ReadStr(id), value) ? value : defaultValue;
}

dates::TDateTime SystemString::ReadDate(int16_t id, dates::TDateTime defaultValue) {
    dates::TDateTime value = defaultValue;
    return TextToDate(SystemString::ReadStr(id), value) ? value : defaultValue;
}

void SystemString::WriteBool(int16_t id, bool value) { WriteStr(id, value ? "1" : "0"); }
void SystemString::WriteInt(int16_t id, int value) { WriteStr(id, std::to_string(value)); }
void SystemString::WriteFloat(int16_t id, double value) { WriteStr(id, data::FloatToStr(value)); }
void SystemString::WriteDate(int16_t id, dates::TDateTime value) { WriteStr(id, dates::formatDate(value)); }

}  // namespace plexa::reference
