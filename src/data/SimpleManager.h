#pragma once
// TSimpleManager: owns the library's database object and keeps named pools
// of queries, tables, procedures and memory datasets. Code takes an object
// by name, uses it and releases it by the same name; nested work asking for
// the same name shares the object, which lives until its last taker
// releases it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/SimpleMemData.h"
#include "data/SimpleProc.h"
#include "data/SimpleQuery.h"
#include "data/SimpleTable.h"
#include "platform/Cp1251.h"

namespace plexa::data {

PLEXA_DECLARE_EXCEPTION(ESimpleManager, Exception);

template <typename T>
class TSimplePool final : public TPoolOwner {
public:
    T* find(const std::string& name) const {
        // Names are kept upper-cased by the Windows-1251 table and found by it.
        for (const auto& item : items_)
            if (cp1251::equalIgnoringCase1251(item->poolName(), name)) return item.get();
        return nullptr;
    }
    // Adds a new object under the name, with its first use.
    T& add(std::unique_ptr<T> item, const std::string& name);
    // Takes a kept object under the name, with its first use; null when none is kept.
    T* reuse(const std::string& name);
    void releaseUse(TPooledObject* object) override;
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // Destroys the objects from the last to the first.
    void clear() {
        while (!items_.empty()) items_.pop_back();
        kept_.clear();
    }

    // How many released objects a pool keeps for the next takers at most.
    static constexpr std::size_t kMostKept = 8;

private:
    std::vector<std::unique_ptr<T>> items_;
    // Released objects, renewed, that are in no one's hands and that no
    // name finds; the next taking of a name not in the pool reuses one
    // rather than making a new object.
    std::vector<std::unique_ptr<T>> kept_;
};

class TSimpleManager {
public:
    explicit TSimpleManager(TDialect dialect);
    explicit TSimpleManager(const std::string& dialectName);
    ~TSimpleManager();
    TSimpleManager(const TSimpleManager&) = delete;
    TSimpleManager& operator=(const TSimpleManager&) = delete;

    TSimpleDatabase& database() { return *database_; }

    TSimpleTable* findTable(const std::string& name) const { return tables_.find(name); }
    TSimpleProc* findProc(const std::string& name) const { return procs_.find(name); }
    TSimpleQuery* findQuery(const std::string& name) const { return queries_.find(name); }
    TSimpleMemData* findMemData(const std::string& name) const { return memData_.find(name); }
    bool autoClose() const { return autoClose_; }
    void setAutoClose(bool on) { autoClose_ = on; }

    TSimpleQuery& getQuery(const std::string& name);
    TSimpleTable& getTable(const std::string& tableName);
    TSimpleProc& getProc(const std::string& procName);
    TSimpleMemData& getMemData(const std::string& name);
    bool hasQuery(const std::string& name) const { return findQuery(name) != nullptr; }
    bool hasTable(const std::string& name) const { return findTable(name) != nullptr; }
    bool hasProc(const std::string& name) const { return findProc(name) != nullptr; }
    bool hasMemData(const std::string& name) const { return findMemData(name) != nullptr; }
    TSimpleQuery& newQuery();
    TSimpleTable& newTable(const std::string& tableName);
    TSimpleProc& newProc(const std::string& procName);
    TSimpleMemData& newMemData();

    void copyMemData(const std::string& name, TSimpleMemData* target);
    void copyQueryResult(const std::string& name, TSimpleMemData* target);
    void copyTableResult(const std::string& name, TSimpleMemData* target);
    void copyProcResult(const std::string& name, TSimpleMemData* target);

    void releaseQuery(const std::string& name);
    void releaseTable(const std::string& name);
    void releaseProc(const std::string& name);
    void releaseMemData(const std::string& name);

    // Closes the connection when nothing holds it (or always, when forced).
    bool closeWhenIdle(bool force);

    // How many times a name got an object of its own: a new one, or a kept
    // one renewed to the state of a new one.
    int createdCount() const { return created_; }

private:
    template <typename T, typename Make>
    T& getFrom(TSimplePool<T>& pool, const std::string& name, Make make, bool counts);
    std::string uniqueName(const std::function<bool(const std::string&)>& taken);
    void afterRelease();
    static void copyFrom(const TDataSet* source, const std::string& name, TSimpleMemData* target);

    std::recursive_mutex lock_;
    std::unique_ptr<TSimpleDatabase> database_;
    TSimplePool<TSimpleProc> procs_;
    TSimplePool<TSimpleTable> tables_;
    TSimplePool<TSimpleQuery> queries_;
    TSimplePool<TSimpleMemData> memData_;
    bool autoClose_ = false;
    int created_ = 0;
};

// Takes a pooled object by name and releases it by the same name when the
// scope ends, also on failure.
template <typename T>
class TPooled {
public:
    TPooled(TSimpleManager& manager, const std::string& name);
    ~TPooled();
    TPooled(const TPooled&) = delete;
    TPooled& operator=(const TPooled&) = delete;
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

private:
    TSimpleManager& manager_;
    std::string name_;
    T* object_;
};

using TPooledQuery = TPooled<TSimpleQuery>;
using TPooledTable = TPooled<TSimpleTable>;
using TPooledProc = TPooled<TSimpleProc>;

}  // namespace plexa::data
