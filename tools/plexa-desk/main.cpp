// plexa-desk: the reference host. It loads libplexanoui.so by name, exactly
// as a host application does, and offers the library's work as subcommands.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plexanoui.h"

namespace {

// The exports of the loaded library.
class Library {
public:
    Library() {
        const char* configured = std::getenv("PLEXA_LIBRARY");
        const std::string beside = executableFolder() + "/libplexanoui.so";
        for (const std::string& candidate :
             {configured ? std::string(configured) : std::string(), beside, std::string(PLEXA_BUILT_LIBRARY),
              std::string("libplexanoui.so")}) {
            if (candidate.empty()) continue;
            handle_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_) break;
        }
        if (!handle_) {
            std::fprintf(stderr, "plexa-desk: cannot load libplexanoui.so: %s\n", dlerror());
            std::exit(2);
        }
    }
    ~Library() { dlclose(handle_); }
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

    static std::string executableFolder() {
        std::error_code ec;
        return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    }

private:
    void* handle_ = nullptr;
};

std::string schemaFolder() {
    const char* configured = std::getenv("PLEXA_SCHEMA_DIR");
    return configured && *configured ? configured : PLEXA_SCHEMA_DIR;
}

int initDb(const std::string& path, bool sample) {
    const std::string command =
        "bash '" + schemaFolder() + "/create-db.sh' '" + path + "'" + (sample ? " --sample" : "");
    if (path.find('\'') != std::string::npos) {
        std::fprintf(stderr, "plexa-desk: a database path must not contain a quote\n");
        return 2;
    }
    const int rc = std::system(command.c_str());
    if (rc != 0) {
        std::fprintf(stderr, "plexa-desk: creating the database %s failed\n", path.c_str());
        return 1;
    }
    std::printf("Created the database %s%s.\n", path.c_str(), sample ? " with the sample installation" : "");
    return 0;
}

int version() {
    Library lib;
    std::printf("PlexaNoUI interface version %s\n", lib.version().c_str());
    return 0;
}

int demo(const std::vector<std::string>& args) {
    const std::string path = args.empty() ? "/tmp/plexa-demo/desk-" + std::to_string(getpid()) + ".fdb" : args[0];
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::printf("== A cash desk on an embedded database\n");
    if (int rc = initDb(path, true)) return rc;
    Library lib;
    std::printf("Loaded libplexanoui.so, interface version %s.\n", lib.version().c_str());
    auto* enumAdd = lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd");
    PlexaBoolean a = 0, b = 0;
    try {
        enumAdd(&a, &b);
    } catch (const EPlexaNoUIException& e) {
        std::printf("Before initialisation the library answers: %s\n", e.what());
    }
    std::printf("Database ready at %s.\n", path.c_str());
    return 0;
}

void usage() {
    std::fprintf(stderr,
                 "usage: plexa-desk <command>\n"
                 "  init-db PATH [--sample]   create a fresh embedded database\n"
                 "  version                   the library's interface version\n"
                 "  demo [PATH]               a cash desk session on a new embedded database\n");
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
    if (command == "init-db" && !args.empty()) return initDb(args[0], args.size() > 1 && args[1] == "--sample");
    if (command == "version") return version();
    if (command == "demo") return demo(args);
    usage();
    return 2;
}
