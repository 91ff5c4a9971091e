// The login library of an installation that keeps its users in a plain text
// file. The login argument the cash-desk library passes on unchanged is the
// path of that file.
//
// User file format (Windows-1251 text, one user per line):
//
//     <user id>;<user name>;<full name>;<applications>
//
//   user id       decimal 32-bit integer, the user_id of the users table
//   user name     optional, the login name (at most 50 bytes are kept)
//   full name     optional, the user's name (at most 50 bytes are kept)
//   applications  optional, comma-separated application codes the user may
//                 work with ("Plexa"); empty or absent means every application
//
// Names are stored as the file's bytes, so they stay Windows-1251.
// Blanks and tabs around every field are ignored; so are blank lines, lines
// whose first non-blank character is '#' and a leading UTF-8 byte order mark.
// A line whose user id is not an integer is skipped; when a user id appears
// more than once, its first line counts (also for the applications). A
// missing or unreadable file means that nobody may work. A login argument
// that names something other than a plain file, a file larger than 1 MiB or
// a file with a line longer than 4096 bytes is refused: nobody may work, and
// GetLoginRefusalAPI tells why.
//
// Example:
//     # cash desk operators
//     12;ivanova;Maria Ivanova;Plexa
//     15;petrov;Petar Petrov
#include "VisLGAPI.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

static_assert(sizeof(TUserInfo) == 108, "a user entry is 108 bytes");
static_assert(offsetof(TUserInfo, userName) == 4);
static_assert(offsetof(TUserInfo, fullName) == 55);

namespace {

struct UserLine {
    int32_t userId = 0;
    std::string userName;
    std::string fullName;
    bool forThisApplication = true;
};

struct LoginState {
    std::mutex lock;
    std::string clientName;
    std::string workstationName;
    std::vector<UserLine> users;
    std::string refusal;
};

// A user file is a short list: anything larger is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr std::size_t kMaxLineBytes = 4096;

// The login argument was refused; the text says why.
struct Refused {
    std::string reason;
};

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The bytes of the user file, at most kMaxFileBytes of them; nullopt when it
// cannot be opened or read. Never waits on a device or a pipe.
std::optional<std::string> ReadBoundedFile(const char* path) {
#ifdef _WIN32
    // Windows has no devices or pipes among plain paths to wait on.
    Descriptor file{::open(path, O_RDONLY | O_BINARY | O_NOINHERIT)};
#else
    Descriptor file{::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
#endif
    if (file.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    if (!S_ISREG(st.st_mode)) throw Refused{std::string("The user file ") + path + " is not a plain file."};
    const std::string tooLarge =
        std::string("The user file ") + path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes.";
    if (static_cast<std::size_t>(st.st_size) > kMaxFileBytes) throw Refused{tooLarge};
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // It may grow while it is read.
        if (bytes.size() > kMaxFileBytes) throw Refused{tooLarge};
    }
    return bytes;
}

LoginState& State() {
    static LoginState state;
    return state;
}

std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        fields.push_back(Trim(line.substr(start, end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

std::optional<int32_t> ParseUserId(std::string_view text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last || first == last) return std::nullopt;
    return value;
}

bool SameCode(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool AllowsApplication(std::string_view applications, std::string_view appCode) {
    if (applications.empty()) return true;
    for (std::string_view code : SplitFields(applications, ','))
        if (SameCode(code, appCode)) return true;
    return false;
}

std::optional<UserLine> ParseUserLine(std::string_view line, std::string_view appCode) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    const std::vector<std::string_view> fields = SplitFields(line, ';');
    const std::optional<int32_t> userId = ParseUserId(fields[0]);
    if (!userId) return std::nullopt;
    UserLine user;
    user.userId = *userId;
    user.forThisApplication = fields.size() <= 3 || AllowsApplication(fields[3], appCode);
    if (fields.size() > 1) user.userName = fields[1];
    if (fields.size() > 2) user.fullName = fields[2];
    return user;
}

std::optional<std::vector<UserLine>> ReadUserFile(const char* path, std::string_view appCode) {
    if (path == nullptr || *path == '\0') return std::nullopt;
    const std::optional<std::string> bytes = ReadBoundedFile(path);
    if (!bytes) return std::nullopt;
    std::vector<UserLine> users;
    std::set<int32_t> seen;
    std::string_view rest = *bytes;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.size() > kMaxLineBytes)
            throw Refused{"Line " + std::to_string(number) + " of the user file " + path + " is longer than " +
                          std::to_string(kMaxLineBytes) + " bytes."};
        std::optional<UserLine> user = ParseUserLine(line, appCode);
        if (user && seen.insert(user->userId).second && user->forThisApplication)
            users.push_back(std::move(*user));
    }
    return users;
}

void CopyShortText(TVisShortText& target, const std::string& text) {
    const std::size_t length = std::min<std::size_t>(text.size(), VISLG_SHORT_TEXT_MAX);
    std::memset(&target, 0, sizeof target);
    target.length = static_cast<uint8_t>(length);
    std::memcpy(target.chars, text.data(), length);
}

}  // namespace

extern "C" {

VISLG_EXPORT void VISLG_STDCALL SetClientNamesAPI(const char* AClientName, const char* AWorkstationName) {
    LoginState& state = State();
    std::lock_guard guard(state.lock);
    state.clientName = AClientName ? AClientName : "";
    state.workstationName = AWorkstationName ? AWorkstationName : "";
}

VISLG_EXPORT int32_t VISLG_STDCALL FillUsersListForApp(const char* AAppCode, const char* ALoginArg,
                                                       int32_t* ACount) {
    LoginState& state = State();
    std::lock_guard guard(state.lock);
    state.users.clear();
    state.refusal.clear();
    if (ACount != nullptr) *ACount = 0;
    std::optional<std::vector<UserLine>> users;
    try {
        users = ReadUserFile(ALoginArg, AAppCode ? AAppCode : "");
    } catch (const Refused& refused) {
        state.refusal = refused.reason;
        users.reset();
    } catch (...) {
        // No exception may cross the C boundary; an unreadable list means nobody.
        users.reset();
    }
    if (!users) return 0;
    state.users = std::move(*users);
    if (ACount != nullptr) *ACount = static_cast<int32_t>(state.users.size());
    return 1;
}

VISLG_EXPORT int32_t VISLG_STDCALL GetAppUsersListAPI(TUserInfo* AUsers, int32_t ACapacity) {
    LoginState& state = State();
    std::lock_guard guard(state.lock);
    if (AUsers == nullptr || ACapacity <= 0) return 0;
    const std::size_t count = std::min<std::size_t>(state.users.size(), static_cast<std::size_t>(ACapacity));
    for (std::size_t i = 0; i < count; ++i) {
        std::memset(&AUsers[i], 0, sizeof AUsers[i]);
        AUsers[i].userId = state.users[i].userId;
        CopyShortText(AUsers[i].userName, state.users[i].userName);
        CopyShortText(AUsers[i].fullName, state.users[i].fullName);
    }
    return static_cast<int32_t>(count);
}

VISLG_EXPORT void VISLG_STDCALL ClearStateAPI(void) {
    LoginState& state = State();
    std::lock_guard guard(state.lock);
    state.users.clear();
    state.users.shrink_to_fit();
    state.refusal.clear();
    state.clientName.clear();
    state.workstationName.clear();
}

VISLG_EXPORT int32_t VISLG_STDCALL GetLoginRefusalAPI(char* ABuffer, int32_t ASize) {
    LoginState& state = State();
    std::lock_guard guard(state.lock);
    if (ABuffer != nullptr && ASize > 0) {
        const std::size_t n = std::min(state.refusal.size(), static_cast<std::size_t>(ASize) - 1);
        std::memcpy(ABuffer, state.refusal.data(), n);
        ABuffer[n] = '\0';
    }
    return static_cast<int32_t>(state.refusal.size());
}

}  // extern "C"
