// The volume serial number of the drive that holds a path.
#include "platform/VolumeInfo.h"

#include <windows.h>

#include <cstdio>

namespace plexa::platform {

std::string volumeIdentifier(const std::string& path) {
    // "/", the root of the POSIX form, stands for the system's own volume.
    char start[MAX_PATH] = {};
    if (path.empty() || path == "/") {
        if (GetWindowsDirectoryA(start, sizeof start) == 0) return {};
    } else {
        lstrcpynA(start, path.c_str(), sizeof start);
    }
    char root[MAX_PATH] = {};
    if (!GetVolumePathNameA(start, root, sizeof root)) return {};
    DWORD serial = 0;
    if (!GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(serial));
    return text;
}

}  // namespace plexa::platform
