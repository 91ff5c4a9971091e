/*
 * Opens the statically linked core for one piece of work, logs the operator in, runs the callback
 * and turns what went wrong into an exit code. The environment and the role are prepared before
 * InitPlexaNoUI. A failure up to and including that call returns at once; from then on the result
 * is kept in rc so that control still reaches DeinitPlexaNoUI.
 */
#include "CoreSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EmbeddedAccess.h"
#include "ExitCodes.h"
#include "InstallLayout.h"
#include "payments/uInvoiceClass.h"
#include "plexanoui.h"

namespace desk {

int RunInCore(const SessionOptions& session, const char* what, const std::function<void()>& work) {
    // The core looks for the login library beside itself, which here is
    // the program; the library of this tree has it beside it (in the
    // library's private folder once installed).
    const char* configured = std::getenv("PLEXA_LIBRARY");
    const std::string library = configured && *configured ? configured : LibraryOfTree();
    const std::filesystem::path folder = std::filesystem::path(library).parent_path();
    std::error_code ec;
    const bool installed = std::filesystem::exists(folder / "plexanoui" / "libVisLGAPI.so", ec);
    // The final 0 tells setenv not to overwrite, so a PLEXA_LOGIN_LIBRARY_DIR already set by the
    // caller wins over the folder worked out here.
    setenv("PLEXA_LOGIN_LIBRARY_DIR", (installed ? folder / "plexanoui" : folder).c_str(), 0);
    if (const std::string problem = EmbeddedAccessProblem(session.connection); !problem.empty()) {
        std::fprintf(stderr, "plexa-desk: %s\n", problem.c_str());
        return kExitUnreachable;
    }
    HandRoleToLibrary(session);
    try {
        ::InitPlexaNoUI(0, session.dbUser.c_str(), session.dbPassword.c_str(), session.connection.c_str(),
                        session.usersFile.c_str());
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("initialisation", e);
        return kExitUnreachable;
    }
    // A failed login does not return here, because the core is initialised by now and has to be
    // deinitialised; rc only makes the next step skip the work.
    int rc = kExitDone;
    try {
        ::InitPlexaNoUIUser(session.userId, ToLibrary(session.operatorName).c_str(), "");
    } catch (const EPlexaNoUIException& e) {
        PrintLoginFailure(session, e);
        rc = kExitUnreachable;
    }
    try {
        if (rc == kExitDone) work();
    } catch (const EPlexaNoUIException& e) {
        PrintFailure(what, e);
        rc = kExitRefused;
    } catch (const plexa::payments::EInvoiceNotFound& e) {
        std::fprintf(stderr, "plexa-desk: %s failed: %s\n", what, FromLibrary(e.what()).c_str());
        rc = kExitNotFound;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plexa-desk: %s failed: %s\n", what, FromLibrary(e.what()).c_str());
        rc = kExitRefused;
    }
    try {
        ::DeinitPlexaNoUI();
    } catch (const EPlexaNoUIException&) {
        // The work has committed or rolled back already.
    }
    return rc;
}

}  // namespace desk
