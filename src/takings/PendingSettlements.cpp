#include "takings/PendingSettlements.h"

#include <functional>
#include <set>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "payments/SettlementsDue.h"
#include "platform/DebugTrace.h"
#include "platform/Exceptions.h"
#include "platform/ModuleState.h"
#include "takings/uTaxIncomes.h"

namespace plexa::takings {
namespace {

// Whether a settlement of this process stayed due since the last retry.
struct TLeftDueSlot {
    bool leftDue = false;
    bool applyAtInitialisation = true;
};

std::string MessageOf(const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : std::string(e.what());
}

void TraceQuietly(const std::string& text) noexcept {
    try {
        DebugTrace(text);
    } catch (...) {
    }
}

void SettleAfterCommit(int32_t documentID, const char* what, const std::function<void()>& settle) noexcept {
    try {
        settle();
    } catch (const std::exception& e) {
        const std::string message = MessageOf(e);
        TraceQuietly(std::string("The takings of ") + what + " document " + std::to_string(documentID) +
                     " were not settled; the settlement stays due: " + message);
        payments::SettlementsDue::NoteFailure(documentID, message);
        ModuleSlot<TLeftDueSlot>().leftDue = true;
        return;
    } catch (...) {
        ModuleSlot<TLeftDueSlot>().leftDue = true;
        return;
    }
    // The connection works again: what an earlier settlement left is due now.
    if (ModuleSlot<TLeftDueSlot>().leftDue) PendingSettlements::ApplyAllQuietly();
}

}  // namespace

std::vector<payments::TDueSettlement> PendingSettlements::List() { return payments::SettlementsDue::List(); }

std::vector<TPendingOutcome> PendingSettlements::ApplyAll() {
    std::vector<TPendingOutcome> outcomes;
    std::set<int32_t> seen;
    bool failed = false;
    for (const payments::TDueSettlement& due : List()) {
        if (!seen.insert(due.DocumentID).second) continue;  // a payment and its annulment: one settlement
        TPendingOutcome outcome;
        outcome.DocumentID = due.DocumentID;
        try {
            outcome.Result = TakingSettlement::SettleDocument(due.DocumentID);
            outcome.Applied = true;
        } catch (const std::exception& e) {
            outcome.Error = MessageOf(e);
            payments::SettlementsDue::NoteFailure(due.DocumentID, outcome.Error);
            failed = true;
        }
        outcomes.push_back(std::move(outcome));
    }
    ModuleSlot<TLeftDueSlot>().leftDue = failed;
    return outcomes;
}

void PendingSettlements::ApplyAllQuietly() noexcept {
    try {
        if (!payments::SettlementsDue::Recording()) return;
        for (const TPendingOutcome& outcome : ApplyAll())
            if (!outcome.Applied)
                TraceQuietly("The due settlement of document " + std::to_string(outcome.DocumentID) +
                             " failed again: " + outcome.Error);
    } catch (const std::exception& e) {
        ModuleSlot<TLeftDueSlot>().leftDue = true;
        TraceQuietly("The due settlements could not be read: " + MessageOf(e));
    } catch (...) {
        ModuleSlot<TLeftDueSlot>().leftDue = true;
    }
}

void PendingSettlements::SetApplyAtInitialisation(bool apply) {
    ModuleSlot<TLeftDueSlot>().applyAtInitialisation = apply;
}

void PendingSettlements::ApplyAtInitialisation() noexcept {
    if (ModuleSlot<TLeftDueSlot>().applyAtInitialisation) ApplyAllQuietly();
}

// The settlement right after the document's commit writes only while its
// due record is still there: another desk may be applying what is due (at
// its initialisation, say) at the same moment.
namespace {

void SettleClaimed(int32_t documentID, const std::function<void()>& settle) {
    // Without due records there is nothing to claim: no transaction of its
    // own (an installation without takings would commit an empty one after
    // every payment).
    if (!payments::SettlementsDue::Recording()) return settle();
    data::RunInTransaction(data::DataManager().database(), [&] {
        if (payments::SettlementsDue::Claim(documentID)) settle();
    });
}

}  // namespace

void PendingSettlements::SettlePaymentAfterCommit(const TPostedPayment& payment) noexcept {
    SettleAfterCommit(payment.DocumentID, "paid",
                      [&] { SettleClaimed(payment.DocumentID, [&] { TaxIncomes::IncomePayment(payment); }); });
}

void PendingSettlements::SettleAnnulmentAfterCommit(int32_t documentID) noexcept {
    SettleAfterCommit(documentID, "annulled",
                      [&] { SettleClaimed(documentID, [&] { TaxIncomes::IncomeAnulPayment(documentID); }); });
}

}  // namespace plexa::takings
