#include "framework/core/Dispatcher.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

namespace Telvo {

namespace {
// The sentinel key: an engine object that no scene owns, made once and kept for the whole run.
class GlobalListenerKey final : public engine::Object {
public:
    GlobalListenerKey() { setName("_GlobalListener"); }
};
}  // namespace

Dispatcher::Dispatcher() : nameIndex_(16), nameMask_(15) {}
Dispatcher::~Dispatcher() = default;

const engine::Object& Dispatcher::globalListener() {
    static const engine::Object* sentinel =
        new GlobalListenerKey();  // never destroyed: keys outlive runtimes
    return *sentinel;
}

bool Dispatcher::hasEvent(std::string_view eventName) const { return findInner(eventName) != nullptr; }

std::size_t Dispatcher::listenerCount(std::string_view eventName) const {
    const Inner* inner = findInner(eventName);
    return inner ? inner->liveCount() : 0;
}

bool Dispatcher::hasListener(std::string_view eventName, const engine::Object& listener) const {
    Inner* inner = findInner(eventName);
    return inner && inner->find(keyOf(listener)) != nullptr;
}

std::size_t Dispatcher::handlerCount(std::string_view eventName, const engine::Object& listener) const {
    Inner* inner = findInner(eventName);
    if (!inner) return 0;
    const Slot* slot = inner->find(keyOf(listener));
    return slot ? slot->list->size() : 0;
}

Dispatcher::Inner& Dispatcher::innerFor(std::string_view eventName) {
    if (Inner* found = findInner(eventName)) return *found;
    auto owned = std::make_unique<Inner>();
    Inner* inner = owned.get();
    inner->name = std::string(eventName);
    _listeners.emplace(inner->name, std::move(owned));
    if (2 * _listeners.size() > nameIndex_.size())
        rebuildNameIndex();  // doubles the index: amortised constant per name
    else
        insertName(inner);
    return *inner;
}

void Dispatcher::insertName(Inner* inner) {
    const std::uint64_t h = nameHash(inner->name);
    std::size_t i = h & nameMask_;
    while (nameIndex_[i].inner) i = (i + 1) & nameMask_;
    nameIndex_[i] = NameSlot{h, inner};
}

void Dispatcher::eraseName(const Inner* inner) {
    std::size_t i = nameHash(inner->name) & nameMask_;
    while (nameIndex_[i].inner && nameIndex_[i].inner != inner) i = (i + 1) & nameMask_;
    if (!nameIndex_[i].inner) return;
    // Backward-shift deletion keeps every probe sequence unbroken without tombstones.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & nameMask_; nameIndex_[j].inner; j = (j + 1) & nameMask_) {
        const std::size_t home = nameIndex_[j].hash & nameMask_;
        // Move j into the hole unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!homeBetween) {
            nameIndex_[hole] = nameIndex_[j];
            hole = j;
        }
    }
    nameIndex_[hole] = NameSlot{};
}

void Dispatcher::rebuildNameIndex() {
    std::size_t size = 16;
    while (size < 2 * _listeners.size()) size *= 2;
    nameIndex_.assign(size, NameSlot{});
    nameMask_ = size - 1;
    for (auto& [name, inner] : _listeners) {
        const std::uint64_t h = nameHash(name);
        std::size_t i = h & nameMask_;
        while (nameIndex_[i].inner) i = (i + 1) & nameMask_;
        nameIndex_[i] = NameSlot{h, inner.get()};
    }
}

Dispatcher::Slot& Dispatcher::append(Inner& inner, const engine::Object& listener, ListBox* list) {
    Counted<ListBox> owned(list);
    const auto at = static_cast<std::uint32_t>(inner.slots.size());
    Slot& slot = inner.slots.emplace_back();
    slot.type = list->type;
    slot.key = listener.liveness();
    slot.list = std::move(owned);
    inner.index[slot.key.get()] = at;
    return slot;
}

void Dispatcher::erase(Inner& inner, Slot* slot) {
    if (slot) {
        inner.index.erase(slot->key.get());
        slot->type = nullptr;
        slot->removedAt = ++inner.removals;
        ++inner.holes;
        // Compacting costs the whole array: done once holes are half of it, it is amortised.
        if (2 * inner.holes >= inner.slots.size()) inner.unsettled = true;
        // Last: freeing the list may run destructors of what its callables captured.
        slot->list = Counted<ListBox>();
    }
    if (inner.liveCount() != 0 || !inner.listed) return;
    auto it = _listeners.find(inner.name);
    if (it == _listeners.end() || it->second.get() != &inner) return;
    eraseName(&inner);
    inner.listed = false;
    inner.unsettled = true;
    // A delivery or removal under way still uses the slots: the last hold frees them.
    std::unique_ptr<Inner> owned = std::move(it->second);
    _listeners.erase(it);
    if (inner.busy != 0) (void)owned.release();
}

void Dispatcher::settle(Inner& inner) {
    if (!inner.listed) {
        delete &inner;
        return;
    }
    inner.unsettled = false;
    if (2 * inner.holes >= inner.slots.size()) compact(inner);
}

void Dispatcher::compact(Inner& inner) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < inner.slots.size(); ++r) {
        if (!inner.slots[r].live()) continue;
        if (w != r) {
            inner.slots[w] = std::move(inner.slots[r]);
            inner.index[inner.slots[w].key.get()] = static_cast<std::uint32_t>(w);
        }
        ++w;
    }
    inner.slots.resize(w);
    inner.holes = 0;
}

void Dispatcher::logMismatch(const char* where, const ListBox& list) {
    engine::Log::info(fmt::format("{0} Delegate signatures is not matched with method signature! {1}", where,
                                  list.describe()));
}

ENGINE_TYPE(Dispatcher, engine::Component)

}  // namespace Telvo
