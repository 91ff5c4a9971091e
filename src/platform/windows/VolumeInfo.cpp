// The volume serial number of the drive that holds a path.
#include "platform/VolumeInfo.h"

#include <windows.h>

#include <cstdio>

namespace plexa::platform {

std::string volumeIdentifier(const std::string& path) {
    char root[MAX_PATH] = {};
    const std::string start = path == "/" || path.empty() ? std::string("C:\\") : path;
    if (!GetVolumePathNameA(start.c_str(), root, sizeof root)) return {};
    DWORD serial = 0;
    if (!GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(serial));
    return text;
}

}  // namespace plexa::platform
