#include "payers/uPersonTasks.h"

#include <optional>
#include <utility>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "data/strAndcode.h"

namespace plexa::payers {
namespace {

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

// The texts every new payer row is written with.
void BindPayerTexts(data::TSimpleQuery& query, const std::string& name, const std::string& egn,
                    const std::string& nm, const std::string& addr, const std::string& telefon,
                    const std::string& fax, const std::string& email, const std::string& pk,
                    const std::string& coment) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"PER_NAME", &name},       {"PER_EGN", &egn}, {"PER_NM", &nm},       {"PER_ADDR", &addr},
        {"PER_TELEFON", &telefon}, {"PER_FAX", &fax}, {"PER_EMAIL", &email}, {"PER_PK", &pk},
        {"PER_COMENT", &coment}};
    for (const auto& [column, text] : texts) query.paramByName(column).setAsString(*text);
}

int NewPerId(data::TSimpleQuery& query) { return static_cast<int>(query.nextSequenceValue("PER_ID_GEN")); }

// The given text, or the stored value when the given one is empty.
data::TVariant KeepStoredWhenEmpty(const std::string& given, const data::TDataSet& stored, const char* column) {
    if (!given.empty() || stored.isEmpty()) return data::TVariant(given);
    return stored.fieldByName(column).value();
}

}  // namespace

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
    return strAndcode::isValidCompanyNumber(data.egn) || data.name.find_first_of("\"'") != std::string::npos ||
           !data.molName.empty();
}

int PersonTasks::InsertPayer(const TPayerData& d) {
    if (IsFirm(d))
        return CheckFirm(d.name, d.egn, d.inDDS, d.nm, d.addr, d.telefon, d.fax, d.email, d.pk, d.coment, d.molName);
    return CheckPerson(d.name, d.egn, d.nm, d.addr, d.telefon, d.fax, d.email, d.pk, d.coment);
}

int PersonTasks::CheckPerson(const std::string& name, const std::string& egn, const std::string& nm,
                             const std::string& addr, const std::string& telefon, const std::string& fax,
                             const std::string& email, const std::string& pk, const std::string& coment) {
    return JoinOrStartTransaction([&] {
        data::TPooledQuery query(data::DataManager(), "CheckPerson");
        if (const auto found = FindPerson(*query, kPersonFlag, strAndcode::isValidPersonalNumber(egn), egn, name)) {
            UpdatePerson(*found, name, egn, nm, addr, telefon, fax, email, pk, coment);
            return *found;
        }
        const int perId = NewPerId(*query);
        query->reset();
        query->paramByName("PER_ID").setAsInteger(perId);
        query->paramByName("PER_TYPE").setAsInteger(kPersonType);
        query->paramByName("PER_FLAG").setAsString(kPersonFlag);
        BindPayerTexts(*query, name, egn, nm, addr, telefon, fax, email, pk, coment);
        query->paramByName("PER_INDDSASK").setAsString("T");
        query->run("insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_NM, PER_ADDR, "
                   "PER_TELEFON, PER_FAX, PER_EMAIL, PER_PK, PER_COMENT, PER_INDDSASK) values (:PER_ID, "
                   ":PER_TYPE, :PER_FLAG, :PER_NAME, :PER_EGN, :PER_NM, :PER_ADDR, :PER_TELEFON, :PER_FAX, "
                   ":PER_EMAIL, :PER_PK, :PER_COMENT, :PER_INDDSASK)",
                   false);
        return perId;
    });
}

int PersonTasks::CheckFirm(const std::string& name, const std::string& bulstat, const std::string& inDDS,
                           const std::string& nm, const std::string& addr, const std::string& telefon,
                           const std::string& fax, const std::string& email, const std::string& pk,
                           const std::string& coment, const std::string& molName) {
    return JoinOrStartTransaction([&] {
        data::TPooledQuery query(data::DataManager(), "CheckFirm");
        if (const auto found = FindPerson(*query, kFirmFlag, strAndcode::isValidCompanyNumber(bulstat), bulstat, name))
            return *found;
        // The representative is found or made even without a name: a firm
        // always names one.
        const int molId = CheckPerson(molName, "", nm, addr, "", "", "", pk, "");
        const int perId = NewPerId(*query);
        query->reset();
        query->paramByName("PER_ID").setAsInteger(perId);
        query->paramByName("PER_TYPE").setAsInteger(kFirmType);
        query->paramByName("PER_FLAG").setAsString(kFirmFlag);
        BindPayerTexts(*query, name, bulstat, nm, addr, telefon, fax, email, pk, coment);
        query->paramByName("PER_INDDS").setAsString(inDDS);
        query->paramByName("PER_MOL").setAsInteger(molId);
        query->paramByName("PER_INDDSASK").setAsString(inDDS.empty() ? "F" : "T");
        query->run("insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_INDDS, PER_NM, "
                   "PER_ADDR, PER_TELEFON, PER_FAX, PER_EMAIL, PER_PK, PER_COMENT, PER_MOL, PER_INDDSASK) values "
                   "(:PER_ID, :PER_TYPE, :PER_FLAG, :PER_NAME, :PER_EGN, :PER_INDDS, :PER_NM, :PER_ADDR, "
                   ":PER_TELEFON, :PER_FAX, :PER_EMAIL, :PER_PK, :PER_COMENT, :PER_MOL, :PER_INDDSASK)",
                   false);
        return perId;
    });
}

void PersonTasks::UpdatePerson(int perId, const std::string& name, const std::string& egn, const std::string& nm,
                               const std::string& addr, const std::string& telefon, const std::string& fax,
                               const std::string& email, const std::string& pk, const std::string& coment) {
    JoinOrStartTransaction([&] {
        data::TPooledQuery query(data::DataManager(), "UpdatePerson");
        query->reset();
        query->paramByName("PER_ID").setAsInteger(perId);
        data::TDataSet& stored = *query->run("select * from PERSONS where PER_ID = :PER_ID", true);
        stored.first();
        // Computed before the parameters change, while the row is current.
        const std::pair<const char*, data::TVariant> values[] = {
            {"PER_NAME", KeepStoredWhenEmpty(name, stored, "PER_NAME")},
            {"PER_EGN", KeepStoredWhenEmpty(egn, stored, "PER_EGN")},
            {"PER_NM", KeepStoredWhenEmpty(nm, stored, "PER_NM")},
            {"PER_ADDR", KeepStoredWhenEmpty(addr, stored, "PER_ADDR")},
            {"PER_TELEFON", KeepStoredWhenEmpty(telefon, stored, "PER_TELEFON")},
            {"PER_FAX", KeepStoredWhenEmpty(fax, stored, "PER_FAX")},
            {"PER_EMAIL", KeepStoredWhenEmpty(email, stored, "PER_EMAIL")},
            {"PER_PK", KeepStoredWhenEmpty(pk, stored, "PER_PK")},
            {"PER_COMENT", KeepStoredWhenEmpty(coment, stored, "PER_COMENT")},
        };
        query->reset();
        for (const auto& [column, value] : values) query->paramByName(column).setValue(value);
        query->paramByName("PER_ID").setAsInteger(perId);
        query->run("update PERSONS set PER_NAME = :PER_NAME, PER_EGN = :PER_EGN, PER_NM = :PER_NM, "
                   "PER_ADDR = :PER_ADDR, PER_TELEFON = :PER_TELEFON, PER_FAX = :PER_FAX, PER_EMAIL = :PER_EMAIL, "
                   "PER_PK = :PER_PK, PER_COMENT = :PER_COMENT where PER_ID = :PER_ID",
                   false);
    });
}

}  // namespace plexa::payers
