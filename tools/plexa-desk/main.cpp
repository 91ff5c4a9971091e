// plexa-desk: the reference host. It loads libplexanoui.so by name, exactly
// as a host application does, and offers the library's work as subcommands.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DeskCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        desk::PrintUsage(stderr);
        return 2;
    }
    const std::string name = args[0];
    args.erase(args.begin());
    if (name == "--man-page" && args.empty()) {
        desk::PrintManPage(stdout);
        return 0;
    }
    if (desk::IsHelpWord(name) || name == "help") {
        if (args.empty()) {
            desk::PrintUsage(stdout);
            return 0;
        }
        const desk::DeskCommand* command = desk::FindCommand(args[0]);
        if (!command) return desk::UsageError("", "unknown command " + args[0]);
        desk::PrintCommandHelp(*command, stdout);
        return 0;
    }
    const desk::DeskCommand* command = desk::FindCommand(name);
    if (!command) return desk::UsageError("", "unknown command " + name);
    if (std::any_of(args.begin(), args.end(), desk::IsHelpWord)) {
        desk::PrintCommandHelp(*command, stdout);
        return 0;
    }
    return command->run(args);
}
