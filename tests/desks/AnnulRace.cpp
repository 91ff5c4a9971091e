// Two cash desks cancelling the same documents at the same moment. Each desk
// is a process of its own that loads libplexanoui.so by name, as a host
// does, and logs in on the database server; for every document both desks
// are released within milliseconds of each other and call AnulInvoice.
// Exactly one of them must succeed and the other must be told that the
// document is already cancelled.
//
//   plexa_annul_race LIBRARY CONNECTION USERS_FILE WORK_FOLDER ID...
//
// The database login comes from PLEXA_FB_USER and PLEXA_FB_PASSWORD. Prints
// one line per round that went wrong and a summary; exits 0 when every round
// went right.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "plexanoui.h"

namespace {

constexpr int kDesks = 2;
constexpr useconds_t kPauseStep = 500;  // microseconds
constexpr std::size_t kPauseSteps = 32;

struct TDesk {
    pid_t pid = -1;
    int go = -1;       // the parent writes one byte per round
    FILE* told = nullptr;  // the desk answers one line per round
};

struct TArguments {
    std::string library, connection, usersFile, folder;
    std::vector<int> ids;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Answer(int out, const std::string& line) {
    const std::string text = line + "\n";
    if (write(out, text.data(), text.size()) < 0) _exit(4);
}

// Newlines of a message would split its answer.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The life of one desk: log in, then per round wait to be released and
// cancel the round's document.
[[noreturn]] void RunDesk(int desk, const TArguments& args, int go, int out) {
    const std::string home = args.folder + "/desk" + std::to_string(desk);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    setenv("PLEXA_CASHREG_FALLBACK", (home + "/Properties.ini").c_str(), 1);
    void* lib = dlopen(args.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        Answer(out, std::string("INIT ") + dlerror());
        _exit(3);
    }
    auto* init = reinterpret_cast<decltype(&InitPlexaNoUI)>(dlsym(lib, "InitPlexaNoUI"));
    auto* login = reinterpret_cast<decltype(&InitPlexaNoUIUser)>(dlsym(lib, "InitPlexaNoUIUser"));
    auto* annul = reinterpret_cast<decltype(&AnulInvoice)>(dlsym(lib, "AnulInvoice"));
    try {
        init(0, Env("PLEXA_FB_USER").c_str(), Env("PLEXA_FB_PASSWORD").c_str(), args.connection.c_str(),
             args.usersFile.c_str());
        login(desk, ("desk " + std::to_string(desk)).c_str(), "");
    } catch (const EPlexaNoUIException& e) {
        Answer(out, std::string("INIT ") + OneLine(e.what()));
        _exit(3);
    }
    Answer(out, "READY");
    const std::string reason = "desk " + std::to_string(desk);
    for (int id : args.ids) {
        char byte = 0;
        if (read(go, &byte, 1) != 1) _exit(5);
        try {
            annul(id, reason.c_str());
            Answer(out, "OK");
        } catch (const EPlexaNoUIException& e) {
            Answer(out, std::string("FAIL ") + OneLine(e.what()));
        }
    }
    _exit(0);
}

TDesk StartDesk(int desk, const TArguments& args) {
    int go[2], told[2];
    if (pipe(go) != 0 || pipe(told) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        close(go[1]);
        close(told[0]);
        RunDesk(desk, args, go[0], told[1]);
    }
    close(go[0]);
    close(told[1]);
    return {pid, go[1], fdopen(told[0], "r")};
}

// Both desks are released within a few milliseconds: one first, the other
// after a pause that differs from round to round, so that the rounds meet
// the first desk at every step of its cancellation, its commit included.
void Release(std::vector<TDesk>& desks, std::size_t round) {
    const std::size_t first = round % 2;
    const useconds_t pause = static_cast<useconds_t>(round % kPauseSteps) * kPauseStep;
    if (write(desks[first].go, "g", 1) != 1) std::perror("write");
    if (pause > 0) usleep(pause);
    if (write(desks[1 - first].go, "g", 1) != 1) std::perror("write");
}

std::string ReadAnswer(TDesk& desk) {
    char line[4096];
    if (!std::fgets(line, sizeof line, desk.told)) return "GONE";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The two ways a desk that lost the race may hear it (the message of the
// export, or the one of a document found no longer active when the
// cancellation reads it); empty for any other answer.
std::string AlreadyCancelledKind(const std::string& answer, int id) {
    if (answer == "FAIL Invoice with id " + std::to_string(id) + " does not exist or is already annuled!")
        return "Invoice with id N does not exist or is already annuled!";
    const std::string read = "EInvoiceException: " + "Посоченото плащане е анулирано или не съществува."_ws;
    if (answer == "FAIL " + read) return plexa::cp1251::toUtf8(read);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s LIBRARY CONNECTION USERS_FILE WORK_FOLDER ID...\n", argv[0]);
        return 2;
    }
    TArguments args{argv[1], argv[2], argv[3], argv[4], {}};
    for (int i = 5; i < argc; ++i) args.ids.push_back(std::atoi(argv[i]));
    signal(SIGPIPE, SIG_IGN);

    std::vector<TDesk> desks;
    for (int desk = 1; desk <= kDesks; ++desk) desks.push_back(StartDesk(desk, args));
    int wrong = 0;
    for (int desk = 0; desk < kDesks; ++desk) {
        const std::string ready = ReadAnswer(desks[static_cast<std::size_t>(desk)]);
        if (ready != "READY") {
            std::printf("desk %d did not start: %s\n", desk + 1, plexa::cp1251::toUtf8(ready).c_str());
            ++wrong;
        }
    }
    std::map<std::string, int> losers;
    if (wrong == 0) {
        for (std::size_t round = 0; round < args.ids.size(); ++round) {
            const int id = args.ids[round];
            Release(desks, round);
            std::vector<std::string> answers;
            for (TDesk& desk : desks) answers.push_back(ReadAnswer(desk));
            int succeeded = 0;
            bool toldRight = true;
            for (const std::string& answer : answers) {
                if (answer == "OK") {
                    ++succeeded;
                } else if (const std::string kind = AlreadyCancelledKind(answer, id); !kind.empty()) {
                    ++losers[kind];
                } else {
                    toldRight = false;
                }
            }
            if (succeeded != 1 || !toldRight) {
                ++wrong;
                std::printf("document %d: %s | %s\n", id, plexa::cp1251::toUtf8(answers[0]).c_str(),
                            plexa::cp1251::toUtf8(answers[1]).c_str());
            }
        }
    }
    for (TDesk& desk : desks) {
        close(desk.go);
        std::fclose(desk.told);
        int status = 0;
        waitpid(desk.pid, &status, 0);
    }
    std::printf("%zu documents, two desks each: %d rounds went wrong\n", args.ids.size(), wrong);
    for (const auto& [kind, count] : losers)
        std::printf("  the other desk was told %d times: %s\n", count, kind.c_str());
    return wrong == 0 ? 0 : 1;
}
