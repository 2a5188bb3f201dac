/*
 * Stores and retires the listener entries that the add, remove, dispatch and propagate templates
 * work on. _listeners owns the entries of each name, while nameIndex_ holds plain pointers to the
 * same objects for lookup, so both must change together. A new listener goes through innerFor and
 * append, then needs a refresh to set its call. Removal goes through erase, which leaves a hole;
 * settle compacts or frees when the last Hold ends.
 */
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

// The mask is the size less one, and findInner stops a failed search only at an empty slot, so
// free slots must exist before the first lookup.
Dispatcher::Dispatcher() : nameIndex_(16), nameMask_(15) {}
Dispatcher::~Dispatcher() = default;

const engine::Object& Dispatcher::globalListener() {
    static const engine::Object* sentinel =
        new GlobalListenerKey();  // never destroyed: keys outlive runtimes
    return *sentinel;
}

bool Dispatcher::hasEvent(std::string_view eventName) const { return findInner(eventName) != nullptr; }

// A destroyed listener still counts until a broadcast reaches its entry and erases it.
std::size_t Dispatcher::listenerCount(std::string_view eventName) const {
    const Inner* inner = findInner(eventName);
    return inner ? inner->liveCount() : 0;
}

bool Dispatcher::hasListener(std::string_view eventName, const engine::Object& listener) const {
    Inner* inner = findInner(eventName);
    return inner && inner->find(keyOf(listener)) != kNone;
}

std::size_t Dispatcher::handlerCount(std::string_view eventName, const engine::Object& listener) const {
    Inner* inner = findInner(eventName);
    if (!inner) return 0;
    const std::size_t i = inner->find(keyOf(listener));
    return i == kNone ? 0 : inner->entries[i].list->size();
}

Dispatcher::Inner& Dispatcher::innerFor(std::string_view eventName) {
    if (Inner* found = findInner(eventName)) return *found;
    auto owned = std::make_unique<Inner>();
    Inner* inner = owned.get();
    inner->name = std::string(eventName);
    _listeners.emplace(inner->name, std::move(owned));
    // The new name is already in the map here, so a rebuild inserts it too and insertName must not
    // run as well. The ninth name gives 18 > 16, and the index grows to 32 slots.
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
        // With the hole at 3 and j at 5, a name whose home is 4 stays, as its probe never crosses
        // slot 3; one whose home is 2 moves to 3, or its lookup would stop at the hole.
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

std::size_t Dispatcher::append(Inner& inner, const engine::Object& listener, ListBox* list) {
    // Takes ownership first, so that the list is freed if growing an array throws.
    Counted<ListBox> owned(list);
    // Holes count in the size, so a new entry lies past the end of every broadcast under way.
    const auto at = static_cast<std::uint32_t>(inner.size());
    if (at == 0)
        inner.type = list->type;
    else if (!sameType(inner.type, *list->type))
        ++inner.others;
    Entry& entry = inner.entries.emplace_back();
    entry.type = list->type;
    entry.key = listener.liveness();
    entry.list = std::move(owned);
    inner.calls.emplace_back().key = entry.key.get();
    inner.index[entry.key.get()] = at;
    return at;
}

void Dispatcher::erase(Inner& inner, std::size_t i) {
    Entry& entry = inner.entries[i];
    // The entry itself keeps its key, so a broadcast can find the listener again if it was added
    // back before its turn.
    inner.index.erase(entry.key.get());
    if (!sameType(inner.type, *entry.type)) --inner.others;
    entry.type = nullptr;
    // A broadcast that began at count 5 takes a hole dated 6 as removed during its walk, and one
    // dated 5 as gone before it.
    entry.removedAt = ++inner.removals;
    inner.calls[i] = Call{nullptr, nullptr, nullptr, deadCell()};
    ++inner.holes;
    // Compacting costs the whole array: done once holes are half of it, it is amortised.
    if (2 * inner.holes >= inner.size()) inner.unsettled = true;
    {
        // Freeing the list may run destructors of what its callables captured: nothing of the
        // entry is used afterwards (its array may move meanwhile).
        const Counted<ListBox> list = std::move(entry.list);
    }
    // Tested after the list is freed, because a destructor run there may have added a listener to
    // this name.
    if (inner.liveCount() != 0 || !inner.listed) return;
    auto it = _listeners.find(inner.name);
    if (it == _listeners.end() || it->second.get() != &inner) return;
    eraseName(&inner);
    inner.listed = false;
    inner.unsettled = true;
    // A delivery or removal under way still uses the entries: the last hold frees them.
    std::unique_ptr<Inner> owned = std::move(it->second);
    _listeners.erase(it);
    if (inner.busy != 0) (void)owned.release();
}

void Dispatcher::settle(Inner& inner) {
    if (!inner.listed) {
        delete &inner;
        return;
    }
    // Holes are counted again because listeners may have been added since the flag was set: 2
    // holes in 4 entries call for compaction, 2 in 6 do not.
    inner.unsettled = false;
    if (2 * inner.holes >= inner.size()) compact(inner);
}

// Slides live entries down in order: from A, hole, B, entry B moves from position 2 to 1 and its
// index follows. Positions change, so no delivery may be walking the entries.
void Dispatcher::compact(Inner& inner) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < inner.size(); ++r) {
        if (!inner.entries[r].type) continue;
        if (w != r) {
            inner.entries[w] = std::move(inner.entries[r]);
            // The list is on the heap, so the call's pointer to it stays valid when the entry
            // moves.
            inner.calls[w] = inner.calls[r];
            inner.index[inner.entries[w].key.get()] = static_cast<std::uint32_t>(w);
        }
        ++w;
    }
    inner.entries.resize(w);
    inner.calls.resize(w);
    inner.holes = 0;
}

void Dispatcher::logMismatch(const char* where, const ListBox& list) {
    engine::Log::info(fmt::format("{0} Delegate signatures is not matched with method signature! {1}", where,
                                  list.describe()));
}

ENGINE_TYPE(Dispatcher, engine::Component)

}  // namespace Telvo
