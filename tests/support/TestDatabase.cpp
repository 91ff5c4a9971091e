/*
 * Makes the Firebird databases that tests run on, in two ways: an empty file through Firebird's
 * own API, or one built from the schema by a shell command. Files made by name lie in one folder
 * per process, created on first use and deleted at exit. A test passes the returned path to
 * OpenDatabase and can then run plain SQL with ExecuteDirect. Asking for the same name again
 * replaces the earlier file.
 */
#include "support/TestDatabase.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/FreshDatabase.h"

namespace plexa::test {

const std::string& TestFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::string path = base + "/plexa-tests-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        // Holds its own copy of the path: this static is complete before the outer one, so at exit
        // the outer string is destroyed first.
        static struct Cleanup {
            std::string p;
            ~Cleanup() {
                std::error_code ec;
                // The error_code form reports a failed removal without throwing, as an exception
                // leaving a destructor would end the process.
                std::filesystem::remove_all(p, ec);
            }
        } cleanup{path};
        return path;
    }();
    return folder;
}

std::string CreateEmptyDatabase(const std::string& name) {
    using namespace Firebird;
    std::string path = TestFolder() + "/" + name + ".fdb";
    // createDatabase refuses a file that exists; removing one that is absent is no error.
    std::filesystem::remove(path);
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IProvider* provider = master->getDispatcher();
    try {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 1);
        // The first charset is the default of the new database, the second that of this
        // connection.
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1251");
        dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1251");
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        IAttachment* att = provider->createDatabase(&status, path.c_str(), dpb->getBufferLength(&status),
                                                    dpb->getBuffer(&status));
        dpb->dispose();
        att->detach(&status);
    } catch (const FbException& e) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        provider->release();
        status.dispose();
        throw std::runtime_error(std::string("cannot create test database: ") + text);
    }
    provider->release();
    status.dispose();
    return path;
}

void MakeSchemaDatabase(const std::string& path, bool withSample, const std::string& owner) {
    std::filesystem::remove(path);
    const char* dir = std::getenv("PLEXA_SCHEMA_DIR");
    const std::string schemaDir = dir && *dir ? dir : PLEXA_SOURCE_DIR "/db/firebird";
    const std::string command =
        FreshDatabaseCommand(schemaDir, path, withSample, owner) + " >'" + path + ".log' 2>&1";
    // Any nonzero result counts as failure, also when the shell itself could not start.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot create database from the schema, see " + path + ".log");
}

std::string CreateSchemaDatabase(const std::string& name, bool withSample) {
    std::string path = TestFolder() + "/" + name + ".fdb";
    MakeSchemaDatabase(path, withSample, "");
    return path;
}

std::unique_ptr<data::TSimpleDatabase> OpenDatabase(const std::string& path) {
    auto db = std::make_unique<data::TSimpleDatabase>(data::dtFirebird);
    db->setUserName("SYSDBA");
    db->setDatabase(path);
    if (!db->connect()) throw std::runtime_error("cannot open test database: " + db->lastError());
    return db;
}

void ExecuteDirect(data::TSimpleDatabase& db, const std::string& sql) {
    db.connection().prepare(sql).run({}, nullptr);
}

}  // namespace plexa::test
