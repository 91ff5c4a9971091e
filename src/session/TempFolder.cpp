/*
 * Creates a session folder below a folder named after the user's ID and keeps it in the session
 * state, where it stays until Remove or the next successful Prepare.
 */
#include "session/TempFolder.h"

#include "session/SessionState.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"

namespace plexa::session {

std::string TempFolder::PathFor(const std::string& name) {
    return platform::includeTrailingSeparator(platform::systemTempFolder()) + "_" + name + "-" +
           std::to_string(platform::currentUserId()) + "/";
}

std::string TempFolder::Prepare(const std::string& name) {
    const std::string folder = PathFor(name);
    platform::TSessionFolder own;
    try {
        platform::forcePrivateFolder(folder);
        own = platform::TSessionFolder::Create(folder);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        throw Exception(std::string("Грешка при създаване на папка за временни файлове!!!"_w) + "\r\n" +
                        (own ? own->message() : std::string(e.what())));
    }
    // Reached only once the new folder exists, so a failed creation leaves the session its earlier
    // folder. That one is removed before the assignment replaces the object that knows its path.
    Session().tempFolder.remove();
    Session().tempFolder = std::move(own);
    return Session().tempFolder.path();
}

void TempFolder::Remove() { Session().tempFolder.remove(); }

}  // namespace plexa::session
