/*
 * Gives objects their identifiers and carries out destruction in two stages. The constructor
 * registers the object with the current runtime's table, or with the detached one when there is no
 * runtime, and table_ remembers which, so removal goes to the same place. markDestroyed empties
 * the liveness cell and frees the identifier while the memory remains; the destructor then finds
 * no table left to update. The destroy functions hand the work to the runtime.
 */
#include "engine/core/Object.h"

#include "engine/core/ObjectTable.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeNames.h"

#include <fmt/format.h>

#include <typeinfo>

namespace engine {

// --- identity table ---

ObjectTable::~ObjectTable() { releaseAll(); }

ObjectTable& ObjectTable::detached() {
    static ObjectTable* t = new ObjectTable();  // never destroyed: such objects may outlive statics
    return *t;
}

InstanceId ObjectTable::add(Object* obj) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.front();
        free_.pop_front();
    } else {
        // slot + 1 has to fit in the low 22 bits, which limits the table to 4,194,303 slots.
        if (slots_.size() >= (1u << kSlotBits) - 1)
            throw std::length_error("[Object::Object] too many live objects");
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.obj = obj;
    ++live_;
    // Storing slot + 1 keeps the handle above zero, so 0 can mean no object. The first object gets
    // handle 1 and identifier -1; the next user of that slot has generation 1, handle 4,194,304 +
    // 1 and identifier -4,194,305.
    const std::uint32_t handle = (s.generation << kSlotBits) | (slot + 1);
    return -static_cast<InstanceId>(handle);
}

void ObjectTable::remove(InstanceId id, const Object* obj) noexcept {
    if (id > 0) {
        auto it = authored_.find(id);
        if (it != authored_.end() && it->second == obj) {
            authored_.erase(it);
            --live_;
        }
        return;
    }
    // Negating in 64 bits avoids overflow for the smallest 32-bit value.
    const std::uint32_t handle = static_cast<std::uint32_t>(-static_cast<std::int64_t>(id));
    const std::uint32_t slot = (handle & ((1u << kSlotBits) - 1)) - 1;
    // An identifier of 0 wraps to slot 0xffffffff and is turned away here.
    if (slot >= slots_.size()) return;
    Slot& s = slots_[slot];
    if (s.obj != obj || s.generation != (handle >> kSlotBits)) return;
    s.obj = nullptr;
    --live_;
    // kMaxGeneration is 511, so a slot serves at most 512 objects. One generation more would reach
    // bit 31 of the handle, and the identifier would no longer be negative as a run-time one must
    // be.
    if (s.generation < kMaxGeneration) {
        ++s.generation;
        free_.push_back(slot);
    }
}

Object* ObjectTable::find(InstanceId id) const noexcept {
    if (id > 0) {
        auto it = authored_.find(id);
        return it == authored_.end() ? nullptr : it->second;
    }
    if (id == 0) return nullptr;
    const std::uint32_t handle = static_cast<std::uint32_t>(-static_cast<std::int64_t>(id));
    const std::uint32_t slotPlusOne = handle & ((1u << kSlotBits) - 1);
    if (slotPlusOne == 0 || slotPlusOne > slots_.size()) return nullptr;
    const Slot& s = slots_[slotPlusOne - 1];
    // A stale identifier fails the generation test. A used-up slot keeps its last generation, but
    // its obj is null, so the answer is still nullptr.
    return s.generation == (handle >> kSlotBits) ? s.obj : nullptr;
}

bool ObjectTable::claim(InstanceId id, InstanceId previous, Object* obj) {
    if (id <= 0) return false;
    auto it = authored_.find(id);
    if (it != authored_.end()) {
        if (it->second == obj) return true;
        if (!it->second->isDestroyed()) return false;
        it->second->table_ = nullptr;  // a destroyed holder whose memory is not yet released
        --live_;
        authored_.erase(it);
    }
    // The previous identifier is given up only after every refusal has been ruled out, so a failed
    // claim leaves obj registered as it was.
    remove(previous, obj);
    authored_.emplace(id, obj);
    ++live_;
    return true;
}

// Objects may outlive the table. Clearing their table_ keeps their destructors from calling into a
// table that is gone.
void ObjectTable::releaseAll() noexcept {
    for (Slot& s : slots_)
        if (s.obj) {
            s.obj->table_ = nullptr;
            s.obj = nullptr;
        }
    for (auto& [id, obj] : authored_) obj->table_ = nullptr;
    authored_.clear();
    free_.clear();
    slots_.clear();
    live_ = 0;
}

// --- objects ---

Object::Object() : liveness_(std::make_shared<detail::Liveness>()) {
    liveness_->target = this;
    Runtime* rt = Runtime::currentOrNull();
    table_ = rt ? &rt->objects() : &ObjectTable::detached();
    id_ = table_->add(this);
}

Object::~Object() {
    if (table_) table_->remove(id_, this);
    liveness_->target = nullptr;
}

std::string_view Object::typeName() const { return TypeNames::of(typeid(*this)); }

Object* Object::findById(InstanceId id) {
    Runtime* rt = Runtime::currentOrNull();
    Object* o = (rt ? rt->objects() : ObjectTable::detached()).find(id);
    return o && !o->isDestroyed() ? o : nullptr;
}

bool Object::assignStableId(InstanceId id) {
    if (id == id_) return true;
    if (id <= 0 || !table_ || isDestroyed()) return false;
    if (!table_->claim(id, id_, this)) return false;
    id_ = id;
    return true;
}

std::string Object::toString() const { return fmt::format("{0} ({1})", name_, typeName()); }

void Object::markDestroyed() {
    if (isDestroyed()) return;
    // Runs while the liveness cell is still set, so within this hook isDestroyed() is false and
    // each Ref to the object still resolves.
    onObjectDestroyed();
    liveness_->target = nullptr;
    // The identifier is free from now on; the memory is released later.
    if (table_) table_->remove(id_, this);
    table_ = nullptr;
}

void destroy(Object* obj, float delaySeconds) {
    if (!obj || obj->isDestroyed()) return;
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->destroyLater(*obj, delaySeconds);
    } else {
        Log::error("[engine::destroy] no runtime is running");
    }
}

void destroyImmediate(Object* obj) {
    if (!obj || obj->isDestroyed()) return;
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->destroyNow(*obj);
    } else {
        Log::error("[engine::destroyImmediate] no runtime is running");
    }
}

}  // namespace engine
