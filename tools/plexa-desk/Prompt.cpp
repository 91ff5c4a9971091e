/*
 * Asks a yes-or-no question and turns the answer into "go on" or an exit code. The question goes
 * to standard error, so that standard output carries only the command's data. Whatever is not a
 * clear yes counts as No.
 */
#include "Prompt.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace desk {
namespace {

// Lowers only A to Z. Cyrillic letters take two bytes in UTF-8 and stay as typed, which is why
// AskOnTerminal lists their capital forms separately.
std::string trimmedLower(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    std::string word = text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word;
}

}  // namespace

Answer AskOnTerminal(const std::string& question) {
    if (!isatty(STDIN_FILENO)) return Answer::NoTerminal;
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    std::string line;
    // End of input, such as Ctrl-D, is a No.
    if (!std::getline(std::cin, line)) return Answer::No;
    const std::string word = trimmedLower(line);
    const bool yes = word == "y" || word == "yes" || word == "д" || word == "да" || word == "Д" || word == "Да" ||
                     word == "ДА";
    return yes ? Answer::Yes : Answer::No;
}

// With yes nothing is asked, so scripts never wait here.
int AgreeOrStop(const std::string& question, bool yes, const char* undone) {
    if (yes) return -1;
    switch (AskOnTerminal(question)) {
        case Answer::Yes: return -1;
        case Answer::No: std::fprintf(stderr, "plexa-desk: nothing was %s.\n", undone); return 1;
        case Answer::NoTerminal:
            std::fprintf(stderr, "plexa-desk: nothing was %s; without a terminal, --yes agrees to it.\n", undone);
            return 2;
    }
    return 2;
}

}  // namespace desk
