#pragma once
// Where plexa-desk finds the files of its own tree: the build tree it was
// built in, or the installation it was installed into.
#include <filesystem>
#include <string>

namespace desk {

inline std::filesystem::path ProgramFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// True for the program in its build folder; an installed copy never looks
// into the build or source tree.
inline bool RunsFromBuildTree() {
    std::error_code ec;
    return std::filesystem::equivalent(ProgramFolder(), PLEXA_DESK_BUILD_DIR, ec);
}

// A path of the installation, given relative to the program's folder.
inline std::string Installed(const char* relative) {
    return (ProgramFolder() / relative).lexically_normal().string();
}

inline std::string LibraryOfTree() {
    return RunsFromBuildTree() ? PLEXA_BUILT_LIBRARY : Installed(PLEXA_INSTALLED_LIBRARY);
}

inline std::string SchemaFolderOfTree() {
    return RunsFromBuildTree() ? PLEXA_SOURCE_SCHEMA_DIR : Installed(PLEXA_INSTALLED_SCHEMA_DIR);
}

}  // namespace desk
