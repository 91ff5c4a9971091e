#pragma once
// The takings as the database holds them, printed for plexa-desk takings
// show and for the demo.
#include <stdexcept>

#include "DeskSession.h"
#include "Library.h"

namespace desk {

// The order or document named is not there.
class NothingThere : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The taking of a tax order with its payment rows and their states, read
// directly from the database; says so when the order has none. Raises
// NothingThere for an order that does not exist, std::runtime_error with
// the server's message.
void PrintTakingsOfOrder(const SessionOptions& session, int orderId);
// Every taking that a payment row of the document names, each with all its
// payment rows.
void PrintTakingsOfDocument(const SessionOptions& session, int documentId);

// The demo's part on the takings, in a session already open on lib: a tax
// order for the payer and its taking, the order paid and the payment row,
// the payment cancelled and the reversal. Raises what the library raises.
void DemoTakings(Library& lib, const SessionOptions& session, int payerId);

}  // namespace desk
