/*
 * Writes a document's bytes to a newly named file in the session's folder and reads such files
 * back whole. Failures are reported as EDocumentFileError with the system's message.
 * WriteNewDocumentFile returns the path once the file is written and closed; if writing or closing
 * fails, it asks the folder to delete the file before throwing.
 */
#include "rendering/DocumentFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/strAndcode.h"

namespace plexa::rendering {

namespace {

// Enough draws that only a folder filled by someone else runs out of names.
constexpr int kNameAttempts = 1000;

std::string SystemMessage(int error) { return std::strerror(error); }

// Owns one descriptor and closes it on every way out, exceptions included. A negative value means
// there is nothing to close.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close is reported.
    int release() {
        const int result = ::close(fd_);
        // Cleared even when close failed, so that the destructor does not close the same number
        // again.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next call
        // offers the remaining 5904. An interrupted call is repeated from the same place.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EDocumentFileError("Cannot write the document file " + path + ": " + SystemMessage(errno));
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string WriteNewDocumentFile(const platform::TSessionFolder* folder, const std::string& bytes) {
    if (!folder || !folder->isOpen())
        throw EDocumentFileError("The session has no temporary folder for document files.");
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = strAndcode::temporaryFileName("", ".txt");
        std::string path = folder->path() + name;
        TFileDescriptor file(folder->createFile(name));
        if (file.get() < 0) {
            // The name is taken, so another is drawn; any other error ends the attempts at once.
            if (errno == EEXIST) continue;
            throw EDocumentFileError("Cannot create the document file " + path + ": " + SystemMessage(errno));
        }
        try {
            WriteAll(file.get(), bytes, path);
        } catch (...) {
            folder->deleteFile(name);
            throw;
        }
        if (file.release() != 0) {
            // Kept before deleteFile, whose own system calls may change errno.
            const int error = errno;
            folder->deleteFile(name);
            throw EDocumentFileError("Cannot write the document file " + path + ": " + SystemMessage(error));
        }
        return path;
    }
    throw EDocumentFileError("No free name for a document file in " + folder->path() + ".");
}

std::string ReadDocumentFile(const std::string& path) {
    if (path.empty()) throw EDocumentFileError("Cannot open a document file without a name.");
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw EDocumentFileError("Cannot open the document file " + path + ": " + SystemMessage(errno));
    std::string bytes;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EDocumentFileError("Cannot read the document file " + path + ": " + SystemMessage(errno));
        // A read of 0 bytes is the end of the file; an empty file gives an empty string.
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace plexa::rendering
