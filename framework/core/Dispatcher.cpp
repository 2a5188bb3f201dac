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

Dispatcher::Dispatcher() = default;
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
    const Entry* entry = inner->find(keyOf(listener));
    return entry ? entry->list->size() : 0;
}

Dispatcher::Inner& Dispatcher::innerFor(std::string_view eventName) {
    if (Inner* found = findInner(eventName)) return *found;
    auto* inner = new Inner();
    inner->name = std::string(eventName);
    _listeners.emplace(inner->name, Counted<Inner>(inner));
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
    if (nameIndex_.empty()) return;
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

void Dispatcher::dropDead(std::string_view eventName, Inner& inner, const KeyAt& at) {
    Counted<Inner> keep(&inner);
    if (Entry* e = entryAt(inner, at)) erase(eventName, inner, e);
}

void Dispatcher::rebuildNameIndex() {
    std::size_t size = 0;
    if (!_listeners.empty()) {
        size = 16;
        while (size < 2 * _listeners.size()) size *= 2;
    }
    nameIndex_.assign(size, NameSlot{});
    nameMask_ = size ? size - 1 : 0;
    for (auto& [name, inner] : _listeners) {
        const std::uint64_t h = nameHash(name);
        std::size_t i = h & nameMask_;
        while (nameIndex_[i].inner) i = (i + 1) & nameMask_;
        nameIndex_[i] = NameSlot{h, inner.get()};
    }
}

void Dispatcher::append(Inner& inner, const engine::Object& listener, ListBox* list) {
    Counted<ListBox> owned(list);
    const auto slot = static_cast<std::uint32_t>(inner.entries.size());
    inner.entries.push_back(Entry{listener.liveness(), std::move(owned)});
    inner.index[keyOf(listener)] = slot;
    ++inner.version;
}

void Dispatcher::erase(std::string_view eventName, Inner& inner, Entry* entry) {
    if (entry) {
        inner.index.erase(entry->key.get());
        entry->list = Counted<ListBox>();
        ++inner.holes;
        ++inner.version;
        // Compacting costs the whole list: done once holes are half of it, it is amortised.
        if (inner.walking == 0 && 2 * inner.holes >= inner.entries.size()) compact(inner);
    }
    if (inner.liveCount() != 0) return;
    // A delivery may still hold a list that the name no longer maps to; only drop this one.
    auto it = _listeners.find(eventName);
    if (it != _listeners.end() && it->second.get() == &inner) {
        eraseName(&inner);
        _listeners.erase(it);
    }
}

void Dispatcher::compact(Inner& inner) {
    if (inner.holes == 0) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < inner.entries.size(); ++r) {
        if (!inner.entries[r].list) continue;
        if (w != r) inner.entries[w] = std::move(inner.entries[r]);
        inner.index[inner.entries[w].key.get()] = static_cast<std::uint32_t>(w);
        ++w;
    }
    inner.entries.resize(w);
    inner.holes = 0;
    ++inner.version;
}

void Dispatcher::logMismatch(const char* where, const ListBox& list) {
    engine::Log::info(fmt::format("{0} Delegate signatures is not matched with method signature! {1}", where,
                                  list.describe()));
}

ENGINE_TYPE(Dispatcher, engine::Component)

}  // namespace Telvo
