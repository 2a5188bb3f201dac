#pragma once
// A multicast handler list for events with payload TEventData: members are called in the order
// in which they were combined, and the same member may occur several times (it is then called
// that many times). A member binds either a method to a target object or a free callable with an
// explicit identity:
//
//   EventHandler<int> h(this, &CoinUpdate::onUpdateCoin);                  // method on a target
//   auto fixed = EventHandler<int>::bind<&CoinUpdate::onUpdateCoin>(this); // the same, fixed at compile time
//   EventHandler<int> f(&onCoin);                                          // free function
//   EventHandler<int> g(&someKey, [](engine::Object*, Event<int>&) {...});  // callable with an identity
//
// Two members are equal when they bind the same method to the same target (whichever of the two
// method forms built them), or carry the same function or identity, so a handler built afresh for
// removal matches the one built for registration. Removing takes the last occurrence; removing
// what is not there changes nothing.
//
// A method bound to an engine object, or a callable whose identity is one, is no longer called
// once the object's destruction has taken effect: its memory may already be gone.

#include "engine/core/Object.h"
#include "framework/core/Event.h"
#include "framework/core/EventTypeName.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Telvo {

template <class TEventData>
class EventHandler {
public:
    using EventType = Event<TEventData>;
    using Signature = void(engine::Object* sender, EventType& eventData);
    using FreeFunction = void (*)(engine::Object* sender, EventType& eventData);
    // A handler called without the handler object: fn(self, sender, eventData) (see directCall).
    using DirectFn = void (*)(void* self, engine::Object* sender, EventType& eventData);

    // The empty list.
    EventHandler() = default;

    // `method` of `target`. For an engine object the member is skipped once the object is destroyed.
    // `target` may be of a class derived from the method's class.
    template <class Obj, class C>
    requires std::is_base_of_v<C, Obj> EventHandler(Obj* target,
                                                    void (C::*method)(engine::Object*, EventType&)) {
        members_.assign(Member::method(static_cast<C*>(target), method));
    }
    template <class Obj, class C>
    requires std::is_base_of_v<C, Obj> EventHandler(Obj* target,
                                                    void (C::*method)(engine::Object*, EventType&) const) {
        members_.assign(Member::method(static_cast<C*>(target), method));
    }
    // A free function; its address is its identity.
    EventHandler(FreeFunction fn) { members_.assign(Member::free(fn)); }
    // Any callable; `identity` (a non-null address) decides equality.
    EventHandler(const void* identity, std::function<Signature> fn) {
        members_.assign(Member::callable(identity, std::move(fn), nullptr));
    }
    // A callable whose identity is an engine object: like a bound method, it is no longer called
    // once that object is destroyed (what it captures may be gone with it).
    EventHandler(const engine::Object* identity, std::function<Signature> fn) {
        members_.assign(Member::callable(identity, std::move(fn), identity));
    }

    // `Method` of `target`, with the method fixed at compile time: the method is known where it
    // is called (it may be inlined there), virtual or not. Equal to the handler built from
    // (target, Method).
    template <auto Method, class Obj>
    [[nodiscard]] static EventHandler bind(Obj* target) {
        using M = decltype(Method);
        using C = typename MethodClass<M>::type;
        static_assert(std::is_base_of_v<C, Obj>, "bind: the target must be of the method's class");
        EventHandler h;
        Member m = Member::template bound<C>(static_cast<C*>(target), Method);
        m.setDirect(&callFixed<C, Method>, static_cast<C*>(target));
        h.members_.assign(std::move(m));
        return h;
    }

    // Calls every member in order. An exception of a member ends the call and propagates.
    void operator()(engine::Object* sender, EventType& eventData) const {
        const Member* m = members_.begin();
        for (const Member* end = m + members_.size(); m != end; ++m) m->call(sender, eventData);
    }

    // True when a call reads nothing of this handler once its member has begun to run (a single
    // bound method or free function), so the handler may be replaced or freed by that member.
    [[nodiscard]] bool callsDetached() const noexcept { return members_.detached(); }
    // Calls the one member of a handler of size 1.
    void callSingle(engine::Object* sender, EventType& eventData) const {
        members_.first().call(sender, eventData);
    }

    // A handler of one member that reads nothing of the handler while it runs (a method or a free
    // function) as one plain call, for a caller that keeps it apart from the handler:
    // fn(self, sender, eventData), skipped while `alive` names a destroyed object. Valid while this
    // handler or a copy of it lives. For other handlers `fn` is null: call the handler itself.
    struct DirectCall {
        DirectFn fn = nullptr;
        void* self = nullptr;
        const engine::detail::Liveness* alive = nullptr;
    };
    [[nodiscard]] DirectCall directCall() const noexcept {
        return members_.size() == 1 ? members_.first().directCall() : DirectCall{};
    }

    [[nodiscard]] bool empty() const noexcept { return members_.size() == 0; }
    [[nodiscard]] std::size_t size() const noexcept { return members_.size(); }

    // Appends the members of `other` (combining); amortised constant time per member.
    EventHandler& operator+=(const EventHandler& other) {
        if (&other == this) {
            const EventHandler copy = other;
            return *this += copy;
        }
        members_.append(other.members_.begin(), other.members_.end());
        return *this;
    }
    // Removes the last occurrence of `other`'s member sequence; nothing when it does not occur.
    // The search starts at the end, so removing what was added last is constant time.
    EventHandler& operator-=(const EventHandler& other) {
        const std::size_t n = other.members_.size();
        if (n == 0 || n > members_.size()) return *this;
        for (std::size_t start = members_.size() - n + 1; start-- > 0;) {
            if (std::equal(other.members_.begin(), other.members_.end(), members_.begin() + start)) {
                members_.erase(start, n);
                break;
            }
        }
        return *this;
    }
    friend EventHandler operator+(EventHandler a, const EventHandler& b) { return a += b; }
    friend EventHandler operator-(EventHandler a, const EventHandler& b) { return a -= b; }

    // Equal when both hold equal members in the same order.
    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return std::equal(a.members_.begin(), a.members_.end(), b.members_.begin(), b.members_.end());
    }

    // The type description, as messages about a list show it.
    [[nodiscard]] static std::string typeDescription() {
        return "Telvo.EventHandler<" + eventTypeName<TEventData>() + ">";
    }

private:
    template <class M>
    struct MethodClass;
    template <class C>
    struct MethodClass<void (C::*)(engine::Object*, EventType&)> {
        using type = C;
    };
    template <class C>
    struct MethodClass<void (C::*)(engine::Object*, EventType&) const> {
        using type = C;
    };

    using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;
    class Member;
    using Thunk = void (*)(const Member&, engine::Object*, EventType&);

    // One member: what a call reads first, then what only ownership and comparison need. A call
    // is either direct (a plain function given `self_`: one indirect call) or goes through a
    // thunk given the member.
    class Member {
    public:
        // The identity of `method` of `target`; the caller chooses how it is called.
        template <class C, class M>
        static Member bound(C* target, M method) {
            static_assert(sizeof(M) <= sizeof(MethodBytes), "unexpected size of a member function pointer");
            Member m;
            m.target_ = const_cast<void*>(static_cast<const void*>(target));
            m.kind_ = &typeid(M);
            std::memcpy(m.method_.data(), &method, sizeof(M));
            if constexpr (std::is_base_of_v<engine::Object, C>) {
                if (target) {
                    m.owned_ = static_cast<const engine::Object*>(target)->liveness();
                    m.alive_ = m.owned_.get();
                }
            }
            return m;
        }
        // A method given as a member pointer: called directly when the pointer names a function
        // that does not depend on the object (see resolveMethod), through a thunk otherwise.
        template <class C, class M>
        static Member method(C* target, M method) {
            Member m = bound<C>(target, method);
            m.thunk_ = &callMethod<C, M>;
            if (const auto [fn, self] = resolveMethod(target, method); fn) m.setDirect(fn, self);
            return m;
        }
        static Member free(FreeFunction fn) {
            Member m;
            m.target_ = reinterpret_cast<void*>(fn);
            m.kind_ = &typeid(FreeFunction);
            m.setDirect(&callFree, m.target_);
            return m;
        }
        static Member callable(const void* identity, std::function<Signature> fn, const engine::Object* owner) {
            Member m;
            m.thunk_ = &callCallable;
            m.target_ = const_cast<void*>(identity);
            if (owner) {
                m.owned_ = owner->liveness();
                m.alive_ = m.owned_.get();
            }
            m.kind_ = &typeid(std::function<Signature>);
            m.callable_ = std::make_shared<const std::function<Signature>>(std::move(fn));
            return m;
        }

        template <class C>
        void setDirect(DirectFn fn, C* self) noexcept {
            direct_ = fn;
            self_ = const_cast<void*>(static_cast<const void*>(self));
        }

        [[nodiscard]] bool isCallable() const noexcept { return callable_ != nullptr; }
        [[nodiscard]] void* target() const noexcept { return target_; }
        [[nodiscard]] const MethodBytes& method() const noexcept { return method_; }
        [[nodiscard]] const std::function<Signature>& callable() const noexcept { return *callable_; }
        [[nodiscard]] DirectCall directCall() const noexcept {
            return direct_ ? DirectCall{direct_, self_, alive_} : DirectCall{};
        }

        // Reads the member's data before the call and nothing after it.
        void call(engine::Object* sender, EventType& e) const {
            if (alive_ && !alive_->target) return;  // the target object is gone
            if (direct_)
                direct_(self_, sender, e);
            else
                thunk_(*this, sender, e);
        }

        friend bool operator==(const Member& a, const Member& b) {
            return a.target_ == b.target_ && (a.kind_ == b.kind_ || *a.kind_ == *b.kind_) &&
                   a.method_ == b.method_;
        }

    private:
        DirectFn direct_ = nullptr;
        void* self_ = nullptr;
        const engine::detail::Liveness* alive_ = nullptr;  // the target's cell, for engine objects
        Thunk thunk_ = nullptr;
        void* target_ = nullptr;
        MethodBytes method_{};
        std::shared_ptr<engine::detail::Liveness> owned_;  // keeps alive_ valid
        const std::type_info* kind_ = nullptr;
        std::shared_ptr<const std::function<Signature>> callable_;
    };

    // The function a member pointer names and the object it is to be given, when both are known
    // without calling: a non-virtual method, whose code takes the adjusted object as its first
    // argument like a plain function. Read from the member pointer's layout in the Itanium C++
    // ABI (a function address or a vtable offset, and an adjustment of the object); virtual
    // methods, null pointers and other ABIs get no direct form and are called through the thunk.
    template <class C, class M>
    static std::pair<DirectFn, void*> resolveMethod([[maybe_unused]] C* target,
                                                    [[maybe_unused]] M method) noexcept {
#if defined(__GXX_ABI_VERSION) && (defined(__x86_64__) || defined(__aarch64__))
        struct Layout {
            std::uintptr_t ptr;
            std::ptrdiff_t adj;
        };
        static_assert(sizeof(M) == sizeof(Layout), "unexpected size of a member function pointer");
        Layout l;
        std::memcpy(&l, &method, sizeof l);
#if defined(__aarch64__)
        const bool isVirtual = (l.adj & 1) != 0;  // the ARM variant keeps the flag in the adjustment
        const std::ptrdiff_t adj = l.adj >> 1;
#else
        const bool isVirtual = (l.ptr & 1) != 0;
        const std::ptrdiff_t adj = l.adj;
#endif
        if (!target || l.ptr == 0 || isVirtual) return {nullptr, nullptr};
        char* object = static_cast<char*>(const_cast<void*>(static_cast<const void*>(target)));
        return {reinterpret_cast<DirectFn>(l.ptr), object + adj};
#else
        return {nullptr, nullptr};
#endif
    }

    template <class C, class M>
    static void callMethod(const Member& m, engine::Object* sender, EventType& e) {
        M method;
        std::memcpy(&method, m.method().data(), sizeof(M));
        (static_cast<C*>(m.target())->*method)(sender, e);
    }
    template <class C, auto Method>
    static void callFixed(void* self, engine::Object* sender, EventType& e) {
        (static_cast<C*>(self)->*Method)(sender, e);
    }
    static void callFree(void* self, engine::Object* sender, EventType& e) {
        reinterpret_cast<FreeFunction>(self)(sender, e);
    }
    static void callCallable(const Member& m, engine::Object* sender, EventType& e) {
        if (const auto& fn = m.callable()) fn(sender, e);
    }

    // The members; a single one (the usual case) is kept inline, saving an indirection per call.
    class Members {
    public:
        [[nodiscard]] const Member* begin() const noexcept { return size_ <= 1 ? &one_ : many_.data(); }
        [[nodiscard]] const Member& first() const noexcept { return one_; }
        [[nodiscard]] const Member* end() const noexcept { return begin() + size_; }
        [[nodiscard]] std::size_t size() const noexcept { return size_; }
        [[nodiscard]] bool detached() const noexcept { return detached_; }
        void assign(Member m) {
            one_ = std::move(m);
            many_.clear();
            size_ = 1;
            detached_ = !one_.isCallable();
        }
        void assign(std::vector<Member> all) {
            size_ = static_cast<std::uint32_t>(all.size());
            if (size_ == 1) {
                assign(std::move(all.front()));
                return;
            }
            one_ = Member();
            many_ = std::move(all);
            detached_ = false;
        }
        [[nodiscard]] std::vector<Member> toVector() const { return std::vector<Member>(begin(), end()); }
        void append(const Member* first, const Member* last) {
            const auto n = static_cast<std::size_t>(last - first);
            if (n == 0) return;
            if (size_ == 0 && n == 1) {
                assign(*first);
                return;
            }
            if (size_ == 1) {
                many_.clear();
                many_.push_back(std::move(one_));
                one_ = Member();
            }
            many_.insert(many_.end(), first, last);
            size_ = static_cast<std::uint32_t>(many_.size());
            detached_ = false;
        }
        void erase(std::size_t at, std::size_t n) {
            if (size_ <= 1) {
                one_ = Member();
                size_ = 0;
                detached_ = false;
                return;
            }
            many_.erase(many_.begin() + static_cast<std::ptrdiff_t>(at),
                        many_.begin() + static_cast<std::ptrdiff_t>(at + n));
            size_ = static_cast<std::uint32_t>(many_.size());
            if (size_ == 1) {
                Member last = std::move(many_.front());
                assign(std::move(last));
            } else if (size_ == 0) {
                detached_ = false;
            }
        }

    private:
        // Header first: read together with the inline member's call data.
        std::uint32_t size_ = 0;
        bool detached_ = false;
        Member one_;
        std::vector<Member> many_;
    };

    Members members_;
};

}  // namespace Telvo
