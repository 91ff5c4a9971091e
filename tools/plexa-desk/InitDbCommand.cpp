/*
 * Creates a cash-desk database by running create-db.sh in a child process and turning its result
 * into an exit code. InitDbCommand takes the administrator's login out of the arguments, reads the
 * path and --sample from the rest, and passes all three to InitDb. InitDb can also be called
 * directly, so it checks the path for quotes itself.
 */
#include "InitDbCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DeskCommand.h"
#include "InstallLayout.h"

namespace desk {
namespace {

// $PLEXA_SCHEMA_DIR, else the scripts of the program's own tree.
std::string schemaFolder() {
    // A variable that is set but empty counts as not set.
    const char* configured = std::getenv("PLEXA_SCHEMA_DIR");
    return configured && *configured ? configured : SchemaFolderOfTree();
}

// Runs the creation script without a shell between, so that no character
// of the path means anything; the administrator's login reaches it (and
// isql-fb) through the environment, as Firebird's tools read it.
int runScript(const std::vector<std::string>& words, const AdminLogin& admin) {
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "plexa-desk: cannot start the database script: %s\n", std::strerror(errno));
        return -1;
    }
    if (child == 0) {
        // Set only in the child, so the program's own environment stays unchanged. With an empty
        // password, an inherited ISC_PASSWORD remains in force.
        setenv("ISC_USER", admin.user.c_str(), 1);
        if (!admin.password.empty()) setenv("ISC_PASSWORD", admin.password.c_str(), 1);
        // The pointers refer to the strings in words, and execvp needs the null pointer as end
        // mark.
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the stdio buffers copied by fork, which exit
        // would write a second time.
        std::fprintf(stderr, "plexa-desk: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives 128 plus its number: 9 becomes 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int InitDb(const std::string& target, bool sample, const AdminLogin& admin) {
    if (target.find('\'') != std::string::npos) {
        std::fprintf(stderr, "plexa-desk: a database path must not contain a quote\n");
        return 2;
    }
    std::vector<std::string> words{"bash", schemaFolder() + "/create-db.sh", target};
    if (sample) words.emplace_back("--sample");
    if (runScript(words, admin) != 0) {
        std::fprintf(stderr, "plexa-desk: creating the database %s failed\n", target.c_str());
        return 1;
    }
    std::printf("Created the database %s%s.\n", target.c_str(), sample ? " with the sample installation" : "");
    return 0;
}

int InitDbCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    AdminLogin admin;
    std::string error;
    if (!TakeAdminLogin(args, admin, error)) return UsageError("init-db", error);
    std::string target;
    bool sample = false;
    // The path and --sample may come in either order; a second plain word is refused.
    for (const std::string& word : args) {
        if (word == "--sample") sample = true;
        else if (word.rfind("--", 0) == 0) return UsageError("init-db", "unknown option " + word);
        else if (target.empty()) target = word;
        else return UsageError("init-db", "unexpected argument " + word);
    }
    if (target.empty()) return UsageError("init-db", "the PATH of the new database is missing");
    if (IsServerDatabase(target) && admin.password.empty())
        return UsageError("init-db", "a database on a server needs the administrator's password: "
                                     "$ISC_PASSWORD or --admin-password-file FILE");
    return InitDb(target, sample, admin);
}

}  // namespace desk
