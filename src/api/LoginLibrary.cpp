/*
 * Asks an outside login library which user ids may work with an application. GetAllowedUsers finds
 * and loads the library, resolves its functions by name into a TLoginFunctions table and hands
 * that table to AskAllowedUsers, which makes the calls in their fixed order. The function pointers
 * are good only while the library is loaded, so they must not be kept after GetAllowedUsers
 * returns.
 */
#include "api/LoginLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/DebugTrace.h"
#include "platform/DynamicLibrary.h"

namespace plexa {

namespace {

const char kCannotLoad[] = "Cannot load VisLGAPI.dll";

// Any address inside this module will do for finding its file.
void ModuleAnchor() {}

template <typename FunctionPointer>
void LookUp(const TDynamicLibrary& library, const char* name, FunctionPointer& function) {
    function = library.Function<FunctionPointer>(name);
    if (function == nullptr)
        throw Exception(std::string("VisLGAPI.dll has no function ") + name);
}

// Calls ClearStateAPI when it goes, so that the library forgets its users
// whatever happens between the calls.
struct ClearStateGuard {
    TLoginFunctions::ClearStateFn clear;
    ~ClearStateGuard() { clear(); }
};

}  // namespace

TLoginLibrary::TLoginLibrary(std::string folder) : folder_(std::move(folder)) {}

std::string TLoginLibrary::DefaultFolder() {
    const char* configured = std::getenv(kFolderVariable);
    if (configured != nullptr && *configured != '\0') return configured;
    const std::string module = TDynamicLibrary::ModuleFolderOf(reinterpret_cast<const void*>(&ModuleAnchor));
    // An installation keeps the login library in a folder of the package's
    // own beside the library, so that it is no public library of the system.
    const std::string own = (module.empty() || module.back() == '/' ? module : module + "/") + kPrivateFolder;
    // With an error_code the check does not throw; a lookup that fails counts as not found and the
    // module's folder is used.
    std::error_code ec;
    return std::filesystem::exists(own + "/" + kFileName, ec) ? own : module;
}

std::string TLoginLibrary::LibraryPath() const {
    if (folder_.empty()) return kFileName;
    return folder_.back() == '/' ? folder_ + kFileName : folder_ + "/" + kFileName;
}

std::vector<std::int32_t> TLoginLibrary::GetAllowedUsers(std::string_view appCode,
                                                         const std::string& loginArg) const {
    // Declared outside the try block so that the library stays loaded for the calls made through
    // its pointers below.
    TDynamicLibrary library;
    try {
        library = TDynamicLibrary(LibraryPath());
    } catch (const EDynamicLibraryError& e) {
        DebugTrace(e.message());
        throw Exception(kCannotLoad);
    }
    TLoginFunctions functions;
    LookUp(library, "SetClientNamesAPI", functions.SetClientNamesAPI);
    LookUp(library, "FillUsersListForApp", functions.FillUsersListForApp);
    LookUp(library, "GetAppUsersListAPI", functions.GetAppUsersListAPI);
    LookUp(library, "ClearStateAPI", functions.ClearStateAPI);
    // Taken without LookUp because this function may be missing; AskAllowedUsers tests the pointer
    // before it calls.
    functions.GetLoginRefusalAPI = library.Function<TLoginFunctions::GetLoginRefusalFn>("GetLoginRefusalAPI");
    return AskAllowedUsers(functions, appCode, loginArg);
}

std::vector<std::int32_t> TLoginLibrary::AskAllowedUsers(const TLoginFunctions& functions,
                                                         std::string_view appCode,
                                                         const std::string& loginArg) {
    // A string_view need not end with a zero byte, but the library takes C strings, so the code is
    // copied first.
    const std::string application(appCode);
    ClearStateGuard clearAtEnd{functions.ClearStateAPI};
    functions.SetClientNamesAPI("", "");
    std::int32_t count = 0;
    functions.FillUsersListForApp(application.c_str(), loginArg.c_str(), &count);
    // Asked before the count is looked at, so a refused argument raises its reason instead of
    // passing for an empty list.
    if (functions.GetLoginRefusalAPI) {
        char reason[512] = {};
        if (functions.GetLoginRefusalAPI(reason, sizeof reason) > 0)
            throw Exception(std::string("VisLGAPI.dll refused the login argument: ") + reason);
    }
    std::vector<std::int32_t> userIds;
    // No users is an answer and not a failure here; InitUser then refuses every id.
    if (count <= 0) return userIds;
    // The count comes from outside and sets the size of the allocation below, so it is limited
    // first.
    if (count > kMaxUsers)
        throw Exception("VisLGAPI.dll reported " + std::to_string(count) + " allowed users; at most " +
                        std::to_string(kMaxUsers) + " are accepted.");

    TUsersInfoList users(static_cast<std::size_t>(count), TUserInfo{});
    const std::int32_t filled = functions.GetAppUsersListAPI(users.data(), count);
    // Only entries that are both reported as filled and inside the list are read: with count 3, a
    // result of 2 gives two ids, 5 gives three and -1 gives none.
    const std::size_t used = filled <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(filled), users.size());
    userIds.reserve(used);
    for (std::size_t i = 0; i < used; ++i) userIds.push_back(users[i].userId);
    return userIds;
}

}  // namespace plexa
