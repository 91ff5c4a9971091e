// One desk rewriting settings as fast as it can, for the test that runs
// several of them at once against one server:
//   plexa_settings_writer HOST/PORT:PATH FIRST_ID COUNT ROUNDS
// The login comes from PLEXA_FB_USER and PLEXA_FB_PASSWORD. Every write must
// succeed and every setting must be readable at every moment; the first
// failure ends the program with its message and exit status 1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/ConnectionFactory.h"
#include "reference/uSystemString.h"

using namespace plexa;
using reference::SystemString;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int run(const std::string& connection, int firstId, int count, int rounds) {
    const auto colon = connection.find(':');
    const std::string head = connection.substr(0, colon), path = connection.substr(colon + 1);
    const auto slash = head.find('/');
    const int port = slash == std::string::npos ? 3050 : std::atoi(head.c_str() + slash + 1);
    data::OpenLibraryConnection(head.substr(0, slash), port, path, env("PLEXA_FB_PASSWORD"), env("PLEXA_FB_USER"));
    const std::string me = std::to_string(::getpid());
    for (int round = 0; round < rounds; ++round) {
        for (int id = firstId; id < firstId + count; ++id) {
            SystemString::WriteStr(static_cast<int16_t>(id), me + "/" + std::to_string(round));
            // Another desk's write may be under way: the row must be there all the same.
            const int other = firstId + (id - firstId + 1) % count;
            if (SystemString::ReadStr(static_cast<int16_t>(other)).empty()) {
                std::fprintf(stderr, "setting %d was missing while desks rewrote it\n", other);
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s HOST/PORT:PATH FIRST_ID COUNT ROUNDS\n", argv[0]);
        return 2;
    }
    try {
        return run(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", e.className(), e.what());
        return 1;
    }
}
