#pragma once
// The codes stored in the takings tables: applications, taking types, ways
// of payment and the states of payment rows.
#include <cstdint>
#include <string>

namespace plexa::takings {

// The application code of the takings this cash desk registers.
inline constexpr char kPlexaAppCode = 'P';
// The taking type of a tax order's receivable.
inline constexpr int16_t kTaxOrderTakingType = 1;

// PT_PayWay.
inline constexpr int16_t kPayWayExpected = 1;  // the expected row; also way "A"
inline constexpr int16_t kPayWayCash = 2;      // way "C" and any unknown way
inline constexpr int16_t kPayWayOrder = 3;     // way "V", a payment order

// PT_PayStatus.
inline constexpr int16_t kPaymentValid = 0;
inline constexpr int16_t kPaymentAnnulled = 1;
inline constexpr int16_t kAnnulmentEntry = 2;

// T_State.
inline constexpr int16_t kTakingActive = 0;
inline constexpr int16_t kTakingAnnulled = 1;

// The way of payment recorded for a document's IN_PayWay letter.
int16_t PayWayOfDocument(const std::string& inPayWay);

// The display name of an application code; empty for a code the table
// does not know.
std::string AppCodeName(char appCode);

}  // namespace plexa::takings
