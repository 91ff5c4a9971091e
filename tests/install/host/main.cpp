// A tiny host linked with libplexanoui: prints the interface version and the
// file the library was loaded from.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "plexanoui.h"

int main() {
    PlexaInteger size = 0;
    PlexaNoUIVersion(&size, nullptr);
    std::string version(static_cast<std::size_t>(size), '\0');
    PlexaNoUIVersion(&size, version.data());
    std::printf("PlexaNoUIVersion %s\n", version.c_str());

    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PlexaNoUIVersion), &info) == 0 || !info.dli_fname) return 1;
    std::printf("loaded from %s\n", info.dli_fname);
    return 0;
}
