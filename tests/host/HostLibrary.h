/*
 * Loads the library for the lifetime of one object and hands out its exports as typed function
 * pointers, which must not be called after that object is destroyed.
 */
#pragma once
// The library as a host sees it: loaded with dlopen, functions looked up by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "plexanoui.h"

namespace plexa::host {

class HostLibrary {
public:
    HostLibrary() {
        handle_ = dlopen(PLEXA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) ADD_FAILURE() << "dlopen: " << dlerror();
    }
    ~HostLibrary() {
        if (handle_) dlclose(handle_);
    }
    template <typename F>
    F* fn(const char* name) const {
        void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
        if (!symbol) ADD_FAILURE() << "missing export " << name;
        return reinterpret_cast<F*>(symbol);
    }
    std::string lastError() const {
        auto* get = fn<decltype(PlexaNoUIGetLastError)>("PlexaNoUIGetLastError");
        int32_t size = 0;
        get(&size, nullptr);
        if (size == 0) return {};
        // The reported size counts the zero byte. The filler is not zero, so the zero searched for
        // below was written by the library; if it wrote none, resize would throw.
        std::string text(static_cast<std::size_t>(size), '\x7f');
        get(&size, text.data());
        text.resize(text.find('\0'));
        return text;
    }

private:
    void* handle_ = nullptr;
};

}  // namespace plexa::host
