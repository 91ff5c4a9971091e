#pragma once
// plexa-desk print and documents: the texts of a payment's documents and
// which documents it has.
#include <string>
#include <vector>

#include "Library.h"

namespace desk {

// The text of a document type (1 to 6) of a payment document, in the
// library's Windows-1251 bytes; raises what the library raises.
std::string DocumentText(Library& lib, int documentId, int type);

int PrintCommand(const std::vector<std::string>& args);
int DocumentsCommand(const std::vector<std::string>& args);

}  // namespace desk
