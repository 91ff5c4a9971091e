/*
 * Turns a Windows error code into readable text that is never empty: without a system text, code 5
 * gives "error 5".
 */
#include "platform/windows/SystemMessage.h"

#include <windows.h>

namespace plexa::platform {

std::string windowsMessage(unsigned long errorCode) {
    char text[512] = {};
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments
    // are passed for them.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        errorCode, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(errorCode) : message;
}

}  // namespace plexa::platform
