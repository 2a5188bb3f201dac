#pragma once
// Ref<T>: a weak reference to an engine object. It reads as empty once its target is destroyed,
// so a field that points at another object can never dangle.

#include "engine/core/Object.h"

#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref(T& target) { reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : cell_(other.cell()), raw_(other.get()) {}

    void reset(T* target = nullptr) {
        if (target && !static_cast<const Object*>(target)->isDestroyed()) {
            cell_ = static_cast<const Object*>(target)->liveness();
            raw_ = target;
        } else {
            cell_.reset();
            raw_ = nullptr;
        }
    }

    // The target, or nullptr when empty or destroyed.
    [[nodiscard]] T* get() const noexcept { return cell_ && cell_->target ? raw_ : nullptr; }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    operator T*() const noexcept { return get(); }

    // Identity of what was assigned, even after destruction (for comparisons of keys).
    [[nodiscard]] const void* address() const noexcept { return cell_ ? raw_ : nullptr; }
    [[nodiscard]] const std::shared_ptr<detail::Liveness>& cell() const noexcept { return cell_; }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

private:
    std::shared_ptr<detail::Liveness> cell_;
    T* raw_ = nullptr;
};

}  // namespace engine
