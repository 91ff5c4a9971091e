/*
 * Fills the one shared registration record, either with the municipality's data or with that of an
 * organisational unit. The municipality's person fields come from the Persons row 0 and its bank
 * data and accountable persons from system strings; a unit takes them from its Persons row and its
 * ObUnits row. TUnitRegInfoSwitch wraps the unit's reading: it copies the record, lets
 * ReadUnitRegInfo overwrite it and writes the copy back at the end of its scope. Code that reads
 * RegInfo() meanwhile sees the unit.
 */
#include "reference/uRegInfo.h"
#include "platform/ModuleState.h"

#include <cstdint>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "platform/Cp1251.h"
#include "reference/uSystemString.h"

namespace plexa::reference {
namespace {

constexpr int16_t kBulstatSuffix = 1328;
constexpr int16_t kFirstMol = 7011;
constexpr int16_t kLastMol = 7020;
// Matches the identifiers 7011 to 7020, which are 7020 - 7011 + 1 = 10.
constexpr std::size_t kMolListSize = 10;

std::string Text(const data::TDataSet& row, const char* column) { return row.fieldByName(column).asString(); }

// The person fields of the record, from a Persons row.
void FillPersonFields(TRegInfo& info, const data::TDataSet& row) {
    info.Name = Text(row, "PER_NAME");
    info.EGN = Text(row, "PER_EGN");
    info.NM = Text(row, "PER_NM");
    info.Addr = Text(row, "PER_ADDR");
    info.DanN = Text(row, "PER_DANN");
    info.InDDS = Text(row, "PER_INDDS");
    info.AddrCoresp = Text(row, "PER_ADDR_CORESP");
    info.TDNap = Text(row, "PER_TDNAP");
    info.TDNapAddr = Text(row, "PER_TDNAP_ADDR");
}

// The bank field a system string fills, or null for an identifier that
// fills none.
std::string* BankField(TRegInfo& info, int id) {
    // The statement in ReadRegStrings also returns identifiers with no field here, such as 7003;
    // they end in the default case and are passed over.
    switch (id) {
        case 7001: return &info.Bank;
        case 7002: return &info.ToKlon;
        case 7004: return &info.Account;
        case 7005: return &info.BankCode;
        case 7006: return &info.BIN;
        case 7007: return &info.IBAN;
        case 7008: return &info.BIC;
        case 7009: return &info.PayCode;
        default: return nullptr;
    }
}

// Creates the municipality's own row under PER_ID 0. The row takes a fresh
// identifier first and is renumbered by that identifier, so no other payer
// registered meanwhile can be taken for it. Any failure is rolled back and
// ignored: the next start tries again.
void CreateMunicipalityRow() {
    try {
        // Insert and renumbering share one transaction, so a failed update cannot leave the new
        // row behind under its temporary identifier.
        data::RunInTransaction(data::DataManager().database(), [] {
            data::TPooledQuery query(data::DataManager(), "CreateRegInfo");
            const int64_t newId = query->nextSequenceValue("PER_ID_GEN");
            query->reset();
            query->paramByName("PER_ID").setAsLargeInt(newId);
            query->paramByName("PER_NAME").setAsString(std::string("Община"_w));
            query->run("insert into persons (per_id, per_name) values (:per_id, :per_name)", false);
            query->reset();
            query->paramByName("PER_ID").setAsLargeInt(newId);
            query->run("update persons set per_id = 0 where per_id = :per_id", false);
        });
    } catch (...) {
        // Deliberately silent: the record stays as it is.
    }
}

// The bank data and accountable persons from the system strings, in the
// order the statement returns the rows.
void ReadRegStrings(TRegInfo& info) {
    data::TPooledQuery query(data::DataManager(), "ReadRegInfoStrings");
    query->reset();
    data::TDataSet& rows =
        *query->run("Select * from system_strings where (sys_id >= 6999) and (sys_id <= 7020)", true);
    std::vector<std::string> mols;
    for (rows.first(); !rows.eof(); rows.next()) {
        const int id = rows.fieldByName("SYS_ID").asInteger();
        const std::string text = Text(rows, "SYS_STR");
        // A field is assigned only when its row turns up; a missing system string leaves the value
        // that was there before.
        if (std::string* field = BankField(info, id)) *field = text;
        else if (id >= kFirstMol && id <= kLastMol && mols.size() < kMolListSize) mols.push_back(text);
    }
    // Without any accountable person the old MolName stays, while the count becomes 0 and the list
    // empty.
    if (!mols.empty()) info.MolName = mols.front();
    // The count has to be taken before the list is moved away in the next line.
    info.MolCount = static_cast<int>(mols.size());
    info.MolList = std::move(mols);
}

}  // namespace

TRegInfo& RegInfo() {
    return ModuleSlot<TRegInfo>();
}

void ReadRegInfo() {
    TRegInfo& info = RegInfo();
    // Stored before the Persons row is looked up, so the suffix is refreshed even when the method
    // returns early below.
    info.BulstatSuffix = SystemString::ReadStr(kBulstatSuffix);
    {
        data::TPooledQuery query(data::DataManager(), "ReadRegInfo");
        query->reset();
        data::TDataSet& row = *query->run("select * from persons where per_id = 0", true);
        if (row.isEmpty()) {
            // The new row is not read back in this call, and the bank strings are not read either;
            // the next call finds the row and fills the record.
            CreateMunicipalityRow();
            return;
        }
        row.first();
        FillPersonFields(info, row);
    }
    ReadRegStrings(info);
}

void ReadUnitRegInfo(int unitPerId) {
    data::TPooledTable unit(data::DataManager(), "ObUnits");
    unit->reset();
    unit->param("UNIT_PERID").setAsInteger(unitPerId);
    data::TDataSet& bank = unit->select();

    data::TPooledQuery query(data::DataManager(), "ReadUnitRegInfo");
    query->reset();
    query->paramByName("PER_ID").setAsInteger(unitPerId);
    data::TDataSet& person = *query->run(
        "select p.*, m.per_name as mol_name from persons p left join persons m on (m.per_id = p.per_mol) "
        "where p.per_id = :per_id",
        true);
    // Tested before the record is first written, which is what keeps it unchanged for an unknown
    // unit.
    if (person.isEmpty()) return;

    TRegInfo& info = RegInfo();
    person.first();
    FillPersonFields(info, person);
    info.MolName = Text(person, "MOL_NAME");
    // The left join returns the person even without an accountable one; the list then holds one
    // empty name and the count is still 1.
    info.MolList = {info.MolName};
    info.MolCount = 1;

    // Without an ObUnits row the bank fields are emptied, not kept, so the unit's documents cannot
    // carry the account of whoever filled the record before.
    const bool found = !bank.isEmpty();
    if (found) bank.first();
    auto bankText = [&](const char* column) { return found ? Text(bank, column) : std::string(); };
    info.Bank = bankText("UNIT_BANK");
    info.ToKlon = bankText("UNIT_TO_KLON");
    info.Account = bankText("UNIT_ACCOUNT");
    info.BankCode = bankText("UNIT_BANKCODE");
    info.BIN = bankText("UNIT_BIN");
    info.IBAN = bankText("UNIT_IBAN");
    info.BIC = bankText("UNIT_BIC");
    info.PayCode = bankText("UNIT_PAYCODE");
}

// The copy is taken before anything is read. If the reading throws, the record may be half filled
// and the destructor will not run for an object that was never completed, so the constructor puts
// the copy back itself.
TUnitRegInfoSwitch::TUnitRegInfoSwitch(int unitPerId) : saved_(RegInfo()) {
    if (unitPerId <= 0) return;
    try {
        ReadUnitRegInfo(unitPerId);
    } catch (...) {
        RegInfo() = saved_;
        throw;
    }
}

// Restores also when the unit was 0 or less, undoing any change made to the record in the
// meantime. Nested switches unwind correctly because the inner one goes first.
TUnitRegInfoSwitch::~TUnitRegInfoSwitch() { RegInfo() = saved_; }

}  // namespace plexa::reference
