#pragma once
// A UI event that listeners subscribe to (a button's click, a slider's value): listeners added in
// code, and authored persistent calls, which are what a content file saves. On invoke the
// persistent calls run first, then the code listeners in the order they were added. A listener
// removed while the event runs is not called after its removal; one added while it runs is called
// from the next invoke on.

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/PersistentCall.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns a token for removeListener (never 0).
    int addListener(Listener fn) {
        const int token = nextToken_++;
        listeners_.push_back({token, std::make_shared<Listener>(std::move(fn))});
        return token;
    }
    // False when no listener has this token.
    bool removeListener(int token) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->token == token) {
                listeners_.erase(it);
                return true;
            }
        }
        return false;
    }
    // Removes the code listeners; persistent calls stay.
    void removeAllListeners() { listeners_.clear(); }
    [[nodiscard]] int listenerCount() const noexcept { return static_cast<int>(listeners_.size()); }

    std::vector<PersistentCall> persistentCalls;

    void invoke(Args... args) {
        const Value dynamic = toValue(args...);
        const std::vector<PersistentCall> calls = persistentCalls;
        for (const PersistentCall& c : calls) c.invoke(dynamic);
        const std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot) {
            if (!isListening(e.token)) continue;
            (*e.fn)(args...);
        }
    }

private:
    struct Entry {
        int token;
        std::shared_ptr<Listener> fn;
    };

    [[nodiscard]] bool isListening(int token) const {
        for (const Entry& e : listeners_)
            if (e.token == token) return true;
        return false;
    }

    // The event's value as persistent calls receive it: the first argument when it is a plain value.
    static Value toValue() { return Value(); }
    template <class A, class... Rest>
    static Value toValue(const A& a, const Rest&...) {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, bool> || std::is_arithmetic_v<D> || std::is_same_v<D, std::string>)
            return Value(a);
        else
            return Value();
    }

    std::vector<Entry> listeners_;
    int nextToken_ = 1;
};

// Content files hold an event's persistent calls as an array.
template <class... Args>
struct FieldCodec<UIEvent<Args...>> {
    static Value write(const UIEvent<Args...>& e, WriteContext& ctx) {
        return FieldCodec<std::vector<PersistentCall>>::write(e.persistentCalls, ctx);
    }
    static void read(UIEvent<Args...>& e, const Value& v, ReadContext& ctx) {
        FieldCodec<std::vector<PersistentCall>>::read(e.persistentCalls, v, ctx);
    }
};

}  // namespace engine
