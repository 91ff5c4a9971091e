// plexa-desk: the reference host. It loads libplexanoui.so by name, exactly
// as a host application does, and offers the library's work as subcommands.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DeskCommand.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "Interrupt.h"
#include "Output.h"

namespace {

// "--name=value" is the same as "--name value".
std::vector<std::string> splitAssignments(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const std::string& word : words) {
        const auto eq = word.find('=');
        const bool option = word.rfind("--", 0) == 0 && eq != std::string::npos && eq > 2 &&
                            word.find_first_not_of("abcdefghijklmnopqrstuvwxyz-_", 2) == eq;
        if (!option) {
            out.push_back(word);
            continue;
        }
        out.push_back(word.substr(0, eq));
        out.push_back(word.substr(eq + 1));
    }
    return out;
}

// Takes --json and --csv wherever they stand; false when both are given.
bool takeFormat(std::vector<std::string>& args, std::string& error) {
    const bool json = desk::TakeFlag(args, "--json"), csv = desk::TakeFlag(args, "--csv");
    if (json && csv) {
        error = "--json and --csv exclude each other";
        return false;
    }
    desk::OutputFormat() = json ? desk::Format::Json : csv ? desk::Format::Csv : desk::Format::Text;
    return true;
}

// Session options given before the command move to the end, where every
// command takes them (after its action word and arguments).
bool moveLeadingSessionOptions(std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> leading;
    // (--version and --man-page are commands, not options.)
    while (!args.empty() && args[0].rfind("--", 0) == 0 && !desk::IsHelpWord(args[0]) &&
           !desk::FindCommand(args[0]) && args[0] != "--man-page") {
        if (!desk::IsSessionOptionName(args[0].substr(2))) {
            error = "unknown option " + args[0] + " before the command";
            return false;
        }
        if (args.size() < 2) {
            error = "the option " + args[0] + " needs a value";
            return false;
        }
        leading.insert(leading.end(), args.begin(), args.begin() + 2);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() && !leading.empty()) {
        error = "the command is missing";
        return false;
    }
    args.insert(args.end(), leading.begin(), leading.end());
    return true;
}

int unknownCommand(const std::string& name) {
    std::string message = "unknown command " + name;
    if (const char* near = desk::NearestCommand(name)) message += "; did you mean '" + std::string(near) + "'?";
    return desk::UsageError("", message);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = splitAssignments(std::vector<std::string>(argv + 1, argv + argc));
    std::string error;
    if (!takeFormat(args, error) || !moveLeadingSessionOptions(args, error)) return desk::UsageError("", error);
    if (args.empty()) {
        desk::PrintUsage(stderr);
        return desk::kExitUsage;
    }
    const std::string name = args[0];
    args.erase(args.begin());
    if (name == "--man-page" && args.empty()) {
        desk::PrintManPage(stdout);
        return desk::kExitDone;
    }
    if (desk::IsHelpWord(name) || name == "help") {
        if (args.empty()) {
            desk::PrintUsage(stdout);
            return desk::kExitDone;
        }
        const desk::DeskCommand* command = desk::FindCommand(args[0]);
        if (!command) return unknownCommand(args[0]);
        desk::PrintCommandHelp(*command, stdout);
        return desk::kExitDone;
    }
    const desk::DeskCommand* command = desk::FindCommand(name);
    if (!command) return unknownCommand(name);
    if (std::any_of(args.begin(), args.end(), desk::IsHelpWord)) {
        desk::PrintCommandHelp(*command, stdout);
        return desk::kExitDone;
    }
    // A new database is made by child programs, which must keep Ctrl-C.
    if (command->takesSession) desk::EndCleanlyOnInterrupt();
    return command->run(args);
}
