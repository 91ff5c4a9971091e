// plexa-desk: the reference host. It loads libplexanoui.so by name, exactly
// as a host application does, and offers the library's work as subcommands.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoCommand.h"
#include "Library.h"
#include "OrderCommand.h"
#include "PayerCommand.h"

namespace {

int version() {
    desk::Library lib;
    std::printf("PlexaNoUI interface version %s\n", lib.version().c_str());
    return 0;
}

void usage() {
    std::fprintf(stderr,
                 "usage: plexa-desk <command>\n"
                 "  init-db PATH [--sample]   create a fresh embedded database\n"
                 "  version                   the library's interface version\n"
                 "  payer add --name NAME [--egn ..] [--vat ..] [--representative ..] ... SESSION\n"
                 "  order add --payer ID --tax ID [--price X] [--text ..] [--year Y] [--to-date D] ... SESSION\n"
                 "  prices TAX_ID SESSION       the catalogue prices of a tax\n"
                 "  demo [PATH]               a cash desk session on a new embedded database\n"
                 "SESSION options (or name=value lines in --config FILE / $PLEXA_DESK_CONFIG):\n"
                 "  --db PATH | --connection host[/port]:path   the database\n"
                 "  --db-user U --db-password P                 its login (default: the installation's)\n"
                 "  --users-file FILE                           who may log in (the login library's file)\n"
                 "  --user ID --operator NAME                   the operator\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        usage();
        return 2;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "init-db" && !args.empty()) return desk::InitDb(args[0], args.size() > 1 && args[1] == "--sample");
    if (command == "version") return version();
    if (command == "payer") return desk::PayerCommand(args);
    if (command == "order") return desk::OrderCommand(args);
    if (command == "prices") return desk::PricesCommand(args);
    if (command == "demo") return desk::DemoCommand(args);
    usage();
    return 2;
}
