#pragma once
// A stable identifier of the file system that holds a path, standing in for
// a volume label in the workstation's description.
#include <string>

namespace plexa::platform {

// The file system identifier of the path as lower-case hex (at most 100
// characters); empty when it cannot be read.
std::string volumeIdentifier(const std::string& path = "/");

}  // namespace plexa::platform
