#pragma once
// Fixed-size slots handed out in address order from slabs that are never returned (a freed slot is
// reused first), for small objects made and walked in great numbers (transforms, tween accessors):
// made one after another, they lie one after another in memory. A pool is meant to live for the
// whole run (make it with new and never delete it: objects may be freed by statics that go late).
//
//   static SlotPool* pool = new SlotPool(sizeof(Thing), alignof(Thing), 256);
//   void* p = pool->take();   ...   pool->give(p);
//
// Sanitizer builds should not pool (kSlotPoolsOn is false there), so that a use after free is still
// caught by the heap.

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSlotPoolsOn = false;
#else
inline constexpr bool kSlotPoolsOn = true;
#endif

class SlotPool {
public:
    // slot: the size of a slot, a multiple of align; align: the slots' alignment.
    SlotPool(std::size_t slot, std::size_t align, std::size_t slotsPerSlab)
        : slot_(slot), align_(align), slotsPerSlab_(slotsPerSlab) {}
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    [[nodiscard]] std::size_t slotSize() const noexcept { return slot_; }

    void* take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            void* p = free_.back();
            free_.pop_back();
            return p;
        }
        if (next_ == end_) {
            next_ = static_cast<std::byte*>(::operator new(slotsPerSlab_ * slot_, std::align_val_t{align_}));
            end_ = next_ + slotsPerSlab_ * slot_;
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
    const std::size_t slot_, align_, slotsPerSlab_;
    std::mutex mutex_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::vector<void*> free_;
};

}  // namespace engine
