// Libraries loaded at run time on Windows: LoadLibrary and GetProcAddress.
#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <utility>

#include "platform/windows/SystemMessage.h"

namespace plexa {

std::string SharedLibraryFileName(const std::string& name) { return name + ".dll"; }

// Loads the library or throws, so a constructed object starts with a valid handle; it becomes null
// after Unload.
TDynamicLibrary::TDynamicLibrary(const std::string& nameOrPath) : name_(nameOrPath) {
    // No error box of the system for a missing library: the caller reports it.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryA(nameOrPath.c_str());
    // The error is read before the mode is restored, as that call could overwrite it.
    const DWORD error = GetLastError();
    SetErrorMode(previous);
    if (handle_ == nullptr)
        throw EDynamicLibraryError("cannot open " + nameOrPath + ": " + platform::windowsMessage(error));
}

void* TDynamicLibrary::Symbol(const std::string& symbolName) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), symbolName.c_str()));
}

// Calling this again does nothing. Addresses obtained from Symbol must not be used once the
// library is unloaded.
void TDynamicLibrary::Unload() noexcept {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

// Finds the module that contains the address. Its reference count is left unchanged, so there is
// no handle to free.
std::string TDynamicLibrary::ModuleFolderOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return {};
    char path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A length equal to the buffer size means the path was cut off, so it is refused.
    if (length == 0 || length >= sizeof path) return {};
    std::string folder(path, length);
    const std::string::size_type slash = folder.find_last_of("\\/");
    // "C:\App\x.dll" gives "C:\App", without a separator at the end.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

}  // namespace plexa
