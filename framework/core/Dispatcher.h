#pragma once
// The event dispatcher: a persistent singleton through which components talk without holding
// references to each other. Handlers are registered per event name under a listener key (an
// engine object compared by identity; components use their scene object, so all components of
// one object share one entry per name) or under the global listener. Three ways of delivery:
//
//   dispatch(sender, e)        broadcast to every listener of e's name, in order of registration;
//   dispatch(sender, e, true)  local: only the listener keyed by the sender itself;
//   propagate(object, e)       the object's own listener, then its parents', one level at a time,
//                              until a handler sets e.stopPropagate or the root is passed.
//
// Re-entrancy: handlers may add and remove listeners and send further events, also the same one.
// A broadcast works on its own copy of the listener keys taken when it begins: listeners added
// during it are not called by it, listeners removed before their turn are skipped, and each
// listener is looked up again at its turn and called with its handler list as it is then.
// An exception thrown by a handler is not caught: it ends the current delivery and leaves the
// listener maps as the handlers left them.
//
// Every handler list holds one payload type; using a name and listener with another payload type
// is a mismatch that is written to the log at information level and skips that listener.
//
// Components remove their handlers when they are disabled (see TelvoExtensions). A listener that
// is destroyed without doing so is no longer called (its entry is dropped when a delivery meets
// it), and neither is a handler bound to a destroyed component.
//
// Costs: adding and removing are amortised constant time (a removed entry leaves a hole that is
// compacted once holes make up half of a name's entries; a handler list is changed in place unless
// a delivery is calling it). Removing a handler searches its listener's list from the end.

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "framework/core/Event.h"
#include "framework/core/EventHandler.h"
#include "framework/core/SingletonDontDestroy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Telvo {

class Dispatcher : public SingletonDontDestroy<Dispatcher> {
public:
    Dispatcher();
    ~Dispatcher() override;

    // The key of handlers registered without a listener; one object for the whole run.
    [[nodiscard]] static const engine::Object& globalListener();

    template <class TEventData>
    void add(std::string_view eventName, const EventHandler<TEventData>& handler) {
        add(eventName, globalListener(), handler);
    }
    // Appends `handler` to the list of `listener` under `eventName` (a duplicate is appended
    // again). An empty handler adds nothing.
    template <class TEventData>
    void add(std::string_view eventName, const engine::Object& listener,
             const EventHandler<TEventData>& handler);

    template <class TEventData>
    void remove(std::string_view eventName, const EventHandler<TEventData>& handler) {
        remove(eventName, globalListener(), handler);
    }
    // Removes the last occurrence of `handler` from the list of `listener`; an entry whose list
    // becomes empty is deleted, and so is a name without entries.
    template <class TEventData>
    void remove(std::string_view eventName, const engine::Object& listener,
                const EventHandler<TEventData>& handler);

    template <class TEventData>
    void dispatch(engine::Object* sender, Event<TEventData>& eventData, bool localPropagation = false);
    template <class TEventData>
    void dispatch(engine::Object& sender, Event<TEventData>& eventData, bool localPropagation = false) {
        dispatch(&sender, eventData, localPropagation);
    }

    template <class TEventData>
    void propagate(engine::SceneObject* sender, Event<TEventData>& eventData);
    template <class TEventData>
    void propagate(engine::SceneObject& sender, Event<TEventData>& eventData) {
        propagate(&sender, eventData);
    }

    // Inspection (tests, tools).
    [[nodiscard]] bool hasEvent(std::string_view eventName) const;
    [[nodiscard]] std::size_t eventCount() const noexcept { return _listeners.size(); }
    // Listener entries of a name.
    [[nodiscard]] std::size_t listenerCount(std::string_view eventName) const;
    [[nodiscard]] bool hasListener(std::string_view eventName, const engine::Object& listener) const;
    // Members of the handler list of `listener` under `eventName` (0 when there is none).
    [[nodiscard]] std::size_t handlerCount(std::string_view eventName, const engine::Object& listener) const;

private:
    using KeyCell = engine::detail::Liveness;

    // A handler list as stored: immutable once stored (a change stores a new list), counted so
    // that a delivery can keep the list it is calling alive while handlers replace it.
    struct ListBox {
        explicit ListBox(const std::type_info& t) noexcept : type(&t) {}
        virtual ~ListBox() = default;
        virtual std::string describe() const = 0;
        [[nodiscard]] virtual std::size_t size() const = 0;
        template <class T>
        [[nodiscard]] bool holds() const noexcept {
            return type == &typeid(T) || *type == typeid(T);
        }
        const std::type_info* type;  // the payload type
        int refs = 0;
    };
    // Aligned so that what a call reads (type, count, size, the first member's call data) shares
    // one cache line.
    template <class TEventData>
    struct alignas(64) TypedList final : ListBox {
        explicit TypedList(EventHandler<TEventData> h) : ListBox(typeid(TEventData)), handler(std::move(h)) {}
        std::string describe() const override { return EventHandler<TEventData>::typeDescription(); }
        std::size_t size() const override { return handler.size(); }
        EventHandler<TEventData> handler;
    };

    // Single-threaded counted pointer (no atomics: everything runs on the main thread).
    template <class T>
    class Counted {
    public:
        Counted() = default;
        explicit Counted(T* p) noexcept : p_(p) {
            if (p_) ++p_->refs;
        }
        Counted(const Counted& o) noexcept : Counted(o.p_) {}
        Counted(Counted&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
        Counted& operator=(Counted o) noexcept {
            std::swap(p_, o.p_);
            return *this;
        }
        ~Counted() {
            if (p_ && --p_->refs == 0) delete p_;
        }
        T* get() const noexcept { return p_; }
        T* operator->() const noexcept { return p_; }
        T& operator*() const noexcept { return *p_; }
        explicit operator bool() const noexcept { return p_ != nullptr; }

    private:
        T* p_ = nullptr;
    };

    struct Entry {
        std::shared_ptr<KeyCell> key;  // keeps the key's identity unique while the entry exists
        Counted<ListBox> list;         // empty: removed (a hole until the entries are compacted)
    };
    // The listeners of one name, in order of creation. Entries removed while a broadcast walks
    // them stay as holes, so the walk's positions stay valid; they are compacted afterwards.
    struct Inner {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<const KeyCell*, std::uint32_t> index;
        std::uint32_t holes = 0;
        std::uint32_t version = 0;  // changes with every entry or list that is added, replaced or removed
        int walking = 0;
        int refs = 0;
        [[nodiscard]] std::size_t liveCount() const noexcept { return entries.size() - holes; }
        [[nodiscard]] Entry* find(const KeyCell* key) noexcept {
            auto it = index.find(key);
            return it == index.end() ? nullptr : &entries[it->second];
        }
    };
    // A broadcast's copy of one key: the key, where its entry was, and the list it held then.
    struct KeyAt {
        const KeyCell* key;
        ListBox* list;
        std::uint32_t slot;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using ListenerMap = std::unordered_map<std::string, Counted<Inner>, NameHash, std::equal_to<>>;

    // Ends a broadcast even when a handler throws: drops the broadcast's copy of the keys.
    class WalkScope {
    public:
        WalkScope(Dispatcher& d, Inner& inner)
            : d_(d), inner_(inner), begin_(d.scratchTop_), version_(inner.version) {
            end_ = begin_ + inner.liveCount();
            // The buffer only grows (while warming up); afterwards a walk writes into it as it is.
            if (d.scratch_.size() < end_) d.scratch_.resize(std::max(end_, 2 * d.scratch_.size()));
            KeyAt* out = d.scratch_.data() + begin_;
            const Entry* entries = inner.entries.data();
            for (std::size_t i = 0, n = inner.entries.size(); i < n; ++i)
                if (entries[i].list)
                    *out++ =
                        KeyAt{entries[i].key.get(), entries[i].list.get(), static_cast<std::uint32_t>(i)};
            d.scratchTop_ = end_;
            ++inner.walking;
        }
        ~WalkScope() {
            d_.scratchTop_ = begin_;
            if (--inner_.walking == 0 && inner_.holes != 0) compact(inner_);
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        [[nodiscard]] std::size_t begin() const noexcept { return begin_; }
        [[nodiscard]] std::size_t end() const noexcept { return end_; }
        // Whether the listener of position `i` still exists (its handlers die with it).
        [[nodiscard]] bool keyAlive(std::size_t i) const noexcept { return d_.scratch_[i].key->target != nullptr; }
        // The list of the key at position `i`, looked up again now; nullptr when the key is gone.
        // While nothing of the name has changed since the copy was taken, the copy is the answer.
        [[nodiscard]] ListBox* listAt(std::size_t i) const noexcept {
            const KeyAt& at = d_.scratch_[i];
            if (inner_.version == version_) return at.list;
            Entry* e = entryAt(inner_, at);
            return e ? e->list.get() : nullptr;
        }

    private:
        Dispatcher& d_;
        Inner& inner_;
        std::size_t begin_;
        std::size_t end_;
        std::uint32_t version_;
    };

    static const KeyCell* keyOf(const engine::Object& o) noexcept { return o.liveness().get(); }
    // Names are looked up on every delivery: an open-addressed index of (hash, list) in front of
    // the map that owns the lists, with a hash and a comparison that stay inline for short names.
    struct NameSlot {
        std::uint64_t hash = 0;
        Inner* inner = nullptr;
    };
    [[nodiscard]] static std::uint64_t load8(const char* p) noexcept {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    [[nodiscard]] static std::uint64_t nameHash(std::string_view s) noexcept {
        const char* p = s.data();
        const std::size_t n = s.size();
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        auto mix = [&h](std::uint64_t w) {
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        };
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8) mix(load8(p + i));
            if (i < n) mix(load8(p + n - 8));  // the last bytes, overlapping the chunk before
        } else {
            std::uint64_t w = 0;
            for (std::size_t i = 0; i < n; ++i)
                w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
            mix(w);
        }
        return h ^ (h >> 29);
    }
    [[nodiscard]] static bool sameName(std::string_view a, std::string_view b) noexcept {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        if (n < 8) return a == b;
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (load8(a.data() + i) != load8(b.data() + i)) return false;
        return load8(a.data() + n - 8) == load8(b.data() + n - 8);
    }
    [[nodiscard]] Inner* findInner(std::string_view eventName) const noexcept {
        if (nameIndex_.empty()) return nullptr;
        const std::uint64_t h = nameHash(eventName);
        for (std::size_t i = h & nameMask_;; i = (i + 1) & nameMask_) {
            const NameSlot& slot = nameIndex_[i];
            if (!slot.inner) return nullptr;
            if (slot.hash == h && sameName(slot.inner->name, eventName)) return slot.inner;
        }
    }
    void rebuildNameIndex();
    Inner& innerFor(std::string_view eventName);
    static void append(Inner& inner, const engine::Object& listener, ListBox* list);
    // Deletes `entry` when given (leaving a hole), then the name when it has no entries left.
    void erase(std::string_view eventName, Inner& inner, Entry* entry);
    static void compact(Inner& inner);
    // The live entry of the broadcast position `at`, looked up again now; nullptr when gone.
    static Entry* entryAt(Inner& inner, const KeyAt& at) noexcept {
        if (at.slot < inner.entries.size()) {
            Entry& e = inner.entries[at.slot];
            if (e.key.get() == at.key && e.list) return &e;
        }
        return inner.find(at.key);
    }
    static void logMismatch(const char* where, const ListBox& list);
    // Drops the entry of a destroyed listener met by a delivery.
    void dropDead(std::string_view eventName, Inner& inner, const KeyAt& at);
    void insertName(Inner* inner);
    void eraseName(const Inner* inner);

    template <class TEventData>
    static void call(ListBox& list, engine::Object* sender, Event<TEventData>& eventData) {
        const EventHandler<TEventData>& handler = static_cast<TypedList<TEventData>&>(list).handler;
        if (handler.callsDetached()) {
            handler.callSingle(sender, eventData);
            return;
        }
        Counted<ListBox> keep(&list);  // a handler may replace the stored list while the others wait
        handler(sender, eventData);
    }
    template <class TEventData>
    void propagateRecursively(engine::SceneObject* sender, Inner& innerDict, engine::SceneObject* listener,
                              Event<TEventData>& eventData);

    ListenerMap _listeners;
    std::vector<NameSlot> nameIndex_;  // power-of-two size, at most half full; empty with no names
    std::size_t nameMask_ = 0;
    std::vector<KeyAt> scratch_;  // the key copies of the broadcasts under way, innermost last
    std::size_t scratchTop_ = 0;  // end of the copies in use
};

// ---------------------------------------------------------------------------------------------

template <class TEventData>
void Dispatcher::add(std::string_view eventName, const engine::Object& listener,
                     const EventHandler<TEventData>& handler) {
    if (handler.empty()) return;
    Inner& inner = innerFor(eventName);
    Entry* entry = inner.find(keyOf(listener));
    if (!entry) {
        append(inner, listener, new TypedList<TEventData>(handler));
        return;
    }
    if (!entry->list->template holds<TEventData>()) {
        logMismatch("[Dispatcher::add<TEventData>]", *entry->list);
        return;
    }
    auto& stored = static_cast<TypedList<TEventData>&>(*entry->list).handler;
    if (entry->list->refs == 1)
        stored += handler;  // nobody is calling it: change it in place
    else
        entry->list = Counted<ListBox>(new TypedList<TEventData>(stored + handler));
    ++inner.version;
}

template <class TEventData>
void Dispatcher::remove(std::string_view eventName, const engine::Object& listener,
                        const EventHandler<TEventData>& handler) {
    Inner* inner = findInner(eventName);
    if (!inner) return;
    Counted<Inner> keep(inner);
    if (Entry* entry = inner->find(keyOf(listener))) {
        if (!entry->list->template holds<TEventData>()) {
            logMismatch("[Dispatcher::remove<TEventData>]", *entry->list);
        } else {
            auto& stored = static_cast<TypedList<TEventData>&>(*entry->list).handler;
            const std::size_t before = stored.size();
            if (entry->list->refs == 1) {
                stored -= handler;  // nobody is calling it: change it in place
                if (stored.empty()) {
                    erase(eventName, *inner, entry);
                    return;
                }
                if (stored.size() != before) ++inner->version;
            } else {
                EventHandler<TEventData> shortened = stored - handler;
                if (shortened.empty()) {
                    erase(eventName, *inner, entry);
                    return;
                }
                if (shortened.size() != before) {
                    entry->list = Counted<ListBox>(new TypedList<TEventData>(std::move(shortened)));
                    ++inner->version;
                }
            }
        }
    }
    erase(eventName, *inner, nullptr);
}

template <class TEventData>
void Dispatcher::dispatch(engine::Object* sender, Event<TEventData>& eventData, bool localPropagation) {
    Inner* found = findInner(eventData.eventName());
    if (!found) return;
    Counted<Inner> inner(found);  // the name may lose its last listener during the delivery
    if (localPropagation) {
        if (!sender) return;
        if (Entry* entry = inner->find(keyOf(*sender))) {
            if (entry->list->template holds<TEventData>())
                call(*entry->list, sender, eventData);
            else
                logMismatch("[Dispatcher::dispatch]", *entry->list);
        }
        return;
    }
    WalkScope walk(*this, *inner);
    for (std::size_t i = walk.begin(), end = walk.end(); i < end; ++i) {
        if (!walk.keyAlive(i)) {
            dropDead(eventData.eventName(), *inner, scratch_[i]);
            continue;
        }
        ListBox* list = walk.listAt(i);
        if (!list) continue;  // removed by an earlier handler of this delivery
        if (list->template holds<TEventData>())
            call(*list, sender, eventData);
        else
            logMismatch("[Dispatcher::dispatch]", *list);
    }
}

template <class TEventData>
void Dispatcher::propagate(engine::SceneObject* sender, Event<TEventData>& eventData) {
    if (!sender) return;
    Inner* found = findInner(eventData.eventName());
    if (!found) return;
    Counted<Inner> innerDict(found);
    engine::Ref<engine::SceneObject> self(sender);
    if (Entry* entry = innerDict->find(keyOf(*sender))) {
        if (!entry->list->template holds<TEventData>()) {
            logMismatch("[Dispatcher::propagate]", *entry->list);
            return;
        }
        call(*entry->list, sender, eventData);
        engine::SceneObject* parent = self ? self->parent() : nullptr;
        if (parent && !eventData.stopPropagate()) propagateRecursively(sender, *innerDict, parent, eventData);
        return;
    }
    if (engine::SceneObject* parent = sender->parent())
        propagateRecursively(sender, *innerDict, parent, eventData);
}

template <class TEventData>
void Dispatcher::propagateRecursively(engine::SceneObject* sender, Inner& innerDict,
                                      engine::SceneObject* listener, Event<TEventData>& eventData) {
    engine::Ref<engine::SceneObject> at(listener);
    while (engine::SceneObject* current = at.get()) {
        Entry* entry = innerDict.find(keyOf(*current));
        if (entry && entry->list->template holds<TEventData>()) {
            call(*entry->list, sender, eventData);
            if (eventData.stopPropagate()) return;
        }
        // A handler that destroyed this ancestor ends the walk: its parent link is gone.
        at.reset(at ? at->parent() : nullptr);
    }
}

}  // namespace Telvo
