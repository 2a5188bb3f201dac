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
// A broadcast calls the listeners that were there when it began: listeners added during it are
// not called by it, listeners removed before their turn are skipped (unless added again by then),
// and each listener is called at its turn with its handler list as it is then.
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
// Costs: a broadcast finds its name with one hash lookup, then reads 32 bytes per listener from
// one array (and the liveness of the listener and of the handler's target); it copies nothing and
// allocates nothing. A listener whose list is a single method (non-virtual, or fixed with
// EventHandler::bind) costs one indirect call. Adding and removing are amortised constant time (a
// removed entry leaves a hole that is compacted once holes make up half of a name's entries and
// no delivery is under way; a handler list is changed in place unless a delivery is calling it).
// Removing a handler searches its listener's list from the end.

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
    using AnyFn = void (*)();  // a slot's call, stored without its payload type

    // A handler list as stored, counted so that a delivery can keep a list it is calling alive
    // while a handler replaces it (a list being called is never changed in place).
    struct ListBox {
        explicit ListBox(const std::type_info& t) noexcept : type(&t) {}
        virtual ~ListBox() = default;
        virtual std::string describe() const = 0;
        [[nodiscard]] virtual std::size_t size() const = 0;
        const std::type_info* type;  // the payload type
        int refs = 0;
    };
    template <class TEventData>
    struct TypedList final : ListBox {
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

    // A listener entry of a name lives in two parallel arrays at one position: what a broadcast
    // reads (its call: 32 bytes, two to a cache line) and the rest.
    //
    // A call is fn(self, sender, event), made while `key` and `alive` name live objects: for a
    // list of one method or free function its direct call (see EventHandler::directCall), else a
    // call of the stored list.
    struct Call {
        AnyFn fn = nullptr;
        void* self = nullptr;
        const KeyCell* alive = nullptr;  // the direct call's target; a cell that never dies otherwise
        const KeyCell* key = nullptr;    // the listener; a dead cell for a removed entry (a hole)
    };
    struct Entry {
        const std::type_info* type = nullptr;  // the list's payload type; null: a hole
        std::shared_ptr<KeyCell> key;          // keeps the key's identity unique while the entry exists
        Counted<ListBox> list;
        std::uint64_t removedAt = 0;  // of a hole: its name's count of removals, this one included
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static const KeyCell* alwaysAlive() noexcept { return globalListener().liveness().get(); }
    static const KeyCell* deadCell() noexcept {
        static const KeyCell dead;
        return &dead;
    }
    [[nodiscard]] static bool sameType(const std::type_info* a, const std::type_info& b) noexcept {
        return a == &b || (a && *a == b);
    }

    // The listeners of one name, in order of creation. A removed listener leaves a hole, so that
    // positions stay valid while broadcasts walk them. Holes are compacted once they make up half
    // of the entries and nothing uses the name (see Hold).
    struct Inner {
        std::string name;
        std::vector<Call> calls;
        std::vector<Entry> entries;
        std::unordered_map<const KeyCell*, std::uint32_t> index;  // the live entry of each key
        const std::type_info* type = nullptr;  // the payload type of the name's first list
        std::uint32_t others = 0;              // live entries of another payload type than `type`
        std::uint32_t holes = 0;
        int busy = 0;            // deliveries and removals under way
        bool listed = true;      // false once the name has lost its last listener
        bool unsettled = false;  // unlisted, or holes make up half of the entries (see settle)
        std::uint64_t removals = 0;
        [[nodiscard]] std::size_t size() const noexcept { return calls.size(); }
        [[nodiscard]] std::size_t liveCount() const noexcept { return calls.size() - holes; }
        [[nodiscard]] std::size_t find(const KeyCell* key) const noexcept {
            auto it = index.find(key);
            return it == index.end() ? kNone : it->second;
        }
        template <class TEventData>
        [[nodiscard]] bool holds(std::size_t i) const noexcept {
            return sameType(entries[i].type, typeid(TEventData));
        }
        template <class TEventData>
        [[nodiscard]] EventHandler<TEventData>& handler(std::size_t i) const noexcept {
            return static_cast<TypedList<TEventData>&>(*entries[i].list).handler;
        }
        // Takes the call of the list at `i` as it is now.
        template <class TEventData>
        void refresh(std::size_t i) noexcept {
            Call& c = calls[i];
            if (const auto direct = handler<TEventData>(i).directCall(); direct.fn) {
                c.fn = reinterpret_cast<AnyFn>(direct.fn);
                c.self = direct.self;
                c.alive = direct.alive ? direct.alive : alwaysAlive();
            } else {
                c.fn = reinterpret_cast<AnyFn>(&callList<TEventData>);
                c.self = entries[i].list.get();
                c.alive = alwaysAlive();
            }
        }
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using ListenerMap = std::unordered_map<std::string, std::unique_ptr<Inner>, NameHash, std::equal_to<>>;

    // Keeps a name's entries where they are while a delivery or a removal uses them: no
    // compaction, and a name that loses its last listener meanwhile is freed only when the last
    // hold ends. Ends even when a handler throws.
    class Hold {
    public:
        explicit Hold(Inner& inner) noexcept : inner_(inner) { ++inner.busy; }
        ~Hold() {
            if (--inner_.busy == 0 && inner_.unsettled) settle(inner_);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Inner& inner_;
    };

    // One broadcast over a name's entries: the ones there when it began (entries added later lie
    // past its end). No key is copied: an entry removed during the broadcast is a hole dated after
    // its start, so its key is looked up again at its turn.
    class Walk {
    public:
        explicit Walk(const Inner& inner) noexcept
            : inner_(inner), end_(inner.size()), start_(inner.removals) {}
        [[nodiscard]] std::size_t end() const noexcept { return end_; }
        // The live entry that position `i` stands for now: its own, the one its key was added
        // again under after a removal during this walk, or kNone (removed, or a hole already when
        // the walk began).
        [[nodiscard]] std::size_t at(std::size_t i) const noexcept {
            const Entry& e = inner_.entries[i];
            if (e.type) return i;
            if (e.removedAt <= start_) return kNone;
            return inner_.find(e.key.get());
        }

    private:
        const Inner& inner_;
        std::size_t end_;
        std::uint64_t start_;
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
    [[nodiscard]] static std::uint64_t load4(const char* p) noexcept {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    // The high and low halves of the full product, combined: one multiplication mixes 128 bits.
    [[nodiscard]] static std::uint64_t fold(std::uint64_t a, std::uint64_t b) noexcept {
        __extension__ using Wide = unsigned __int128;
        const Wide m = static_cast<Wide>(a) * b;
        return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
    }
    // Names are short: up to 16 bytes are read as two (overlapping) words and mixed by one
    // multiplication; longer names fold in 16 bytes at a time first.
    [[nodiscard]] static std::uint64_t nameHash(std::string_view s) noexcept {
        constexpr std::uint64_t k0 = 0x9E3779B97F4A7C15ull, k1 = 0xBF58476D1CE4E5B9ull, k2 = 0x94D049BB133111EBull;
        const char* p = s.data();
        const std::size_t n = s.size();
        std::uint64_t seed = k0 ^ n, a = 0, b = 0;
        if (n - 8 <= 8) {  // 8 to 16 bytes, the usual case, with one test
            a = load8(p);
            b = load8(p + n - 8);
        } else if (n > 16) {
            for (std::size_t i = 0; i + 16 < n; i += 16) seed = fold(load8(p + i) ^ k1, load8(p + i + 8) ^ seed);
            a = load8(p + n - 16);
            b = load8(p + n - 8);
        } else if (n >= 4) {
            a = load4(p);
            b = load4(p + n - 4);
        } else if (n > 0) {
            const auto byte = [p](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])); };
            a = byte(0) << 16 | byte(n >> 1) << 8 | byte(n - 1);
        }
        return fold(a ^ k1, b ^ seed ^ k2);
    }
    [[nodiscard]] static bool sameName(std::string_view a, std::string_view b) noexcept {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        const char* x = a.data();
        const char* y = b.data();
        if (n - 8 <= 8) return load8(x) == load8(y) && load8(x + n - 8) == load8(y + n - 8);
        if (n > 16) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                if (load8(x + i) != load8(y + i)) return false;
            return load8(x + n - 8) == load8(y + n - 8);
        }
        if (n >= 4) return load4(x) == load4(y) && load4(x + n - 4) == load4(y + n - 4);
        for (std::size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    [[nodiscard]] Inner* findInner(std::string_view eventName) const noexcept {
        const std::uint64_t h = nameHash(eventName);
        for (std::size_t i = h & nameMask_;; i = (i + 1) & nameMask_) {
            const NameSlot& slot = nameIndex_[i];
            if (!slot.inner) return nullptr;
            if (slot.hash == h && sameName(slot.inner->name, eventName)) return slot.inner;
        }
    }
    void rebuildNameIndex();
    Inner& innerFor(std::string_view eventName);
    // Adds an entry for `listener` holding `list`; returns its position. Its call is still to be set.
    static std::size_t append(Inner& inner, const engine::Object& listener, ListBox* list);
    // Deletes the entry at `i` (leaving a hole), then the name when it has no entries left.
    void erase(Inner& inner, std::size_t i);
    // What a hold leaves to do when it ends: free a name no longer listed, or compact its holes.
    static void settle(Inner& inner);
    static void compact(Inner& inner);
    static void logMismatch(const char* where, const ListBox& list);
    void insertName(Inner* inner);
    void eraseName(const Inner* inner);

    // The call of an entry whose list is not a single direct call: `self` is the list.
    template <class TEventData>
    static void callList(void* self, engine::Object* sender, Event<TEventData>& eventData) {
        ListBox& list = *static_cast<ListBox*>(self);
        const EventHandler<TEventData>& handler = static_cast<TypedList<TEventData>&>(list).handler;
        if (handler.callsDetached()) {
            handler.callSingle(sender, eventData);
            return;
        }
        Counted<ListBox> keep(&list);  // a handler may replace the stored list while the others wait
        handler(sender, eventData);
    }
    // Makes the call of a live entry that holds TEventData, unless its target is gone.
    template <class TEventData>
    static void call(const Call& c, engine::Object* sender, Event<TEventData>& eventData) {
        if (!c.alive->target) return;
        reinterpret_cast<typename EventHandler<TEventData>::DirectFn>(c.fn)(c.self, sender, eventData);
    }
    // A broadcast's step at position `i` when the quick case does not apply.
    template <class TEventData>
    void visit(Inner& inner, const Walk& walk, std::size_t i, engine::Object* sender, Event<TEventData>& eventData);
    template <class TEventData>
    void propagateRecursively(engine::SceneObject* sender, Inner& innerDict, engine::SceneObject* listener,
                              Event<TEventData>& eventData);

    ListenerMap _listeners;
    std::vector<NameSlot> nameIndex_;  // power-of-two size (at least 16), at most half full
    std::size_t nameMask_ = 0;
};

// ---------------------------------------------------------------------------------------------

template <class TEventData>
void Dispatcher::add(std::string_view eventName, const engine::Object& listener,
                     const EventHandler<TEventData>& handler) {
    if (handler.empty()) return;
    Inner& inner = innerFor(eventName);
    std::size_t i = inner.find(keyOf(listener));
    if (i == kNone) {
        i = append(inner, listener, new TypedList<TEventData>(handler));
        inner.template refresh<TEventData>(i);
        return;
    }
    Entry& entry = inner.entries[i];
    if (!inner.template holds<TEventData>(i)) {
        logMismatch("[Dispatcher::add<TEventData>]", *entry.list);
        return;
    }
    auto& stored = inner.template handler<TEventData>(i);
    if (entry.list->refs == 1)
        stored += handler;  // nobody is calling it: change it in place
    else
        entry.list = Counted<ListBox>(new TypedList<TEventData>(stored + handler));
    inner.template refresh<TEventData>(i);
}

template <class TEventData>
void Dispatcher::remove(std::string_view eventName, const engine::Object& listener,
                        const EventHandler<TEventData>& handler) {
    Inner* inner = findInner(eventName);
    if (!inner) return;
    Hold hold(*inner);
    const std::size_t i = inner->find(keyOf(listener));
    if (i == kNone) return;
    Entry& entry = inner->entries[i];
    if (!inner->template holds<TEventData>(i)) {
        logMismatch("[Dispatcher::remove<TEventData>]", *entry.list);
        return;
    }
    auto& stored = inner->template handler<TEventData>(i);
    if (entry.list->refs == 1) {
        stored -= handler;  // nobody is calling it: change it in place
        if (stored.empty()) {
            erase(*inner, i);
            return;
        }
    } else {
        EventHandler<TEventData> shortened = stored - handler;
        if (shortened.empty()) {
            erase(*inner, i);
            return;
        }
        if (shortened.size() != stored.size())
            entry.list = Counted<ListBox>(new TypedList<TEventData>(std::move(shortened)));
    }
    inner->template refresh<TEventData>(i);
}

template <class TEventData>
void Dispatcher::dispatch(engine::Object* sender, Event<TEventData>& eventData, bool localPropagation) {
    Inner* inner = findInner(eventData.eventName());
    if (!inner) return;
    Hold hold(*inner);  // the name may lose its last listener during the delivery
    if (localPropagation) {
        if (!sender) return;
        const std::size_t i = inner->find(keyOf(*sender));
        if (i == kNone) return;
        if (inner->template holds<TEventData>(i))
            call(inner->calls[i], sender, eventData);
        else
            logMismatch("[Dispatcher::dispatch]", *inner->entries[i].list);
        return;
    }
    const Walk walk(*inner);
    const std::size_t end = walk.end();
    // Unless every live entry holds the payload type (the usual case), each is looked at in full.
    // An entry keeps its type while it lives, so this holds for the whole walk.
    if (inner->others != 0 || !sameType(inner->type, typeid(TEventData))) {
        for (std::size_t i = 0; i < end; ++i) visit(*inner, walk, i, sender, eventData);
        return;
    }
    for (std::size_t i = 0; i < end; ++i) {
        // Read again at every step: a handler may have added entries (moving them).
        const Call& c = inner->calls[i];
        // The usual case: a live listener (call() skips a handler whose target is gone).
        if (c.key->target) [[likely]] {
            call(c, sender, eventData);
            continue;
        }
        visit(*inner, walk, i, sender, eventData);
    }
}

template <class TEventData>
void Dispatcher::visit(Inner& inner, const Walk& walk, std::size_t i, engine::Object* sender,
                       Event<TEventData>& eventData) {
    const std::size_t at = walk.at(i);
    if (at == kNone) return;  // removed before its turn
    if (!inner.entries[at].key->target) {
        erase(inner, at);  // the listener was destroyed: its handlers go with it
        return;
    }
    if (inner.template holds<TEventData>(at))
        call(inner.calls[at], sender, eventData);
    else
        logMismatch("[Dispatcher::dispatch]", *inner.entries[at].list);
}

template <class TEventData>
void Dispatcher::propagate(engine::SceneObject* sender, Event<TEventData>& eventData) {
    if (!sender) return;
    Inner* innerDict = findInner(eventData.eventName());
    if (!innerDict) return;
    Hold hold(*innerDict);
    engine::Ref<engine::SceneObject> self(sender);
    if (const std::size_t i = innerDict->find(keyOf(*sender)); i != kNone) {
        if (!innerDict->template holds<TEventData>(i)) {
            logMismatch("[Dispatcher::propagate]", *innerDict->entries[i].list);
            return;
        }
        call(innerDict->calls[i], sender, eventData);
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
        const std::size_t i = innerDict.find(keyOf(*current));
        if (i != kNone && innerDict.template holds<TEventData>(i)) {
            call(innerDict.calls[i], sender, eventData);
            if (eventData.stopPropagate()) return;
        }
        // A handler that destroyed this ancestor ends the walk: its parent link is gone.
        at.reset(at ? at->parent() : nullptr);
    }
}

}  // namespace Telvo
