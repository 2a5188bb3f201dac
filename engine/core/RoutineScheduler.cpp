/*
 * Drives coroutine routines from start to end: start runs one at once up to its first wait, and
 * resume later continues each one whose wait is over. Both hand the routine to settle after it
 * suspends, which logs its exception and frees it when it is done. The shared state holds the root
 * frame, which is what gets destroyed, and a stack whose top is what gets resumed. A frame must
 * not be destroyed while it runs, so stop then only leaves a request for settle.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : all_) {
        s->finished = true;
        s->stack.clear();
        // The root is nulled before the destroy, so code that runs during the destroy cannot
        // destroy the frame twice.
        if (s->root) std::exchange(s->root, nullptr).destroy();
    }
}

void RoutineScheduler::settle(detail::RoutineState& s) {
    if (s.error) {
        try {
            std::rethrow_exception(s.error);
        } catch (const std::exception& e) {
            Log::error(e.what());
        } catch (...) {
            Log::error("[Routine] a routine ended with an unknown exception");
        }
    }
    // Marking it finished before the destroy makes a stop() called from a destructor inside the
    // frame return early.
    if (s.finished || s.stopRequested || s.error) {
        s.finished = true;
        s.stack.clear();
        if (s.root) std::exchange(s.root, nullptr).destroy();
    }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    auto s = std::make_shared<detail::RoutineState>();
    s->root = h;
    s->stack.push_back(h);
    s->owner = &owner;
    h.promise().state = s.get();
    all_.push_back(s);
    // The owner's list drops ended routines as it grows, so it stays as long as what runs.
    auto& mine = owner.routines_;
    // Pruning happens only when the next push would reallocate. With 8 entries at capacity 8 and 3
    // finished, 5 remain and the new one makes 6 without growing.
    if (mine.size() >= 8 && mine.size() == mine.capacity())
        mine.erase(std::remove_if(mine.begin(), mine.end(), [](auto& r) { return r->finished; }), mine.end());
    mine.push_back(s);
    RoutineHandle handle(s);
    // Runs at once up to its first wait.
    s->running = true;
    h.resume();
    s->running = false;
    settle(*s);
    return handle;
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
    auto s = handle.state().lock();
    if (!s || s->finished) return;
    // Destroying a coroutine that is executing is undefined behaviour, so the request waits for
    // settle.
    if (s->running) {
        s->stopRequested = true;  // it ends when it next suspends
        return;
    }
    s->finished = true;
    s->stack.clear();
    if (s->root) std::exchange(s->root, nullptr).destroy();
}

void RoutineScheduler::stopAllOf(Component& owner) {
    // Moved out first, because destroying frames can run code that changes the owner's list during
    // the loop.
    auto mine = std::move(owner.routines_);
    owner.routines_.clear();
    for (auto& s : mine)
        if (!s->finished) stop(RoutineHandle(s));
    // A routine that is running right now ends when it suspends; keep it listed until then.
    for (auto& s : mine)
        if (!s->finished) owner.routines_.push_back(s);
}

int RoutineScheduler::runningCount() const {
    int n = 0;
    for (auto& s : all_) n += !s->finished;
    return n;
}

void RoutineScheduler::resume(bool endOfFramePass) {
    // A nested pass would erase from all_ and shift the indices the outer pass is using.
    if (resuming_) return;
    resuming_ = true;
    const long long frame = Runtime::current().timeState().frameCount;
    const double time = Runtime::current().timeState().time;
    const double realtime = Runtime::current().timeState().realtime;
    // Routines started while this pass runs are appended and wait for the next pass.
    const size_t n = all_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, not a reference: a routine started during this pass can reallocate all_.
        auto s = all_[i];
        if (s->finished || s->running || s->stack.empty()) continue;
        bool ready = false;
        // A wait stamped with frame 10 cannot end before frame 11, even if its time is already up.
        const bool laterFrame = s->waitFrame < frame;
        using detail::WaitKind;
        if (endOfFramePass) {
            ready = s->wait == WaitKind::EndOfFrame;
        } else {
            switch (s->wait) {
                case WaitKind::None:
                case WaitKind::NextFrame:
                    ready = laterFrame;
                    break;
                case WaitKind::ScaledSeconds:
                    // The small tolerance absorbs rounding in the summed clock, so a wait does not
                    // slip one more frame.
                    ready = laterFrame && time + 1e-9 >= s->resumeAt;
                    break;
                case WaitKind::RealSeconds:
                    ready = laterFrame && realtime + 1e-9 >= s->resumeAt;
                    break;
                case WaitKind::Until:
                    if (!laterFrame) break;
                    try {
                        // Called from a local: the predicate may stop or restart its routine.
                        auto pred = std::move(s->predicate);
                        ready = !pred || pred();
                        // Put back only while still waiting; a predicate that stopped its routine
                        // leaves it finished, and the check below skips it.
                        if (!ready && !s->finished) s->predicate = std::move(pred);
                    } catch (const std::exception& e) {
                        Log::error(e.what());
                        stop(RoutineHandle(s));
                    }
                    break;
                case WaitKind::Routine: {
                    auto a = s->awaited.lock();
                    // An awaited routine whose state is gone counts as finished. There is no frame
                    // check, so the waiter can continue in the same pass.
                    ready = !a || a->finished;
                    break;
                }
                case WaitKind::EndOfFrame:
                    ready = false;
                    break;
            }
        }
        if (!ready || s->finished) continue;
        // Cleared before resuming, so that the routine can record its next wait while it runs.
        s->wait = WaitKind::None;
        s->predicate = nullptr;
        s->running = true;
        s->stack.back().resume();
        s->running = false;
        settle(*s);
    }
    // Erasing waits until the loop is over, which keeps its indices valid.
    all_.erase(std::remove_if(all_.begin(), all_.end(), [](auto& s) { return s->finished; }), all_.end());
    resuming_ = false;
}

}  // namespace engine
