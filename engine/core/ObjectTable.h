#pragma once
// The identity table of one runtime: maps instance identifiers to live objects.
//
// Run-time identifiers are generational handles: the negative of (generation << kSlotBits | slot),
// so an identifier whose object is gone never names a later object that reuses its slot. Freed
// slots are reused oldest first, and a slot whose generations are used up is never reused.
// Authored identifiers (positive, from scene files) are looked up by value.
//
// Internal to the core: objects register themselves; use Object::findById to look objects up.

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace engine {

class Object;
using InstanceId = std::int32_t;

class ObjectTable {
public:
    ObjectTable() = default;
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    static constexpr int kSlotBits = 22;  // about 4 million objects alive at once
    static constexpr std::uint32_t kMaxGeneration = (1u << (31 - kSlotBits)) - 1;

    // A fresh run-time identifier for `obj`.
    [[nodiscard]] InstanceId add(Object* obj);
    // Forgets `id` if it names `obj`.
    void remove(InstanceId id, const Object* obj) noexcept;
    // The live object named by `id`, or nullptr.
    [[nodiscard]] Object* find(InstanceId id) const noexcept;
    // Gives `obj` the authored identifier `id` (> 0) unless another live object holds it; the
    // object's previous identifier is released.
    bool claim(InstanceId id, InstanceId previous, Object* obj);
    [[nodiscard]] std::size_t liveCount() const noexcept { return live_; }

    // The table that objects made while no runtime exists register in (it lives for the process).
    static ObjectTable& detached();
    // Objects still registered forget this table (their runtime is going away first).
    void releaseAll() noexcept;

private:
    struct Slot {
        Object* obj = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::deque<std::uint32_t> free_;  // oldest freed first
    std::unordered_map<InstanceId, Object*> authored_;
    std::size_t live_ = 0;
};

}  // namespace engine
