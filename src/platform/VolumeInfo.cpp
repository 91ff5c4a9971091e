#include "platform/VolumeInfo.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>

namespace plexa::platform {

std::string volumeIdentifier(const std::string& path) {
    unsigned long long id = 0;
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) == 0) id = fs.f_fsid;
    if (id == 0) {
        // Some file systems report no identifier; the device number is
        // stable for the life of the mount.
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return {};
        id = st.st_dev;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%llx", id);
    return text;
}

}  // namespace plexa::platform
