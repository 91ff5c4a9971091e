#pragma once
// The agreement of the database's version with the library's file version.
#include <string>

namespace plexa::api {

// "major.minor.release.build" of this build of the library.
std::string LibraryFileVersion();

class ProductVersion {
public:
    virtual ~ProductVersion() = default;
    virtual bool Agree() const = 0;
};

class TVersion : public ProductVersion {
public:
    TVersion(const std::string& databaseVersion, const std::string& fileVersion);
    // An integer database version must equal the file version exactly;
    // otherwise both agree when they are the same without their last
    // ".<part>", letter case ignored.
    bool Agree() const override;

private:
    std::string databaseVersion_;
    std::string fileVersion_;
};

}  // namespace plexa::api
