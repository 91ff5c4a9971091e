/*
 * Provides scratch folders named by process id, a sample database built by a script, and a session
 * that drives the library through its init and deinit exports. The folder functions come in pairs,
 * one naming and one creating, so that cleanup can name a folder without making it. The session
 * remembers the connection text it opened: that string decides whether opening does anything and
 * whether closing has something to undo.
 */
#include "ExportSession.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ModuleState.h"
#include "plexanoui.h"

namespace plexa::bench {
namespace {

// The login library lies in lib/ beside bench/ in the build folder.
void PointAtLoginLibrary() {
    // A non-empty directory from the environment takes precedence.
    if (const char* set = std::getenv("PLEXA_LOGIN_LIBRARY_DIR"); set && *set) return;
    std::error_code ec;
    // Works from the running binary, not the current directory: build/bench/plexa-bench leads to
    // build/lib. If the link cannot be read, the variable is left as it is.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const std::string lib = (exe.parent_path().parent_path() / "lib").string();
    setenv("PLEXA_LOGIN_LIBRARY_DIR", lib.c_str(), 0);
}

std::string WriteUsersFile() {
    std::string path = BenchFolder() + "/users.txt";
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // path is returned. Its id is the one openConnection later passes as the user.
    std::ofstream(path) << TExportSession::kUserId << ";bench;Bench;Plexa\n";
    return path;
}

}  // namespace

std::string BenchFolderPath() { return "/tmp/plexa-bench-" + std::to_string(getpid()); }

std::string BenchFolder() {
    std::string folder = BenchFolderPath();
    std::filesystem::create_directories(folder);
    return folder;
}

std::string FilesFolderPath() {
    // Room for the few hundred megabytes of small files a long run leaves.
    static constexpr unsigned long long kLeastFree = 1ULL << 30;
    // Decided once per process: free memory changes during a run, and a second answer could send
    // RemoveBenchFolder to a folder other than the one written to. With 4096-byte blocks the limit
    // is 262144 free blocks.
    static const std::string path = [] {
        struct statvfs memory {};
        const bool roomy = ::statvfs("/dev/shm", &memory) == 0 &&
                           static_cast<unsigned long long>(memory.f_bavail) * memory.f_frsize >= kLeastFree &&
                           ::access("/dev/shm", W_OK) == 0;
        return roomy ? "/dev/shm/plexa-bench-" + std::to_string(getpid()) : BenchFolderPath() + "/files";
    }();
    return path;
}

std::string FilesFolder() {
    std::string folder = FilesFolderPath();
    std::filesystem::create_directories(folder);
    return folder;
}

// Both calls are needed, as the files folder may lie outside the run folder. A missing folder is
// no error, and other file system errors are dropped.
void RemoveBenchFolder() noexcept {
    std::error_code ignored;
    std::filesystem::remove_all(FilesFolderPath(), ignored);
    std::filesystem::remove_all(BenchFolderPath(), ignored);
}

std::string CreateSampleDatabase(const std::string& name) {
    std::string path = BenchFolder() + "/" + name + ".fdb";
    std::filesystem::remove(path);
    // The script's output goes to a log beside the database, which the exception names when the
    // exit status is not zero.
    const std::string command = "bash '" PLEXA_SOURCE_DIR "/db/firebird/create-db.sh' '" + path + "' --sample >'" +
                                path + ".log' 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot create the sample database, see " + path + ".log");
    return path;
}

TExportSession::TExportSession() { PointAtLoginLibrary(); }

TExportSession::~TExportSession() { close(); }

bool TExportSession::open(const std::string& path) { return openConnection(":" + path, "SYSDBA", "masterkey"); }

bool TExportSession::openConnection(const std::string& connection, const std::string& user,
                                    const std::string& password) {
    // The connection text alone is compared, so a different user on the same text does not reopen
    // the session.
    if (connection == connection_) return false;
    close();
    InitPlexaNoUI(0, user.c_str(), password.c_str(), connection.c_str(), WriteUsersFile().c_str());
    InitPlexaNoUIUser(kUserId, "Bench", "");
    connection_ = connection;
    return true;
}

// Does nothing when no session is open, so the destructor may follow an explicit close. The
// library is shut down before its module state is reset.
void TExportSession::close() {
    if (connection_.empty()) return;
    DeinitPlexaNoUI();
    ModuleState::Instance().Reset();
    connection_.clear();
}

}  // namespace plexa::bench
