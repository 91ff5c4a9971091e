/*
 * Puts yes/no questions to the installed provider and traces both question and answer. A provider
 * is made by name, installed in a slot of the module state and used by AskConfirmation; while none
 * is installed, the one that answers No is created at the first question. In the terminal
 * provider, whatever prevents a clear answer also counts as No.
 */
#include "platform/Confirmation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"
#include "platform/FileFlags.h"
#include "platform/ModuleState.h"

namespace plexa::platform {
namespace {

// Asks nobody; the question appears only in the trace that AskConfirmation writes.
class TTraceConfirmation final : public IConfirmationProvider {
public:
    bool confirm(const std::string&) override { return false; }
};

// Agrees with nobody asked, so whatever a Yes permits goes ahead unattended.
class TYesConfirmation final : public IConfirmationProvider {
public:
    bool confirm(const std::string&) override { return true; }
};

// Reads one line from the terminal; false at its end or on an error.
bool readLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    for (;;) {
        // One byte at a time, so nothing after the line break is taken from the terminal.
        const ssize_t n = ::read(fd, &c, 1);
        // Characters read before the end still count: "y" followed by the end returns true, an
        // immediate end returns false.
        if (n <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

// Converted to CP1251 first, so that the Cyrillic words can be compared without regard to case. "
// да " is a Yes; "yes please" and a blank line are not.
bool isYes(std::string_view utf8Answer) {
    const std::string answer = cp1251::fromUtf8(utf8Answer);
    const auto begin = answer.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return false;
    const std::string_view word = std::string_view(answer).substr(begin, answer.find_last_not_of(" \t\r") - begin + 1);
    for (std::string_view yes : {std::string_view("Y"), std::string_view("YES"), "Д"_w, "ДА"_w})
        if (cp1251::equalIgnoringCase1251(word, yes)) return true;
    return false;
}

// The controlling terminal (the console on Windows), for reading the
// answer and writing the question; closed on every path.
struct TTerminal {
    int in = -1;
    int out = -1;
    TTerminal() {
#ifdef _WIN32
        in = ::open("CONIN$", O_RDONLY | kOpenFlags);
        out = ::open("CONOUT$", O_WRONLY | kOpenFlags);
#else
        in = out = ::open("/dev/tty", O_RDWR | O_NOCTTY | kOpenFlags);
#endif
    }
    ~TTerminal() {
        if (in >= 0) ::close(in);
        // Outside Windows both members hold one descriptor, which must be closed once: a second
        // close could hit a descriptor that another thread has just been given.
        if (out >= 0 && out != in) ::close(out);
    }
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;
};

class TTerminalConfirmation final : public IConfirmationProvider {
public:
    bool confirm(const std::string& question) override {
        const TTerminal terminal;
        // A process without a controlling terminal ends here, and the answer is No.
        if (terminal.in < 0 || terminal.out < 0) return false;
        const std::string prompt = cp1251::toUtf8(question) + "\n[y/N] ";
        // A partial write counts as a failure, since the operator may not have seen the whole
        // question.
        if (::write(terminal.out, prompt.data(), prompt.size()) != static_cast<ssize_t>(prompt.size())) return false;
        std::string line;
        return readLine(terminal.in, line) && isYes(line);
    }
};

struct TConfirmationSlot {
    std::unique_ptr<IConfirmationProvider> provider;
};

IConfirmationProvider& provider() {
    auto& slot = ModuleSlot<TConfirmationSlot>().provider;
    if (!slot) slot = std::make_unique<TTraceConfirmation>();
    return *slot;
}

}  // namespace

// Names match in either case. An unknown name gives nullptr, which the caller has to check: passed
// on to SetConfirmationProvider, it would quietly bring back the trace provider.
std::unique_ptr<IConfirmationProvider> MakeConfirmationProvider(const std::string& name) {
    if (name.empty() || cp1251::equalIgnoringAsciiCase(name, "TRACE")) return std::make_unique<TTraceConfirmation>();
    if (cp1251::equalIgnoringAsciiCase(name, "TERMINAL")) return std::make_unique<TTerminalConfirmation>();
    if (cp1251::equalIgnoringAsciiCase(name, "YES")) return std::make_unique<TYesConfirmation>();
    return nullptr;
}

const char* ConfirmationProviderNames() { return "trace, terminal or yes"; }

// Destroys the provider installed before, so this must not run while that one is still answering a
// question.
void SetConfirmationProvider(std::unique_ptr<IConfirmationProvider> provider) {
    ModuleSlot<TConfirmationSlot>().provider = std::move(provider);
}

bool AskConfirmation(const std::string& question) {
    // Traced before asking, so the question is on record even while the provider waits for an
    // answer.
    DebugTrace("Question to the operator: " + question);
    const bool yes = provider().confirm(question);
    DebugTrace(yes ? "Answer: Yes" : "Answer: No");
    return yes;
}

}  // namespace plexa::platform
