#pragma once
// While a payment waits for a document counter that another desk holds,
// the person at the desk is told which counter, since when, and where to
// look; the library's own wait goes on untouched.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "DeskSession.h"

namespace desk {

class CounterWaitWatch {
public:
    // Starts watching on a connection of its own: after a short grace the
    // locked counters of the operator's counter set are reported on
    // standard error, again every few seconds while the payment waits.
    explicit CounterWaitWatch(const SessionOptions& session);
    // Stops watching (the payment returned, one way or the other).
    ~CounterWaitWatch();
    CounterWaitWatch(const CounterWaitWatch&) = delete;
    CounterWaitWatch& operator=(const CounterWaitWatch&) = delete;

private:
    void watch();
    // One look; false when nothing is locked.
    bool report(int& reported);

    SessionOptions session_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace desk
