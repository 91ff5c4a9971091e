#pragma once
// The subcommands of plexa-desk as one table: what each is called, what it
// takes, and its help. A new subcommand is one more entry in Commands().
#include <cstdio>
#include <string>
#include <vector>

namespace desk {

struct OptionHelp {
    const char* option;   // as typed, with its value: "--egn N"
    const char* meaning;
};

struct DeskCommand {
    const char* name;      // the first word: "payer"
    const char* synopsis;  // the whole call without "plexa-desk "
    const char* summary;   // one line for the overview
    std::vector<OptionHelp> options;
    bool takesSession;     // takes the SESSION options
    int (*run)(const std::vector<std::string>& args);  // the words after the name
};

const std::vector<DeskCommand>& Commands();
// Null for an unknown name.
const DeskCommand* FindCommand(const std::string& name);
// The command a mistyped name most likely meant (at most two letters off);
// null when none is that near.
const char* NearestCommand(const std::string& name);

// The overview of all commands; plexa-desk --help.
void PrintUsage(std::FILE* out);
// plexa-desk COMMAND --help.
void PrintCommandHelp(const DeskCommand& command, std::FILE* out);
// The manual page plexa-desk(1) in roff, made from the same table;
// plexa-desk --man-page, which the build runs.
void PrintManPage(std::FILE* out);
// True for a word that asks for help.
bool IsHelpWord(const std::string& word);

// A wrong call of a command: the message and the command's usage on standard
// error; returns the exit code of a usage error (2).
int UsageError(const std::string& command, const std::string& message);

}  // namespace desk
