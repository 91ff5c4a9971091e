#pragma once
// SettlementsDue: the record that a document's takings still have to be
// settled after its commit. The payment's (or the annulment's) own
// transaction writes the record, the transaction that writes the settlement
// removes it; a record that stays is applied again later (after a reconnect,
// at the next initialisation, or by an administrator). An installation
// without the table keeps no records.
#include <cstdint>
#include <string>
#include <vector>

namespace plexa::payments {

enum class TSettlementKind : char { Payment = 'P', Annulment = 'A' };

struct TDueSettlement {
    int32_t DocumentID = 0;
    TSettlementKind Kind = TSettlementKind::Payment;
    std::string DueSince;   // "dd.mm.yyyy hh:nn"
    int32_t Attempts = 0;   // failed attempts so far
    std::string LastError;  // the message of the last failed attempt
};

struct SettlementsDue {
    // Whether payments and annulments record their settlements: on when the
    // installation keeps takings and has the table. Decided at initialisation.
    static void SetRecording(bool on);
    static bool Recording();
    // Whether the database has the table.
    static bool TableExists();

    // Inside the document's transaction; nothing when not recording.
    static void Record(int32_t documentID, TSettlementKind kind);
    // Inside the settlement's transaction: the document's records go.
    static void Clear(int32_t documentID);
    // Inside the settlement's transaction, before it writes: takes the
    // document's records and tells whether there were any. A desk applying
    // what is due meanwhile waits for them and then finds them gone, so a
    // settlement is written by one transaction only. True when not recording.
    static bool Claim(int32_t documentID);
    // The records, oldest first.
    static std::vector<TDueSettlement> List();
    // Counts a failed attempt with its message, in a transaction of its own.
    static void NoteFailure(int32_t documentID, const std::string& message) noexcept;
};

}  // namespace plexa::payments
