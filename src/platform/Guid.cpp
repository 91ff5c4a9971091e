/*
 * Draws two 64-bit numbers from an engine each thread seeds once and prints them as one
 * identifier.
 */
#include "platform/Guid.h"

#include <cstdio>
#include <random>

namespace plexa {

std::string NewGuidText() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    const uint64_t a = engine(), b = engine();
    char text[40];
    // The masks force the third group to begin with 4 and the fourth with 8, 9, A or B.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>((a & 0x0FFF) | 0x4000),
                  static_cast<unsigned>(((b >> 48) & 0x3FFF) | 0x8000),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return text;
}

}  // namespace plexa
