#pragma once
// TFbOwned: the owner of one object of the Firebird client library, and
// TFbStatus, the status every call of the object API reports through.
#include <firebird/Interface.h>

#include <type_traits>
#include <utility>

#include "data/FirebirdClient.h"

namespace plexa::data {

// Owns one interface object of the client library (provider, attachment,
// transaction, statement, result set, blob, metadata, event registration,
// status, parameter block builder) and lets go of it when it goes: a
// counted object is released, a disposable one disposed of. Move-only.
//
// The calls that end an object (commit, roll back, free, detach, close,
// cancel) release it themselves when they succeed and leave it alive when
// they fail; end() makes such a call and gives the object up only once it
// returned, so that a failed one leaves the object to the owner.
template <typename T>
class TFbOwned {
public:
    TFbOwned() = default;
    explicit TFbOwned(T* object) noexcept : object_(object) {}
    TFbOwned(TFbOwned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    TFbOwned& operator=(TFbOwned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    TFbOwned(const TFbOwned&) = delete;
    TFbOwned& operator=(const TFbOwned&) = delete;
    ~TFbOwned() { reset(); }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Lets go of the object now and owns the given one instead.
    void reset(T* object = nullptr) noexcept {
        T* old = std::exchange(object_, object);
        if (!old) return;
        if constexpr (std::is_base_of_v<Firebird::IReferenceCounted, T>) old->release();
        else old->dispose();
    }

    // Makes the call that ends the object; a failure leaves with the
    // object still owned.
    template <typename EndCall>
    void end(EndCall&& call) {
        if (!object_) return;
        std::forward<EndCall>(call)(object_);
        object_ = nullptr;
    }

    // The same for an object that must go whatever happens (a connection
    // closing, a statement dropped): a failed call releases it.
    template <typename EndCall>
    void endOrRelease(EndCall&& call) noexcept {
        try {
            end(std::forward<EndCall>(call));
        } catch (...) {
            reset();
        }
    }

private:
    T* object_ = nullptr;
};

// A status object with the wrapper that turns its errors into
// FbException. A failure leaves with a copy of the error vector, so one
// status serves every call in turn.
struct TFbStatus {
    TFbOwned<Firebird::IStatus> raw{FirebirdMaster()->getStatus()};
    Firebird::ThrowStatusWrapper wrapper{raw.get()};

    TFbStatus() = default;
    TFbStatus(const TFbStatus&) = delete;
    TFbStatus& operator=(const TFbStatus&) = delete;
    // The form the object API's calls take: call(&status, ...).
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper; }
};

}  // namespace plexa::data
