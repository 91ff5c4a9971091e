/*
 * Hands out named database objects and memory datasets, counting the takers of each name. A get
 * call looks for the name among the objects in use, then takes a released one that was kept, and
 * only then makes a new one. A release drops one use and, at the last, keeps the object for later
 * or destroys it. Each get therefore needs one release under the same name, which the scoped
 * takers at the end do by themselves. With automatic closing on, releasing a query, table or
 * procedure also closes the connection once nothing is busy.
 */
#include "data/SimpleManager.h"

#include <cctype>

#include "platform/Cp1251.h"
#include "platform/Guid.h"

namespace plexa::data {

template <typename T>
T& TSimplePool<T>::add(std::unique_ptr<T> item, const std::string& name) {
    item->setPoolName(cp1251::upper(name));
    item->setOwner(this);
    item->addUse();
    items_.push_back(std::move(item));
    return *items_.back();
}

// The object kept last is taken first. Its owner was set by add() when it entered this pool, so
// only the name may need changing before the new taker is counted.
template <typename T>
T* TSimplePool<T>::reuse(const std::string& name) {
    if (kept_.empty()) return nullptr;
    std::unique_ptr<T> item = std::move(kept_.back());
    kept_.pop_back();
    if (!cp1251::equalIgnoringCase1251(item->poolName(), name)) item->setPoolName(cp1251::upper(name));
    item->addUse();
    items_.push_back(std::move(item));
    return items_.back().get();
}

template <typename T>
void TSimplePool<T>::releaseUse(TPooledObject* object) {
    if (!object->dropUse()) return;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        // Compared as the TPooledObject base, because that part can lie at another address than
        // the whole object: TSimpleMemData has TDataSet as its first base.
        if (static_cast<TPooledObject*>(it->get()) == object) {
            // Moved out before the erase, which then removes only an empty pointer and leaves the
            // object alive to be renewed.
            std::unique_ptr<T> item = std::move(*it);
            items_.erase(it);
            // Destroyed here when it cannot be renewed or enough are kept.
            if (kept_.size() < kMostKept && item->renewForReuse()) kept_.push_back(std::move(item));
            return;
        }
    }
}

TSimpleManager::TSimpleManager(TDialect dialect) : database_(std::make_unique<TSimpleDatabase>(dialect)) {}
TSimpleManager::TSimpleManager(const std::string& dialectName) : TSimpleManager(DialectFromName(dialectName)) {}

// Queries, tables and procedures hold a plain pointer to the database object, so they must be gone
// before it is.
TSimpleManager::~TSimpleManager() {
    memData_.clear();
    queries_.clear();
    tables_.clear();
    procs_.clear();
    database_.reset();
}

// The maker runs only when no kept object is available. Taking "a" and then "A" counts one
// creation, as the second shares the first; after both releases, taking "b" counts a second one
// even if it gets the kept object.
template <typename T, typename Make>
T& TSimpleManager::getFrom(TSimplePool<T>& pool, const std::string& name, Make make, bool counts) {
    if (T* found = pool.find(name)) {
        found->addUse();
        return *found;
    }
    T* object = pool.reuse(name);
    if (!object) object = &pool.add(make(), name);
    if (counts) ++created_;
    return *object;
}

TSimpleQuery& TSimpleManager::getQuery(const std::string& name) {
    return getFrom(queries_, name, [&] { return std::make_unique<TSimpleQuery>(database_.get()); }, true);
}

TSimpleTable& TSimpleManager::getTable(const std::string& tableName) {
    std::lock_guard guard(lock_);
    return getFrom(tables_, tableName, [&] { return std::make_unique<TSimpleTable>(database_.get(), tableName); },
                   true);
}

TSimpleProc& TSimpleManager::getProc(const std::string& procName) {
    std::lock_guard guard(lock_);
    return getFrom(procs_, procName, [&] { return std::make_unique<TSimpleProc>(database_.get(), procName); }, true);
}

TSimpleMemData& TSimpleManager::getMemData(const std::string& name) {
    std::lock_guard guard(lock_);
    return getFrom(memData_, name, [] { return std::make_unique<TSimpleMemData>(); }, false);
}

std::string TSimpleManager::uniqueName(const std::function<bool(const std::string&)>& taken) {
    for (;;) {
        // "A" and the first 16 hexadecimal digits of a new identifier.
        const std::string guid = NewGuidText();
        std::string name = "A";
        // With a brace at position 0, positions 1 to 19 hold 8, 4 and 4 digits and three dashes;
        // the dashes are skipped and 16 digits remain.
        for (std::size_t i = 1; i < 20 && i < guid.size(); ++i)
            if (std::isalnum(static_cast<unsigned char>(guid[i]))) name += guid[i];
        if (!taken(name)) return name;
    }
}

TSimpleQuery& TSimpleManager::newQuery() {
    std::lock_guard guard(lock_);
    return getQuery(uniqueName([this](const std::string& n) { return hasQuery(n); }));
}

// The pool name is generated and differs from the table name, so the object goes to add()
// directly. It must be released by its pool name; the table name would find another object or
// none.
TSimpleTable& TSimpleManager::newTable(const std::string& tableName) {
    std::lock_guard guard(lock_);
    const std::string name = uniqueName([this](const std::string& n) { return hasTable(n); });
    tables_.add(std::make_unique<TSimpleTable>(database_.get(), tableName), name);
    ++created_;
    return *tables_.find(name);
}

TSimpleProc& TSimpleManager::newProc(const std::string& procName) {
    std::lock_guard guard(lock_);
    const std::string name = uniqueName([this](const std::string& n) { return hasProc(n); });
    procs_.add(std::make_unique<TSimpleProc>(database_.get(), procName), name);
    ++created_;
    return *procs_.find(name);
}

// The lock is held from the choice of the name until it is taken, so no other new dataset can get
// it in between. getMemData() locks again, which needs the mutex to be recursive.
TSimpleMemData& TSimpleManager::newMemData() {
    std::lock_guard guard(lock_);
    return getMemData(uniqueName([this](const std::string& n) { return hasMemData(n); }));
}

// Both checks come before the copy, so a refused call leaves the target as it was. An unknown name
// arrives here as a null source.
void TSimpleManager::copyFrom(const TDataSet* source, const std::string& name, TSimpleMemData* target) {
    if (!target) throw ESimpleManager(std::string("Невалидна дестинация за "_w) + name);
    if (!source || !source->active()) throw ESimpleManager(std::string("Невалидна източник за "_w) + name);
    target->copyRowsFrom(*source);
}

void TSimpleManager::copyMemData(const std::string& name, TSimpleMemData* target) {
    copyFrom(findMemData(name), name, target);
}
// The lookup adds no use, so there is nothing to release afterwards.
void TSimpleManager::copyQueryResult(const std::string& name, TSimpleMemData* target) {
    TSimpleQuery* q = findQuery(name);
    copyFrom(q ? &q->result() : nullptr, name, target);
}
void TSimpleManager::copyTableResult(const std::string& name, TSimpleMemData* target) {
    TSimpleTable* t = findTable(name);
    copyFrom(t ? &t->result() : nullptr, name, target);
}
void TSimpleManager::copyProcResult(const std::string& name, TSimpleMemData* target) {
    TSimpleProc* p = findProc(name);
    copyFrom(p ? &p->result() : nullptr, name, target);
}

// Runs after a release even when the name was unknown or others still hold the object;
// closeWhenIdle() decides whether anything is closed.
void TSimpleManager::afterRelease() {
    if (autoClose_) closeWhenIdle(false);
}

void TSimpleManager::releaseQuery(const std::string& name) {
    std::lock_guard guard(lock_);
    if (TSimpleQuery* q = findQuery(name)) queries_.releaseUse(q);
    afterRelease();
}

void TSimpleManager::releaseTable(const std::string& name) {
    std::lock_guard guard(lock_);
    if (TSimpleTable* t = findTable(name)) tables_.releaseUse(t);
    afterRelease();
}

void TSimpleManager::releaseProc(const std::string& name) {
    std::lock_guard guard(lock_);
    if (TSimpleProc* p = findProc(name)) procs_.releaseUse(p);
    afterRelease();
}

// Memory datasets do not work over the connection, so their release gives no reason to close it.
void TSimpleManager::releaseMemData(const std::string& name) {
    std::lock_guard guard(lock_);
    if (TSimpleMemData* m = findMemData(name)) memData_.releaseUse(m);
}

bool TSimpleManager::closeWhenIdle(bool force) {
    // Only objects in use count as busy, not the kept ones. The depth is asked as well because,
    // after a connection lost inside a transaction, it still counts the starts whose commit or
    // roll back is to come.
    if (!force && (!procs_.empty() || !tables_.empty() || !queries_.empty() || database_->inTransaction() ||
                   database_->transactionDepth() > 0))
        return false;
    database_->close();
    return true;
}

// If the taking throws, the destructor does not run, so no use is dropped that was never added.
template <>
TPooled<TSimpleQuery>::TPooled(TSimpleManager& m, const std::string& name)
    : manager_(m), name_(name), object_(&m.getQuery(name)) {}
template <>
TPooled<TSimpleQuery>::~TPooled() { manager_.releaseQuery(name_); }
template <>
TPooled<TSimpleTable>::TPooled(TSimpleManager& m, const std::string& name)
    : manager_(m), name_(name), object_(&m.getTable(name)) {}
template <>
TPooled<TSimpleTable>::~TPooled() { manager_.releaseTable(name_); }
template <>
TPooled<TSimpleProc>::TPooled(TSimpleManager& m, const std::string& name)
    : manager_(m), name_(name), object_(&m.getProc(name)) {}
template <>
TPooled<TSimpleProc>::~TPooled() { manager_.releaseProc(name_); }

}  // namespace plexa::data
