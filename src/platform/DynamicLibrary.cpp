#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace plexa {

namespace {

std::string LastLoaderError(const std::string& fallback) {
    const char* text = dlerror();
    return text ? std::string(text) : fallback;
}

// The path of a loaded module as the loader reports it may be relative (the
// main program's argv[0], a library opened by a relative path).
std::filesystem::path ResolveModulePath(const char* reported) {
    std::error_code error;
    if (reported != nullptr && *reported != '\0') {
        std::filesystem::path path = std::filesystem::absolute(reported, error);
        if (!error && std::filesystem::is_regular_file(path, error)) return path;
    }
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : self;
}

}  // namespace

std::string SharedLibraryFileName(const std::string& name) { return "lib" + name + ".so"; }

TDynamicLibrary::TDynamicLibrary(const std::string& nameOrPath) : name_(nameOrPath) {
    dlerror();
    handle_ = dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        throw EDynamicLibraryError(LastLoaderError("cannot open " + nameOrPath));
}

void* TDynamicLibrary::Symbol(const std::string& symbolName) const {
    if (handle_ == nullptr) return nullptr;
    dlerror();
    return dlsym(handle_, symbolName.c_str());
}

void TDynamicLibrary::Unload() noexcept {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

std::string TDynamicLibrary::ModuleFolderOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) return {};
    const std::filesystem::path module = ResolveModulePath(info.dli_fname);
    if (module.empty()) return {};
    // A program started by a relative path reports it as given ("./x");
    // the folder is a setting others compare and print, so make it plain.
    std::error_code ec;
    const std::filesystem::path plain = std::filesystem::weakly_canonical(module, ec);
    return (ec ? module : plain).parent_path().string();
}

}  // namespace plexa
