#pragma once
// The outside login library that decides which users may work with the
// application. It is loaded from a folder, asked in four calls, and unloaded
// again at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

namespace plexa {

// The form in which the login library hands out an allowed user: the user
// identifier, then two short texts (a length byte and up to 50 bytes each),
// 108 bytes in all.
struct TUserInfo {
    struct ShortText {
        std::uint8_t length;
        char chars[50];
    };
    std::int32_t userId;
    ShortText userName;
    ShortText fullName;
};
static_assert(sizeof(TUserInfo) == 108 && offsetof(TUserInfo, userName) == 4 &&
              offsetof(TUserInfo, fullName) == 55);
using TUsersInfoList = std::vector<TUserInfo>;

// The four functions of the login library.
struct TLoginFunctions {
    using SetClientNamesFn = void(PLEXA_STDCALL*)(const char* AClientName, const char* AWorkstationName);
    using FillUsersListFn = std::int32_t(PLEXA_STDCALL*)(const char* AAppCode, const char* ALoginArg,
                                                         std::int32_t* ACount);
    using GetAppUsersListFn = std::int32_t(PLEXA_STDCALL*)(TUserInfo* AUsers, std::int32_t ACapacity);
    using ClearStateFn = void(PLEXA_STDCALL*)();
    using GetLoginRefusalFn = std::int32_t(PLEXA_STDCALL*)(char* ABuffer, std::int32_t ASize);

    SetClientNamesFn SetClientNamesAPI = nullptr;
    FillUsersListFn FillUsersListForApp = nullptr;
    GetAppUsersListFn GetAppUsersListAPI = nullptr;
    ClearStateFn ClearStateAPI = nullptr;
    // Optional: why the login argument was refused.
    GetLoginRefusalFn GetLoginRefusalAPI = nullptr;
};

class TLoginLibrary {
public:
    static constexpr const char* kFileName = "libVisLGAPI.so";
    static constexpr const char* kFolderVariable = "PLEXA_LOGIN_LIBRARY_DIR";
    static constexpr const char* kPrivateFolder = "plexanoui";
    static constexpr const char* kApplicationCode = "Plexa";

    // Loads the library from the given folder; an empty folder means the
    // loader's search path.
    explicit TLoginLibrary(std::string folder = DefaultFolder());

    // $PLEXA_LOGIN_LIBRARY_DIR when set and not empty, else the folder
    // plexanoui/ beside the module (shared library or program) that holds
    // this code when the login library is there, else the module's folder.
    static std::string DefaultFolder();

    const std::string& Folder() const noexcept { return folder_; }
    // What is handed to the loader: the folder and the file name.
    std::string LibraryPath() const;

    // Loads the library, asks it which users may work with the application
    // and unloads it again, also on failure. Throws plexa::Exception
    // "Cannot load VisLGAPI.dll" when the library cannot be loaded.
    std::vector<std::int32_t> GetAllowedUsers(std::string_view appCode, const std::string& loginArg) const;

    // More users than this are not a list of operators; refused.
    static constexpr std::int32_t kMaxUsers = 100000;

    // The four calls in their order: names, count, users (only when there
    // are any), clearing. A refusal of the login argument that the library
    // reports, or a count above kMaxUsers, throws plexa::Exception.
    static std::vector<std::int32_t> AskAllowedUsers(const TLoginFunctions& functions, std::string_view appCode,
                                                     const std::string& loginArg);

private:
    std::string folder_;
};

}  // namespace plexa
