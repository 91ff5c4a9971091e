#pragma once
// A cash desk as a host sets it up: a fresh embedded database made from the
// project's scripts, a file of allowed users for the login library, a home
// folder of its own, and the library loaded by name.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "support/ErrorOf.h"
#include "support/FreshDatabase.h"

namespace plexa::host {

inline std::string TestFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/plexa-host-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

inline int RunShell(const std::string& command) { return std::system(command.c_str()); }

// isql-fb under a time limit: an engine that hangs fails the test (status
// 124 from timeout) instead of holding the run.
inline std::string LimitedIsql() { return "timeout -k 5 120 isql-fb"; }

// Runs SQL statements (each ending with ";") against the database file.
inline void RunSql(const std::string& path, const std::string& statements) {
    const std::string script = TestFolder() + "statements.sql";
    std::ofstream(script) << "SET NAMES UTF8;\nCONNECT '" << path << "' USER 'SYSDBA';\n" << statements
                          << "\nCOMMIT;\n";
    ASSERT_EQ(RunShell(LimitedIsql() + " -q -ch UTF8 -i '" + script + "' >/dev/null"), 0) << statements;
}

// The first column of the rows of a select, one text per row, in the
// library's own Windows-1251.
inline std::vector<std::string> QuerySql(const std::string& path, const std::string& select) {
    const std::string script = TestFolder() + "query.sql", out = TestFolder() + "query.out";
    std::ofstream(script) << "SET NAMES WIN1251;\nCONNECT '" << path << "' USER 'SYSDBA';\nSET LIST ON;\n"
                          << select << ";\n";
    EXPECT_EQ(RunShell(LimitedIsql() + " -q -ch WIN1251 -i '" + script + "' > '" + out + "'"), 0) << select;
    std::vector<std::string> values;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const auto blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const auto start = line.find_first_not_of(' ', blank);
        values.push_back(start == std::string::npos ? std::string() : line.substr(start));
    }
    return values;
}

inline int OpenDescriptorCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

class HostSession : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        RunShell("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "home' '" + folder_ + "tmp'");
        database_ = folder_ + "desk.fdb";
        ASSERT_EQ(RunShell(test::FreshDatabaseCommand(PLEXA_SCHEMA_DIR, database_, true) + " >/dev/null"), 0);
        usersFile_ = folder_ + "users.txt";
        WriteUsers("1;maria;Maria Petrova;Plexa\n2;georgi;Georgi Stoyanov;Plexa\n3;elena;Elena Dimitrova;Plexa\n");
        setenv("HOME", (folder_ + "home").c_str(), 1);
        // The library's temporary folder lives under TMPDIR: one per test.
        setenv("TMPDIR", (folder_ + "tmp").c_str(), 1);
        unsetenv("USERPROFILE");
        setenv("PLEXA_LOGIN_LIBRARY_DIR", PLEXA_LOGIN_LIBRARY_DIR, 1);
        setenv("PLEXA_CASHREG_FALLBACK", (folder_ + "Properties.ini").c_str(), 1);
    }
    void TearDown() override { lib_.reset(); }

    void WriteUsers(const std::string& lines) { std::ofstream(usersFile_) << lines; }

    HostLibrary& Lib() {
        if (!lib_) lib_ = std::make_unique<HostLibrary>();
        return *lib_;
    }
    // Unloads the library, which closes its connection, so that other
    // programs can open the embedded database.
    void Unload() { lib_.reset(); }

    std::string Connection() const { return ":" + database_; }
    // The library's temporary folder under this test's TMPDIR: the user's own.
    std::string LibraryTempFolder() const {
        return folder_ + "tmp/_PlexaNoUI-" + std::to_string(geteuid()) + "/";
    }
    // The folder of this process's session inside the user's folder ("<pid>-
    // and six letters"); empty when there is none.
    std::string SessionFolder() const {
        const std::string prefix = std::to_string(getpid()) + "-";
        std::string found;
        if (DIR* dir = opendir(LibraryTempFolder().c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name).rfind(prefix, 0) == 0) found = LibraryTempFolder() + entry->d_name + "/";
            closedir(dir);
        }
        return found;
    }
    void Init(const char* user = "SYSDBA", const char* password = "masterkey") {
        Lib().fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI")(0, user, password, Connection().c_str(),
                                                           usersFile_.c_str());
    }
    void Login(int userId) { Lib().fn<decltype(InitPlexaNoUIUser)>("InitPlexaNoUIUser")(userId, "Operator", ""); }
    // The message of the EPlexaNoUIException the call raised; the test
    // fails when it raised nothing or something else.
    template <typename Call>
    static std::string FailureOf(Call&& call, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return test::ErrorOf<EPlexaNoUIException>(std::forward<Call>(call), file, line);
    }

    std::string folder_, database_, usersFile_;
    std::unique_ptr<HostLibrary> lib_;
};

}  // namespace plexa::host
