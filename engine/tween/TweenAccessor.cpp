#include "engine/tween/TweenAccessor.h"

#include <mutex>
#include <new>
#include <vector>

namespace engine {

namespace {

// Fixed-size slots handed out in address order from slabs that are never returned (a freed slot
// is reused first). Sanitizer builds use the heap, so that a use after free is still caught there.
class SlotPool {
public:
    explicit SlotPool(std::size_t slot) : slot_(slot) {}
    void* take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            void* p = free_.back();
            free_.pop_back();
            return p;
        }
        if (next_ == end_) {
            next_ = static_cast<std::byte*>(::operator new(kSlotsPerSlab * slot_));
            end_ = next_ + kSlotsPerSlab * slot_;
        }
        void* p = next_;
        next_ += slot_;
        return p;
    }
    void give(void* p) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(p);
    }

private:
    static constexpr std::size_t kSlotsPerSlab = 512;
    std::size_t slot_;
    std::mutex mutex_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::vector<void*> free_;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kSmall = 32, kLarge = 64;

// The pool of a size, or nullptr for sizes the heap serves.
SlotPool* poolFor(std::size_t size) {
    if (!kPooled || size > kLarge) return nullptr;
    // Never destroyed: accessors may be freed by statics that go after this file's.
    static SlotPool* small = new SlotPool(kSmall);
    static SlotPool* large = new SlotPool(kLarge);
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
