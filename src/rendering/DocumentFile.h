#pragma once
// The files of rendered documents in the session's temporary folder. A new
// file never replaces one that is there: it is created exclusively, and a
// name already taken is drawn again. Files are made relative to the open
// session folder, never through a path, and are the user's alone (0600).
#include <string>

#include "platform/Exceptions.h"
#include "platform/SessionFolder.h"

namespace plexa::rendering {

PLEXA_DECLARE_EXCEPTION(EDocumentFileError, Exception);

// Writes the bytes into a new file of the session folder, named by the time
// of day, three random capitals "A" to "X" and ".txt"; returns the file's
// full name. Without an open session folder (none, or after the logout)
// nothing is written and EDocumentFileError says so.
std::string WriteNewDocumentFile(const platform::TSessionFolder* folder, const std::string& bytes);

// The whole content of a document file, byte for byte.
std::string ReadDocumentFile(const std::string& path);

}  // namespace plexa::rendering
