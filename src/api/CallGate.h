#pragma once
// One call at a time: the library keeps one session and one connection for
// the whole process, so a call that comes while another thread is inside an
// export is refused instead of racing with it. The refusal is an
// EPlexaNoUIException that leaves the last error text alone: that text
// belongs to the call in progress, and writing it from a second thread would
// itself be a race. A thread that is inside already (an export that calls
// another export) passes.
namespace plexa::api {

class TCallGate {
public:
    TCallGate();
    ~TCallGate();
    TCallGate(const TCallGate&) = delete;
    TCallGate& operator=(const TCallGate&) = delete;
};

// The message of the refusal.
extern const char* const kConcurrentCallMessage;

}  // namespace plexa::api
