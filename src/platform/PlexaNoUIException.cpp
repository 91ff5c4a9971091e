/*
 * Builds exceptions whose message is also kept as the last error text. Each constructor here turns
 * its input, a plain text, a format with arguments or another exception, into the final message
 * and passes it through stored, which records it and returns it for the base class. LastErrorText
 * then gives that text until a later construction or SetLastErrorText replaces it, or
 * ClearLastErrorText empties it.
 */
#include <cstdarg>
#include "platform/ModuleState.h"
#include <cstdio>
#include <vector>

#include "platform/LastError.h"
#include "plexanoui.h"

namespace plexa {
namespace {
struct TLastError {
    std::string text;
};

std::string& lastError() {
    return ModuleSlot<TLastError>().text;
}

// Runs vsnprintf twice, first to measure and then to write. The measuring call uses a copy because
// it consumes its argument list. For "%d files" with 12, n is 8 and the buffer takes 9 bytes, one
// for the terminator. A null format, an empty result or a formatting error gives the empty text.
std::string formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format ? format : "", copy);
    va_end(copy);
    if (n <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format ? format : "", args);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string stored(std::string text) {
    SetLastErrorText(text);
    return text;
}

std::string classNameOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const plexa::Exception*>(&e)) return own->className();
    return "Exception";
}
}  // namespace

const std::string& LastErrorText() { return lastError(); }
void SetLastErrorText(const std::string& text) { lastError() = text; }
void ClearLastErrorText() { lastError().clear(); }

// The class name and message of any exception, as wrapped messages carry them.
std::string WrappedText(const char* format, const std::exception& e) {
    const auto* own = dynamic_cast<const plexa::Exception*>(&e);
    const std::string message = own ? own->message() : e.what();
    std::string name = classNameOf(e);
    const int n = std::snprintf(nullptr, 0, format, name.c_str(), message.c_str());
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, name.c_str(), message.c_str());
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace plexa

EPlexaNoUIException::EPlexaNoUIException(const std::string& text)
    : plexa::Exception(plexa::stored(text)) {}

// The base starts with an empty message because the arguments can only be read in the body. A
// string literal selects this constructor, so a percent sign in it starts a conversion; a
// std::string is taken as it is.
EPlexaNoUIException::EPlexaNoUIException(const char* format, ...) : plexa::Exception(std::string()) {
    va_list args;
    va_start(args, format);
    std::string text = plexa::formatted(format, args);
    va_end(args);
    setMessage(plexa::stored(std::move(text)));
}

EPlexaNoUIException::EPlexaNoUIException(const std::exception& inner)
    : plexa::Exception(plexa::stored(plexa::WrappedText("%s: %s", inner))) {}
