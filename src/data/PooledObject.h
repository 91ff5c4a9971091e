#pragma once
// Objects that the data manager keeps in named pools: queries, tables,
// procedures and memory datasets.
#include <string>

namespace plexa::data {

class TPooledObject;

// A pool list that owns its objects. Each taking of an object by its name
// counts as a use; releasing drops one, and the last release removes the
// object from the pool, which destroys it.
class TPoolOwner {
public:
    virtual ~TPoolOwner() = default;
    virtual void releaseUse(TPooledObject* object) = 0;
};

class TPooledObject {
public:
    TPooledObject() = default;
    TPooledObject(const TPooledObject&) = delete;
    TPooledObject& operator=(const TPooledObject&) = delete;
    virtual ~TPooledObject() = default;
    const std::string& poolName() const { return poolName_; }
    TPoolOwner* owner() const { return owner_; }
    void setPoolName(std::string name) { poolName_ = std::move(name); }
    void setOwner(TPoolOwner* owner) { owner_ = owner; }
    // How many takers hold the object now.
    int uses() const { return uses_; }
    void addUse() { ++uses_; }
    // Drops one use; true when it was the last.
    bool dropUse() { return --uses_ <= 0; }
    // After its last release: brings the object back to the state it has
    // when it is made and answers true when a pool may keep it for its next
    // taker (of any name); false when it must be destroyed.
    virtual bool renewForReuse() { return false; }

private:
    std::string poolName_;
    TPoolOwner* owner_ = nullptr;
    int uses_ = 0;
};

// Releases one use of a pooled object (the last destroys it); an object
// outside any pool is destroyed directly. Releasing nothing does nothing.
inline void Release(TPooledObject* object) {
    if (!object) return;
    if (TPoolOwner* owner = object->owner()) owner->releaseUse(object);
    else delete object;
}

}  // namespace plexa::data

namespace plexa::data {

// An object made for one call (not taken from a pool by name) and released
// when the scope ends, also on failure.
template <typename T>
class TTemporary {
public:
    explicit TTemporary(T& object) : object_(&object) {}
    ~TTemporary() { Release(object_); }
    TTemporary(const TTemporary&) = delete;
    TTemporary& operator=(const TTemporary&) = delete;
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

private:
    T* object_;
};

}  // namespace plexa::data
