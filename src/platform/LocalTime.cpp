/*
 * Uses the platform's conversion into a caller's structure, so threads share no static result.
 */
#include "platform/LocalTime.h"

namespace plexa::platform {

std::tm localTimeOf(std::time_t seconds) {
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &seconds) != 0) local = std::tm{};
#else
    if (localtime_r(&seconds, &local) == nullptr) local = std::tm{};
#endif
    return local;
}

}  // namespace plexa::platform
