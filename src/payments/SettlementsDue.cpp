/*
 * Keeps one database row for each document and kind of settlement still to be written, and does so
 * only while a module-wide switch is on. Record, Clear and Claim open no transaction here, so
 * their changes stand or fall with the caller's work. List and NoteFailure run inside
 * RunInTransaction instead. Rows are added by Record, removed by Clear or Claim, and in between
 * NoteFailure counts the attempts that List reports.
 */
#include "payments/SettlementsDue.h"

#include "data/ConnectionFactory.h"
#include "data/DateUtils.h"
#include "data/TransactionScope.h"
#include "platform/DebugTrace.h"
#include "platform/ModuleState.h"

namespace plexa::payments {
namespace {

// Starts off, so until SetRecording(true) runs, Record and Clear do nothing and Claim answers
// true.
struct TRecordingSlot {
    bool on = false;
};

constexpr std::size_t kErrorLength = 1000;

// Firebird stores unquoted table names in upper case, hence the capitals in the literal.
constexpr const char* kTableExistsSql =
    "select count(*) from rdb$relations where rdb$relation_name = 'SETTLEMENTSDUE'";
// A second record of the same document and kind would say nothing new.
constexpr const char* kRecordSql =
    "update or insert into SettlementsDue (SD_INID, SD_KIND) values (:SD_INID, :SD_KIND) matching (SD_INID, SD_KIND)";
// Has no condition on SD_KIND: a document's payment and annulment rows go together.
constexpr const char* kClearSql = "delete from SettlementsDue where SD_INID = :SD_INID";
constexpr const char* kListSql =
    "select SD_INID, SD_KIND, SD_DUESINCE, SD_ATTEMPTS, SD_LASTERROR from SettlementsDue "
    "order by SD_DUESINCE, SD_INID, SD_KIND";
// Matches by document alone, so one failure raises the count on both kinds if both are due.
constexpr const char* kNoteFailureSql =
    "update SettlementsDue set SD_ATTEMPTS = SD_ATTEMPTS + 1, SD_LASTERROR = :SD_LASTERROR where SD_INID = :SD_INID";

}  // namespace

void SettlementsDue::SetRecording(bool on) { ModuleSlot<TRecordingSlot>().on = on; }

bool SettlementsDue::Recording() { return ModuleSlot<TRecordingSlot>().on; }

bool SettlementsDue::TableExists() {
    data::TPooledQuery query(data::DataManager(), "SettlementsDue.Exists");
    query->reset();
    return query->run(kTableExistsSql, true)->field(0).asInteger() > 0;
}

void SettlementsDue::Record(int32_t documentID, TSettlementKind kind) {
    if (!Recording()) return;
    data::TPooledQuery query(data::DataManager(), "SettlementsDue.Record");
    query->reset();
    query->paramByName("SD_INID").setAsInteger(documentID);
    query->paramByName("SD_KIND").setAsString(std::string(1, static_cast<char>(kind)));
    query->run(kRecordSql, false);
}

void SettlementsDue::Clear(int32_t documentID) {
    if (!Recording()) return;
    data::TPooledQuery query(data::DataManager(), "SettlementsDue.Clear");
    query->reset();
    query->paramByName("SD_INID").setAsInteger(documentID);
    query->run(kClearSql, false);
}

// The delete is itself the test, which leaves no gap between looking and taking. With rows P and A
// for document 7 it removes 2 and returns true; a repeated call removes 0 and returns false.
bool SettlementsDue::Claim(int32_t documentID) {
    // Without records there is nothing to compete for, so the caller must be let through to
    // settle.
    if (!Recording()) return true;
    data::TPooledQuery query(data::DataManager(), "SettlementsDue.Claim");
    query->reset();
    query->paramByName("SD_INID").setAsInteger(documentID);
    return query->runCountingRows(kClearSql) > 0;
}

std::vector<TDueSettlement> SettlementsDue::List() {
    std::vector<TDueSettlement> due;
    data::RunInTransaction(data::DataManager().database(), data::TTransactionOptions::ReadOnly(), [&] {
        data::TPooledQuery query(data::DataManager(), "SettlementsDue.List");
        query->reset();
        data::TDataSet& rows = *query->run(kListSql, true);
        for (rows.first(); !rows.eof(); rows.next()) {
            TDueSettlement entry;
            entry.DocumentID = rows.fieldByName("SD_INID").asInteger();
            const std::string kind = rows.fieldByName("SD_KIND").asString();
            // Any value other than "A" is read as a payment.
            entry.Kind = kind == "A" ? TSettlementKind::Annulment : TSettlementKind::Payment;
            entry.DueSince = dates::formatDateTime(rows.fieldByName("SD_DUESINCE").asDateTime());
            entry.Attempts = rows.fieldByName("SD_ATTEMPTS").asInteger();
            entry.LastError = rows.fieldByName("SD_LASTERROR").asString();
            due.push_back(std::move(entry));
        }
    });
    return due;
}

// Does not look at Recording(); a standard exception from the update ends in the trace, so the
// caller can go on handling the original failure.
void SettlementsDue::NoteFailure(int32_t documentID, const std::string& message) noexcept {
    try {
        data::RunInTransaction(data::DataManager().database(), [&] {
            data::TPooledQuery query(data::DataManager(), "SettlementsDue.Failure");
            query->reset();
            // Counts bytes, not letters: a 1200-byte message keeps its first 1000.
            query->paramByName("SD_LASTERROR").setAsString(message.substr(0, kErrorLength));
            query->paramByName("SD_INID").setAsInteger(documentID);
            query->run(kNoteFailureSql, false);
        });
    } catch (const std::exception& e) {
        DebugTrace("The failed settlement of document " + std::to_string(documentID) +
                   " stays due; its failure could not be noted: " + e.what());
    }
}

}  // namespace plexa::payments
