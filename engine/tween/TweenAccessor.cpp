#include "engine/tween/TweenAccessor.h"

#include "engine/core/SlotPool.h"

#include <cstddef>

namespace engine {

namespace {

constexpr std::size_t kSmall = 32, kLarge = 64;

// The pool of a size, or nullptr for sizes the heap serves.
SlotPool* poolFor(std::size_t size) {
    if (!kSlotPoolsOn || size > kLarge) return nullptr;
    // Never destroyed: accessors may be freed by statics that go after this file's.
    static SlotPool* small = new SlotPool(kSmall, alignof(std::max_align_t), 512);
    static SlotPool* large = new SlotPool(kLarge, alignof(std::max_align_t), 512);
    return size <= kSmall ? small : large;
}

}  // namespace

void* TweenAccessor::operator new(std::size_t size) {
    SlotPool* pool = poolFor(size);
    return pool ? pool->take() : ::operator new(size);
}

void TweenAccessor::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (SlotPool* pool = poolFor(size))
        pool->give(p);
    else
        ::operator delete(p, size);
}

}  // namespace engine
