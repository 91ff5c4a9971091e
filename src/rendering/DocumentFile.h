#pragma once
// The files of rendered documents in the session's temporary folder. A new
// file never replaces one that is there: it is created exclusively, and a
// name already taken is drawn again.
#include <string>

#include "platform/Exceptions.h"

namespace plexa::rendering {

PLEXA_DECLARE_EXCEPTION(EDocumentFileError, Exception);

// Writes the bytes into a new file of the folder (which ends with "/"),
// named by the time of day, three random capitals "A" to "X" and ".txt";
// returns the file's full name.
std::string WriteNewDocumentFile(const std::string& folder, const std::string& bytes);

// The whole content of a document file, byte for byte.
std::string ReadDocumentFile(const std::string& path);

}  // namespace plexa::rendering
