#pragma once
// Waiting for a database event (Firebird's POST_EVENT, delivered when the
// posting transaction commits) on an attachment of its own, so that a cash
// desk waiting for a shared resource wakes as soon as it is released
// instead of polling blindly.
#include <chrono>
#include <memory>
#include <string>

#include "data/SimpleDatabase.h"

namespace plexa::data {

class IDbEventWaiter {
public:
    virtual ~IDbEventWaiter() = default;
    // Registers interest in the event. A posting committed after arm makes
    // the next wait return at once. Arming again for the same name keeps
    // what was delivered in between.
    virtual void arm(const std::string& eventName) = 0;
    // Waits until the armed event is delivered or the time is up; true when
    // it was delivered (then arm again for the next one). Without arm it
    // only sleeps. A wake-up may be early; callers check their resource.
    virtual bool wait(std::chrono::milliseconds longest) = 0;
    // True when events are really delivered; false for the plain waiter.
    virtual bool deliversEvents() const = 0;
};

// An event waiter on a new attachment with the settings of the database
// object (Firebird only). Where events cannot be delivered (another dialect,
// the attachment or the event registration refused) it returns the plain
// waiter and keeps the reason in `why` when given.
std::unique_ptr<IDbEventWaiter> OpenEventWaiter(const TSimpleDatabase& like, std::string* why = nullptr);
// A waiter that only sleeps.
std::unique_ptr<IDbEventWaiter> PlainWaiter();

}  // namespace plexa::data
