#pragma once
// PendingSettlements: applies the settlements of takings that stayed due
// after their document's commit (the connection ended, the process was
// killed, the settlement failed). Each document is settled in a transaction
// of its own that also removes its record; one that fails again stays due
// with its attempt counted and its message kept.
#include <cstdint>
#include <string>
#include <vector>

#include "payments/SettlementsDue.h"
#include "takings/TakingSettlement.h"
#include "takings/uTaxIncomes.h"

namespace plexa::takings {

struct TPendingOutcome {
    int32_t DocumentID = 0;
    bool Applied = false;
    TSettlementResult Result;  // when applied
    std::string Error;         // when not
};

struct PendingSettlements {
    // The due settlements, oldest first.
    static std::vector<payments::TDueSettlement> List();
    // Applies every due settlement once; applying one whose rows are there
    // already writes nothing and only removes its record.
    static std::vector<TPendingOutcome> ApplyAll();
    // The same where nothing may fail: at initialisation, and after a
    // settlement of this process stayed due, at its next settlement.
    static void ApplyAllQuietly() noexcept;
    // The initialisation applies what is due unless a caller that applies
    // and reports it itself (the administrator's command) says otherwise.
    static void SetApplyAtInitialisation(bool apply);
    static void ApplyAtInitialisation() noexcept;

    // The settlements after a document's commit: a failure leaves the
    // record due, notes its message there and in the debug trace, and makes
    // the next successful settlement of this process apply what is due.
    static void SettlePaymentAfterCommit(const TPostedPayment& payment) noexcept;
    static void SettleAnnulmentAfterCommit(int32_t documentID) noexcept;
};

}  // namespace plexa::takings
