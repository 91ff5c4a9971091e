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
        // The slot of T found last, by which object and before which Reset:
        // most look-ups are answered by it, without hashing the type's name.
        struct TLast {
            const ModuleState* owner = nullptr;
            std::size_t generation = 0;
            T* value = nullptr;
        };
        static TLast last;
        std::lock_guard<std::mutex> guard(lock_);
        if (last.owner == this && last.generation == generation_) return *last.value;
        const std::type_index key(typeid(T));
        T* value = nullptr;
        if (auto found = index_.find(key); found != index_.end()) {
            value = static_cast<T*>(slots_[found->second]->get());
        } else {
            auto holder = std::make_unique<Holder<T>>();
            value = &holder->value;
            index_.emplace(key, slots_.size());
            slots_.push_back(std::move(holder));
        }
        last = {this, generation_, value};
        return *value;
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
    std::size_t generation_ = 0;  // counts the Resets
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
