/*
 * Checks the session before an export does its work and moves texts across the C boundary in both
 * directions. Input pointers become owned strings, and results go into host buffers by size, where
 * CopySized answers sizing calls itself and leaves the copying to CopyResultText.
 */
#include "api/ExportFrame.h"

#include <cstring>

#include "platform/LastError.h"
#include "session/SessionState.h"

namespace plexa::api {

void SessionGuard() {
    ClearLastErrorText();
    if (!Session().initialised) throw EPlexaNoUIException(std::string("PlexaNoUI: Someone must initialize me!"));
    if (!Session().userLoggedIn) throw EPlexaNoUIException(std::string("PlexaNoUI: User is not initialized."));
}

std::string InputText(const char* text, std::size_t maxLength) {
    if (!text) return {};
    // strnlen stops at the limit, so a text with a maximum length need not end with a zero byte.
    const std::size_t length = maxLength == std::string::npos ? std::strlen(text) : strnlen(text, maxLength);
    return std::string(text, length);
}

void CopySized(const std::string& text, int32_t* size, char* buffer, bool emptyIsZero) {
    if (!size) return;
    if (*size == 0) {
        *size = emptyIsZero && text.empty() ? 0 : static_cast<int32_t>(text.size() + 1);
        return;
    }
    CopyResultText(text, *size, buffer);
}

void CopyResultText(const std::string& text, int32_t size, char* buffer) {
    if (size <= 0 || !buffer) return;
    const std::size_t room = static_cast<std::size_t>(size);
    // One byte stays free for the terminator: with size 5, "abcdef" becomes "abcd" and a zero
    // byte.
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace plexa::api
