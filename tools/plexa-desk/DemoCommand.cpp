#include "DemoCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DeskSession.h"
#include "PayerCommand.h"

namespace desk {
namespace {

std::string schemaFolder() {
    const char* configured = std::getenv("PLEXA_SCHEMA_DIR");
    return configured && *configured ? configured : PLEXA_SCHEMA_DIR;
}

std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

struct DemoPayer {
    const char* what;
    PayerFields fields;
};

void registerPayers(Library& lib) {
    const DemoPayer payers[] = {
        {"a person with a valid EGN",
         {.name = "Иван Петров Иванов", .egn = "7501010010", .place = "гр. Бяло поле", .address = "ул. Витоша 12"}},
        {"the same EGN typed again with a new phone",
         {.name = "Иван Петров Иванов", .egn = "7501010010", .phone = "0888123456"}},
        {"a person without EGN", {.name = "Мария Георгиева"}},
        {"the same name in other letters and punctuation", {.name = "мария  георгиева."}},
        {"a firm with a valid BULSTAT and its representative",
         {.name = "\"Строй Инвест\" ООД", .egn = "131456782", .vatNumber = "BG131456782", .place = "гр. Бяло поле",
          .address = "ул. Индустриална 5", .representative = "Петър Колев"}},
    };
    std::printf("Registering payers:\n");
    for (const DemoPayer& payer : payers) {
        const int id = RegisterPayer(lib, payer.fields);
        std::printf("  %-52s -> payer %d (%s)\n", payer.what, id, payer.fields.name.c_str());
    }
}

void printVouchers(Library& lib) {
    PlexaBoolean order = 0, invoice = 0;
    lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&order, &invoice);
    std::printf("Print settings: a voucher with cash orders %s, with invoices %s.\n", order ? "yes" : "no",
                invoice ? "yes" : "no");
}

}  // namespace

int InitDb(const std::string& path, bool sample) {
    if (path.find('\'') != std::string::npos) {
        std::fprintf(stderr, "plexa-desk: a database path must not contain a quote\n");
        return 2;
    }
    const std::string command =
        "bash '" + schemaFolder() + "/create-db.sh' '" + path + "'" + (sample ? " --sample" : "");
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "plexa-desk: creating the database %s failed\n", path.c_str());
        return 1;
    }
    std::printf("Created the database %s%s.\n", path.c_str(), sample ? " with the sample installation" : "");
    return 0;
}

int DemoCommand(const std::vector<std::string>& args) {
    const std::string path = args.empty() ? "/tmp/plexa-demo/desk-" + std::to_string(getpid()) + ".fdb" : args[0];
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::printf("== A cash desk on an embedded database\n");
    if (int rc = InitDb(path, true)) return rc;

    SessionOptions session;
    session.connection = ":" + path;
    session.dbUser = environmentOr("PLEXA_DB_USER", "SYSDBA");
    session.dbPassword = environmentOr("PLEXA_DB_PASSWORD", "");
    session.usersFile = std::filesystem::path(path).replace_extension(".users").string();
    std::ofstream(session.usersFile) << "# who may work at this desk: id;login;name;applications\n"
                                        "1;maria;Maria Petrova;Plexa\n2;georgi;Georgi Stoyanov;Plexa\n";
    session.userId = 1;
    session.operatorName = "Мария Петрова";

    Library lib;
    std::printf("Loaded libplexanoui.so, interface version %s.\n", lib.version().c_str());
    if (!OpenSession(lib, session)) return 1;
    std::printf("Initialised on %s; operator %s (user %d) logged in.\n", session.connection.c_str(),
                session.operatorName.c_str(), session.userId);
    try {
        printVouchers(lib);
        registerPayers(lib);
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("the demo", e);
        return 1;
    }
    lib.fn<decltype(DeinitPlexaNoUI)>("DeinitPlexaNoUI")();
    std::printf("Session closed; the database stays at %s.\n", path.c_str());
    return 0;
}

}  // namespace desk
