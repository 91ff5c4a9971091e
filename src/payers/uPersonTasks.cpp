/*
 * Registers payers in the table PERSONS and returns the PER_ID of the matching or new row.
 * InsertPayer sorts the data into firm or person, and either path searches by cleared number or
 * name before it inserts. A person who is found is updated, while a firm that is found is left as
 * it is. A new firm first gets its representative through CheckPerson and stores that PER_ID in
 * PER_MOL. The nested calls join the transaction already open, so these steps succeed or fail
 * together.
 */
#include "payers/uPersonTasks.h"

#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "data/strAndcode.h"

namespace plexa::payers {
namespace {

// PER_FLAG separates the two kinds in the search, so a firm and a person of the same name do not
// match each other.
constexpr const char* kPersonFlag = "T";
constexpr const char* kFirmFlag = "F";
constexpr int kPersonType = 1;
constexpr int kFirmType = 2;

// Runs the work in the caller's open transaction of the library
// connection, or in one it starts when there is none.
template <typename Work>
auto JoinOrStartTransaction(Work&& work) -> decltype(work()) {
    return data::RunInTransaction(data::DataManager().database(), std::forward<Work>(work));
}

// The first PER_ID of the given kind whose cleared number (when byNumber)
// or cleared name equals the cleared search text, as the database returns it.
std::optional<int> FindPerson(data::TSimpleQuery& query, const char* flag, bool byNumber, const std::string& number,
                              const std::string& name) {
    // Relies on PER_CLEAREGN and PER_CLEARNAME holding text cleared the way clearText does it; no
    // statement here writes them. There is no order by, so with several matches the database
    // decides which row comes first.
    query.reset();
    query.paramByName("PER_FLAG").setAsString(flag);
    query.paramByName("CLEARED").setAsString(strAndcode::clearText(byNumber ? number : name));
    data::TDataSet& rows = *query.run(byNumber ? "select PER_ID from PERSONS where PER_FLAG = :PER_FLAG and "
                                                 "PER_CLEAREGN = :CLEARED"
                                               : "select PER_ID from PERSONS where PER_FLAG = :PER_FLAG and "
                                                 "PER_CLEARNAME = :CLEARED",
                                      true);
    if (rows.isEmpty()) return std::nullopt;
    rows.first();
    return rows.fieldByName("PER_ID").asInteger();
}

// The texts every payer row is written with, by column: the same for a
// person and a firm (a firm's company number is its PER_EGN).
constexpr std::pair<const char*, std::string TPayerData::*> kPayerTexts[] = {
    {"PER_NAME", &TPayerData::name},       {"PER_EGN", &TPayerData::egn}, {"PER_NM", &TPayerData::nm},
    {"PER_ADDR", &TPayerData::addr},       {"PER_TELEFON", &TPayerData::telefon},
    {"PER_FAX", &TPayerData::fax},         {"PER_EMAIL", &TPayerData::email},
    {"PER_PK", &TPayerData::pk},           {"PER_COMENT", &TPayerData::coment}};

void BindPayerTexts(data::TSimpleQuery& query, const TPayerData& payer) {
    // The parameters carry the column names, so a statement used with this needs a placeholder for
    // each entry of kPayerTexts.
    for (const auto& [column, text] : kPayerTexts) query.paramByName(column).setAsString(payer.*text);
}

int NewPerId(data::TSimpleQuery& query) { return static_cast<int>(query.nextSequenceValue("PER_ID_GEN")); }

// The given text, or the stored value when the given one is empty.
data::TVariant KeepStoredWhenEmpty(const std::string& given, const data::TDataSet& stored, const char* column) {
    // An empty text therefore cannot erase a stored one. Without a stored row the empty text
    // itself is returned.
    if (!given.empty() || stored.isEmpty()) return data::TVariant(given);
    return stored.fieldByName(column).value();
}

}  // namespace

// Cuts by bytes. The registering methods do not call it, so the caller cuts beforehand, and the
// search then works on the cut name and number too.
TPayerData CutToPayerLimits(TPayerData d) {
    auto cut = [](std::string& text, std::size_t limit) {
        if (text.size() > limit) text.resize(limit);
    };
    cut(d.name, TPayerLimits::name);
    cut(d.egn, TPayerLimits::egn);
    cut(d.inDDS, TPayerLimits::inDDS);
    cut(d.nm, TPayerLimits::nm);
    cut(d.addr, TPayerLimits::addr);
    cut(d.telefon, TPayerLimits::telefon);
    cut(d.fax, TPayerLimits::fax);
    cut(d.email, TPayerLimits::email);
    cut(d.pk, TPayerLimits::pk);
    cut(d.coment, TPayerLimits::coment);
    cut(d.molName, TPayerLimits::molName);
    return d;
}

bool PersonTasks::IsFirm(const TPayerData& data) {
    // One sign is enough: a payer without a number named ЕТ "Роза" is a firm because of the
    // quotes, and a plain name becomes one as soon as molName is filled.
    return strAndcode::isValidCompanyNumber(data.egn) || data.name.find_first_of("\"'") != std::string::npos ||
           !data.molName.empty();
}

int PersonTasks::InsertPayer(const TPayerData& d) {
    return IsFirm(d) ? CheckFirm(d) : CheckPerson(d);
}

int PersonTasks::CheckPerson(const TPayerData& person) {
    return JoinOrStartTransaction([&] {
        data::TPooledQuery query(data::DataManager(), "CheckPerson");
        // A valid personal number decides alone: if it is not on record, a new row is made even
        // when the name is there. Without a valid number the name decides.
        if (const auto found = FindPerson(*query, kPersonFlag, strAndcode::isValidPersonalNumber(person.egn),
                                          person.egn, person.name)) {
            // A row found by number also takes the given name, unless that is empty.
            UpdatePerson(*found, person);
            return *found;
        }
        const int perId = NewPerId(*query);
        query->reset();
        query->paramByName("PER_ID").setAsInteger(perId);
        query->paramByName("PER_TYPE").setAsInteger(kPersonType);
        query->paramByName("PER_FLAG").setAsString(kPersonFlag);
        BindPayerTexts(*query, person);
        query->paramByName("PER_INDDSASK").setAsString("T");
        query->run("insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_NM, PER_ADDR, "
                   "PER_TELEFON, PER_FAX, PER_EMAIL, PER_PK, PER_COMENT, PER_INDDSASK) values (:PER_ID, "
                   ":PER_TYPE, :PER_FLAG, :PER_NAME, :PER_EGN, :PER_NM, :PER_ADDR, :PER_TELEFON, :PER_FAX, "
                   ":PER_EMAIL, :PER_PK, :PER_COMENT, :PER_INDDSASK)",
                   false);
        return perId;
    });
}

int PersonTasks::CheckFirm(const TPayerData& firm) {
    return JoinOrStartTransaction([&] {
        data::TPooledQuery query(data::DataManager(), "CheckFirm");
        // Here too a valid number is not followed by a search by name. The return comes before
        // CheckPerson, so for a known firm the representative in the data is neither looked up nor
        // stored.
        if (const auto found = FindPerson(*query, kFirmFlag, strAndcode::isValidCompanyNumber(firm.egn), firm.egn,
                                          firm.name))
            return *found;
        // The representative is found or made even without a name: a firm
        // always names one. It takes the firm's place, address and postal code.
        const int molId =
            CheckPerson(TPayerData{.name = firm.molName, .nm = firm.nm, .addr = firm.addr, .pk = firm.pk});
        // The representative comes first because PER_MOL needs its id. One that was already on
        // record has been updated by now: its number and telephone stay, as they were passed
        // empty, while a non-empty nm, addr or pk of the firm replaces its own.
        const int perId = NewPerId(*query);
        query->reset();
        query->paramByName("PER_ID").setAsInteger(perId);
        query->paramByName("PER_TYPE").setAsInteger(kFirmType);
        query->paramByName("PER_FLAG").setAsString(kFirmFlag);
        BindPayerTexts(*query, firm);
        query->paramByName("PER_INDDS").setAsString(firm.inDDS);
        query->paramByName("PER_MOL").setAsInteger(molId);
        // Depends on the VAT number for a firm, whereas CheckPerson writes T for each new person.
        query->paramByName("PER_INDDSASK").setAsString(firm.inDDS.empty() ? "F" : "T");
        query->run("insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_INDDS, PER_NM, "
                   "PER_ADDR, PER_TELEFON, PER_FAX, PER_EMAIL, PER_PK, PER_COMENT, PER_MOL, PER_INDDSASK) values "
                   "(:PER_ID, :PER_TYPE, :PER_FLAG, :PER_NAME, :PER_EGN, :PER_INDDS, :PER_NM, :PER_ADDR, "
                   ":PER_TELEFON, :PER_FAX, :PER_EMAIL, :PER_PK, :PER_COMENT, :PER_MOL, :PER_INDDSASK)",
                   false);
        return perId;
    });
}

void PersonTasks::UpdatePerson(int perId, const TPayerData& person) {
    JoinOrStartTransaction([&] {
        data::TPooledQuery query(data::DataManager(), "UpdatePerson");
        query->reset();
        query->paramByName("PER_ID").setAsInteger(perId);
        data::TDataSet& stored = *query->run("select * from PERSONS where PER_ID = :PER_ID", true);
        stored.first();
        // Computed before the parameters change, while the row is current.
        std::array<data::TVariant, std::size(kPayerTexts)> values;
        // Entry i of values belongs to entry i of kPayerTexts, here and in the binding below. With
        // "123" stored in PER_TELEFON and an empty telefon given, the entry holds "123" and the
        // update writes it back.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = KeepStoredWhenEmpty(person.*kPayerTexts[i].second, stored, kPayerTexts[i].first);
        query->reset();
        for (std::size_t i = 0; i < values.size(); ++i) query->paramByName(kPayerTexts[i].first).setValue(values[i]);
        query->paramByName("PER_ID").setAsInteger(perId);
        // PER_FLAG, PER_TYPE, PER_INDDSASK and PER_MOL are not in the list, so the update leaves
        // the kind of payer as it is.
        query->run("update PERSONS set PER_NAME = :PER_NAME, PER_EGN = :PER_EGN, PER_NM = :PER_NM, "
                   "PER_ADDR = :PER_ADDR, PER_TELEFON = :PER_TELEFON, PER_FAX = :PER_FAX, PER_EMAIL = :PER_EMAIL, "
                   "PER_PK = :PER_PK, PER_COMENT = :PER_COMENT where PER_ID = :PER_ID",
                   false);
    });
}

}  // namespace plexa::payers
