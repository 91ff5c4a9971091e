#pragma once
// The process-wide state of the library in one object. Each module keeps its
// state as a slot of a type of its own; the object creates a slot on first
// use and `Reset` destroys every slot at once (newest first), which brings
// the whole library back to the state it has when it is loaded. Modules of
// any layer own their slot types, so this object includes none of them.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plexa {

class ModuleState {
public:
    // The one object of the process.
    static ModuleState& Instance();

    // The slot of type T, default-constructed on first use.
    template <class T>
    T& Slot() {
        std::lock_guard<std::mutex> guard(lock_);
        const std::type_index key(typeid(T));
        if (auto found = index_.find(key); found != index_.end())
            return *static_cast<T*>(slots_[found->second]->get());
        auto holder = std::make_unique<Holder<T>>();
        T& value = holder->value;
        index_.emplace(key, slots_.size());
        slots_.push_back(std::move(holder));
        return value;
    }

    // Destroys every slot, newest first, then runs the load steps again:
    // the library is as it is just after loading.
    void Reset();

    // Runs a step that a module does when the library is loaded (registering
    // its process-wide variables, say) now and again after every Reset.
    void AddLoadStep(void (*step)());

    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

private:
    ModuleState() = default;
    ~ModuleState();

    struct Base {
        virtual ~Base() = default;
        virtual void* get() noexcept = 0;
    };
    template <class T>
    struct Holder final : Base {
        T value{};
        void* get() noexcept override { return &value; }
    };
    std::mutex lock_;
    std::unordered_map<std::type_index, std::size_t> index_;
    std::vector<std::unique_ptr<Base>> slots_;
    std::vector<void (*)()> loadSteps_;
};

// The slot of type T of the process's module state.
template <class T>
T& ModuleSlot() {
    return ModuleState::Instance().Slot<T>();
}

}  // namespace plexa
