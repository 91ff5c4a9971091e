#pragma once
// The takings as the database holds them, printed for plexa-desk takings
// show and for the demo.
#include "DeskSession.h"

namespace desk {

// The taking of a tax order with its payment rows and their states, read
// directly from the database; says so when the order has none. Raises
// std::runtime_error with the server's message.
void PrintTakingsOfOrder(const SessionOptions& session, int orderId);
// Every taking that a payment row of the document names, each with all its
// payment rows.
void PrintTakingsOfDocument(const SessionOptions& session, int documentId);

}  // namespace desk
