#pragma once
// The common frame of the exports: the session guard, the wrapping of
// failures into EPlexaNoUIException and the output buffer conventions.
#include <cstdint>
#include <exception>
#include <string>

#include "platform/LastError.h"
#include "plexanoui.h"
#ifdef _WIN32
#include "api/CallGate.h"
#include "platform/StructuredException.h"
#endif

namespace plexa::api {

// Clears the last error text, then refuses a call before initialisation or
// before a user has logged in.
void SessionGuard();

// A text the caller passes: a null pointer is the empty text; a text with a
// maximum length is cut to it.
std::string InputText(const char* text, std::size_t maxLength = std::string::npos);

// The sizing convention: size 0 asks for the length plus one (0 for an empty
// text when emptyIsZero); any other size copies at most that many bytes,
// ending with a zero byte.
void CopySized(const std::string& text, int32_t* size, char* buffer, bool emptyIsZero);
// A result text with a size argument: copied with its zero byte when the
// size is greater than 0 and the buffer exists, never more than size bytes.
void CopyResultText(const std::string& text, int32_t size, char* buffer);

// Runs the main work of an export and turns what it raises into the
// EPlexaNoUIException the export's row of the wrapping table asks for.
enum class TWrapping {
    WrapAll,            // "%s: %s" for every exception
    PassOwn,            // an EPlexaNoUIException unchanged, others "%s: %s"
    BlankSeparated,     // "%s %s" for every exception
};

template <typename Work>
auto RunWrapped(TWrapping wrapping, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const EPlexaNoUIException& e) {
        if (wrapping == TWrapping::PassOwn) throw;
        throw EPlexaNoUIException(WrappedText(wrapping == TWrapping::BlankSeparated ? "%s %s" : "%s: %s", e));
    } catch (const std::exception& e) {
        throw EPlexaNoUIException(WrappedText(wrapping == TWrapping::BlankSeparated ? "%s %s" : "%s: %s", e));
    }
}

// Every export runs its whole body here. On Linux a failure leaves as the
// EPlexaNoUIException itself, which C++ hosts catch. A Windows DLL lets no
// C++ exception out: once every object of the export is gone (the call gate
// too), the failure's message leaves as a structured exception. That message
// is the last error text, except for the refusal of a second thread, which
// leaves the text to the call in progress and points to its own constant.
template <typename Work>
auto AtBoundary(Work&& work) -> decltype(work()) {
#ifdef _WIN32
    const char* message = nullptr;
    try {
        return work();
    } catch (const EPlexaNoUIException& e) {
        if (e.message() == kConcurrentCallMessage) message = kConcurrentCallMessage;
    } catch (const std::exception& e) {
        const EPlexaNoUIException wrapped(e);
    } catch (...) {
        const EPlexaNoUIException unknown(std::string("PlexaNoUI: a failure without a message."));
    }
    platform::RaiseStructuredException(PLEXANOUI_EXCEPTION_CODE, message ? message : LastErrorText().c_str());
#else
    return work();
#endif
}

}  // namespace plexa::api
