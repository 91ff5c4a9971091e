#pragma once
// A shared library loaded at run time: opened by name or path, searched for
// functions by name, closed when the object goes.
#include <string>
#include <utility>

#include "platform/Exceptions.h"

namespace plexa {

// A library that cannot be opened; the message is the loader's own text.
PLEXA_DECLARE_EXCEPTION(EDynamicLibraryError, Exception);

// The file of a shared library of that name as the system names it:
// "libNAME.so" on Linux, "NAME.dll" on Windows.
std::string SharedLibraryFileName(const std::string& name);

class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    // Opens the library: a text with a "/" is a path, anything else a name
    // looked up on the loader's search path. Throws EDynamicLibraryError.
    explicit TDynamicLibrary(const std::string& nameOrPath);
    ~TDynamicLibrary() { Unload(); }

    TDynamicLibrary(TDynamicLibrary&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept {
        if (this != &other) {
            Unload();
            handle_ = std::exchange(other.handle_, nullptr);
            name_ = std::move(other.name_);
        }
        return *this;
    }
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    bool IsLoaded() const noexcept { return handle_ != nullptr; }
    const std::string& Name() const noexcept { return name_; }

    // The address of an exported symbol; nullptr when there is none.
    void* Symbol(const std::string& symbolName) const;

    // An exported function of the given pointer type; nullptr when missing.
    template <typename FunctionPointer>
    FunctionPointer Function(const std::string& functionName) const {
        return reinterpret_cast<FunctionPointer>(Symbol(functionName));
    }

    // Closes the library now; later calls do nothing.
    void Unload() noexcept;

    // The folder (without a trailing "/") of the executable or shared library
    // that holds the given code or data address; empty when unknown.
    static std::string ModuleFolderOf(const void* address);

private:
    void* handle_ = nullptr;
    std::string name_;
};

}  // namespace plexa
