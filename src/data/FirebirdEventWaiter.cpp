// Database events over the Firebird object API: an attachment of its own,
// an event block per event name and a callback that the client library
// calls on a thread of its own when the server delivers the event.
#include <firebird/Interface.h>
#include <ibase.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "data/DbEventWaiter.h"
#include "data/FirebirdClient.h"
#include "data/FirebirdOwned.h"

namespace plexa::data {
namespace {

using namespace Firebird;

IMaster* master() { return FirebirdMaster(); }

std::string statusText(const FbException& e) {
    char text[1024];
    master()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    return text;
}

class PlainEventWaiter final : public IDbEventWaiter {
public:
    void arm(const std::string&) override {}
    bool wait(std::chrono::milliseconds longest) override {
        std::this_thread::sleep_for(longest);
        return false;
    }
    bool deliversEvents() const override { return false; }
};

constexpr unsigned char kEventBlockVersion = 1;

// An event parameter block of one event: version byte, then the name's
// length, the name and its count (4 bytes, low byte first).
std::vector<unsigned char> eventBlock(const std::string& name) {
    std::vector<unsigned char> block;
    block.push_back(kEventBlockVersion);
    block.push_back(static_cast<unsigned char>(name.size()));
    block.insert(block.end(), name.begin(), name.end());
    block.insert(block.end(), 4, 0);
    return block;
}

uint32_t eventCount(const std::vector<unsigned char>& block) {
    if (block.size() < 5) return 0;
    const std::size_t at = block.size() - 4;
    return static_cast<uint32_t>(block[at]) | static_cast<uint32_t>(block[at + 1]) << 8 |
           static_cast<uint32_t>(block[at + 2]) << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
}

// What the client library's thread hands over to the waiting one.
struct Delivery {
    std::mutex lock;
    std::condition_variable arrived;
    bool delivered = false;
    std::vector<unsigned char> counts;
};

class EventCallback final : public IEventCallbackImpl<EventCallback, ThrowStatusWrapper> {
public:
    explicit EventCallback(std::shared_ptr<Delivery> delivery) : delivery_(std::move(delivery)) {}
    void addRef() override { ++references_; }
    int release() override {
        if (--references_ != 0) return 1;
        delete this;
        return 0;
    }
    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        // Cancelling or releasing a registration calls back without counts.
        if (length == 0 || events == nullptr) return;
        {
            std::lock_guard guard(delivery_->lock);
            delivery_->counts.assign(events, events + length);
            delivery_->delivered = true;
        }
        delivery_->arrived.notify_all();
    }

private:
    std::shared_ptr<Delivery> delivery_;
    std::atomic<int> references_{1};
};

class FirebirdEventWaiter final : public IDbEventWaiter {
public:
    FirebirdEventWaiter(TFbOwned<IProvider> provider, TFbOwned<IAttachment> attachment)
        : provider_(std::move(provider)), attachment_(std::move(attachment)), delivery_(std::make_shared<Delivery>()),
          callback_(new EventCallback(delivery_)) {}

    ~FirebirdEventWaiter() override {
        cancelPending();
        attachment_.endOrRelease([](IAttachment* attachment) {
            TFbStatus st;
            attachment->detach(&st);
        });
        provider_.reset();
        // Released after the detach: no delivery can reach it any more.
        callback_.reset();
    }

    void arm(const std::string& eventName) override {
        if (broken_) return;
        if (eventName != name_) {
            cancelPending();
            name_ = eventName;
            block_ = eventBlock(eventName);
            wakePending_ = false;
            primed_ = false;
        }
        if (events_) {
            if (!takeDelivery()) return;  // still queued
        }
        queue();
    }

    bool wait(std::chrono::milliseconds longest) override {
        const auto deadline = std::chrono::steady_clock::now() + longest;
        if (wakePending_) {
            wakePending_ = false;
            return true;
        }
        while (events_ && !broken_) {
            {
                std::unique_lock guard(delivery_->lock);
                if (!delivery_->arrived.wait_until(guard, deadline, [&] { return delivery_->delivered; }))
                    return false;
            }
            takeDelivery();
            if (wakePending_) {
                wakePending_ = false;
                return true;
            }
            // A delivery without a new posting (the first one reports the
            // current count): listen again for the rest of the time.
            queue();
        }
        std::this_thread::sleep_until(deadline);
        return false;
    }

    bool deliversEvents() const override { return !broken_; }

private:
    // Takes a delivery that arrived; false when none has.
    bool takeDelivery() {
        std::vector<unsigned char> counts;
        {
            std::lock_guard guard(delivery_->lock);
            if (!delivery_->delivered) return false;
            delivery_->delivered = false;
            counts.swap(delivery_->counts);
        }
        events_.reset();
        if (counts.size() == block_.size()) {
            // The first delivery of a name only reports its count so far.
            if (primed_ && eventCount(counts) > eventCount(block_)) wakePending_ = true;
            primed_ = true;
            block_ = std::move(counts);
        }
        return true;
    }

    void queue() {
        TFbStatus st;
        try {
            events_.reset(
                attachment_->queEvents(&st, callback_.get(), static_cast<unsigned>(block_.size()), block_.data()));
        } catch (const FbException&) {
            // Events stop; the waiter goes on as a plain one.
            events_.reset();
            broken_ = true;
        }
    }

    void cancelPending() {
        if (!events_) return;
        events_.endOrRelease([](IEvents* events) {
            TFbStatus st;
            events->cancel(&st);
        });
        std::lock_guard guard(delivery_->lock);
        delivery_->delivered = false;
    }

    TFbOwned<IProvider> provider_;
    TFbOwned<IAttachment> attachment_;
    std::shared_ptr<Delivery> delivery_;
    TFbOwned<EventCallback> callback_;
    TFbOwned<IEvents> events_;
    std::string name_;
    std::vector<unsigned char> block_;
    bool wakePending_ = false;
    bool primed_ = false;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<IDbEventWaiter> PlainWaiter() { return std::make_unique<PlainEventWaiter>(); }

std::unique_ptr<IDbEventWaiter> OpenEventWaiter(const TSimpleDatabase& like, std::string* why) {
    if (like.dialect() != dtFirebird) {
        if (why) *why = "database events need the Firebird dialect";
        return PlainWaiter();
    }
    const std::string database =
        like.host().empty() ? like.database() : like.host() + "/" + std::to_string(like.port()) + ":" + like.database();
    TFbOwned<IProvider> provider{master()->getDispatcher()};
    TFbStatus st;
    try {
        TFbOwned<IXpbBuilder> dpb{master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0)};
        dpb->insertString(&st, isc_dpb_user_name, like.userName().c_str());
        dpb->insertString(&st, isc_dpb_password, like.password().c_str());
        if (!like.role().empty()) dpb->insertString(&st, isc_dpb_sql_role_name, like.role().c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, like.serverCharSet().empty() ? "WIN1251" : like.serverCharSet().c_str());
        dpb->insertInt(&st, isc_dpb_sql_dialect, like.sqlDialect());
        TFbOwned<IAttachment> attachment{
            provider->attachDatabase(&st, database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st))};
        return std::make_unique<FirebirdEventWaiter>(std::move(provider), std::move(attachment));
    } catch (const FbException& e) {
        if (why) *why = statusText(e);
        return PlainWaiter();
    }
}

}  // namespace plexa::data
