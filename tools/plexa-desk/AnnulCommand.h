#pragma once
// plexa-desk annul: cancels a payment document.
#include <string>
#include <vector>

#include "Library.h"

namespace desk {

// Cancels the document through AnulInvoice with the reason (UTF-8); raises
// what the library raises.
void AnnulDocument(Library& lib, int documentId, const std::string& reason);

int AnnulCommand(const std::vector<std::string>& args);

}  // namespace desk
