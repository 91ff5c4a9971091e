#pragma once
// The library as a host drives it: InitPlexaNoUI and InitPlexaNoUIUser on a
// sample database, then the exports. Shared by the benchmarks that measure
// through the exports.
#include <string>

namespace plexa::bench {

// A fresh sample installation (create-db.sh --sample) in the benchmark's folder.
std::string CreateSampleDatabase(const std::string& name);

// The folder of this run's databases, /tmp/plexa-bench-<pid>, created
// when it is not there yet; BenchFolderPath only names it.
std::string BenchFolder();
std::string BenchFolderPath();
// A folder of this run's own for the document files both sides of a text
// benchmark write: in memory (/dev/shm/plexa-bench-<pid>) where the system
// has room there, so that the shared disk's stalls fall on neither side,
// else inside the run folder. FilesFolderPath only names it.
std::string FilesFolder();
std::string FilesFolderPath();
// Both folders removed with everything in them, at the end of every run
// (plexa-bench's main does it, whatever the benchmark's outcome).
void RemoveBenchFolder() noexcept;

class TExportSession {
public:
    // A user of the sample installation.
    static constexpr int kUserId = 1;

    TExportSession();
    ~TExportSession();
    TExportSession(const TExportSession&) = delete;
    TExportSession& operator=(const TExportSession&) = delete;

    // Opens the session on the database unless it is open there already; a
    // session on another database is closed first and the library brought
    // back to its state after loading, as a host that loads it anew. True
    // when it opened, so that the caller can warm the new connection up.
    bool open(const std::string& path);
    // The same for a connection text the library takes as it is
    // ("host/port:path" on a server), with that login.
    bool openConnection(const std::string& connection, const std::string& user, const std::string& password);
    void close();

private:
    std::string connection_;
};

}  // namespace plexa::bench
