#pragma once
// The exports of libplexanoui.so, loaded by name as a host application
// loads it.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "InstallLayout.h"
#include "plexanoui.h"

namespace desk {

class Library {
public:
    // $PLEXA_LIBRARY, then beside the program, then the one of the
    // program's own tree (the freshly built one, or the installed one), then
    // the system's search path.
    Library() {
        const char* configured = std::getenv("PLEXA_LIBRARY");
        const std::string beside = (ProgramFolder() / "libplexanoui.so").string();
        for (const std::string& candidate : {configured ? std::string(configured) : std::string(), beside,
                                             LibraryOfTree(), std::string("libplexanoui.so")}) {
            if (candidate.empty()) continue;
            handle_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_) {
                path_ = candidate;
                break;
            }
        }
        if (!handle_) {
            std::fprintf(stderr, "plexa-desk: cannot load libplexanoui.so: %s\n", dlerror());
            std::exit(2);
        }
    }
    // The library stays loaded until the process ends. Unloading it runs its
    // destructors under the dynamic loader's lock, and the embedded engine,
    // detaching there, waits for a thread of its own that needs that lock:
    // the command hung at its end. At the process's end the destructors run
    // without the lock.
    ~Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template <typename F>
    F* fn(const char* name) const {
        auto* f = reinterpret_cast<F*>(dlsym(handle_, name));
        if (!f) {
            std::fprintf(stderr, "plexa-desk: the library has no export %s\n", name);
            std::exit(2);
        }
        return f;
    }

    std::string version() const {
        auto* get = fn<decltype(PlexaNoUIVersion)>("PlexaNoUIVersion");
        int32_t size = 0;
        get(&size, nullptr);
        std::string text(static_cast<std::size_t>(size), '\0');
        get(&size, text.data());
        return text.c_str();
    }

    // The file the library was loaded from, as it was asked for.
    const std::string& path() const { return path_; }
    // The file itself, links followed, and the soname it declares.
    std::string realFile() const {
        char* real = realpath(loadedName().c_str(), nullptr);
        std::string file = real ? real : loadedName();
        std::free(real);
        return file;
    }
    std::string soname() const {
        link_map* map = nullptr;
        if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
        const char* strings = nullptr;
        ElfW(Xword) offset = 0;
        bool named = false;
        for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_STRTAB) {
                // The loader has moved the address to where the object lies,
                // unless the dynamic section is read-only.
                ElfW(Addr) address = entry->d_un.d_ptr;
                if (address < map->l_addr) address += map->l_addr;
                // The dynamic section holds the table as an address; its
                // bytes are the pointer (no integer arithmetic on it).
                static_assert(sizeof address == sizeof strings);
                std::memcpy(&strings, &address, sizeof strings);
            }
            if (entry->d_tag == DT_SONAME) {
                offset = entry->d_un.d_val;
                named = true;
            }
        }
        return strings && named ? std::string(strings + offset) : std::string();
    }

private:
    std::string loadedName() const {
        link_map* map = nullptr;
        if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) return map->l_name;
        return path_;
    }

    void* handle_ = nullptr;
    std::string path_;
};

}  // namespace desk
