// The runtime itself: which runtime is current, its modules, the frame loop, application events
// and object lookup. Lifecycle, destruction, scene loading and routines live in their own files.
#include "engine/core/Runtime.h"

#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {
// Swapped while a runtime ticks, quits, creates an object or is destroyed, then put back, so that
// code called meanwhile finds the runtime that is calling it.
Runtime* g_current = nullptr;
// Every live runtime, oldest first: when the current one goes, the newest remaining one becomes
// current, whatever order they are destroyed in.
std::vector<Runtime*>& liveRuntimes() {
    static std::vector<Runtime*> v;
    return v;
}
// Compares addresses without dereferencing rt, so it can be asked about a runtime that has already
// been destroyed.
bool isLive(const Runtime* rt) {
    auto& v = liveRuntimes();
    return rt && std::find(v.begin(), v.end(), rt) != v.end();
}
}  // namespace

// A callback registered after completion runs at once, inside this call; an earlier one is queued.
// An empty function is ignored.
void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_)
        fn(*this);
    else
        completed_.push_back(std::move(fn));
}

Runtime::Runtime(RuntimeOptions options)
    : objects_(std::make_unique<ObjectTable>()), options_(std::move(options)) {
    // Registered and made current first, so that Runtime::current() already names this runtime
    // while the persistent scene and the scheduler are built.
    liveRuntimes().push_back(this);
    g_current = this;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1, "");
    persistent_->loaded_ = true;
    persistent_->persistent_ = true;
    routines_ = &module<RoutineScheduler>();
}

Runtime::~Runtime() {
    Runtime* before = g_current;
    g_current = this;
    // Scenes first (their components still reach the modules), then the persistent objects.
    while (!scenes_.empty()) unloadNow(*scenes_.back());
    pendingLoads_.clear();
    // Destroying one root may add others, so rounds repeat until none is left; the limit of 64
    // ends the loop even if each round creates more.
    for (int round = 0; round < 64 && !persistent_->roots().empty(); ++round) {
        // Iterates over a copy because destruction can change the scene's own list. The check
        // below skips roots that an earlier destruction in this round took along.
        auto roots = persistent_->roots();
        for (SceneObject* r : roots)
            if (!r->isDestroyed()) destroyObjectNow(*r, true);
        compactDetached();
    }
    freeRetired();
    persistent_.reset();
    // The order list holds plain pointers into modules_, so it is emptied before the modules
    // themselves go.
    moduleOrder_.clear();
    modules_.clear();
    routines_ = nullptr;
    freeRetired();
    // Objects that outlive their runtime (held by their users) forget its identity table.
    objects_->releaseAll();
    auto& live = liveRuntimes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // With A, B and C created in that order and C current, destroying A leaves C current, while
    // destroying C makes B current.
    if (before != this && isLive(before))
        g_current = before;
    else
        g_current = live.empty() ? nullptr : live.back();
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("[Runtime::current] no runtime exists");
    return *g_current;
}
Runtime* Runtime::currentOrNull() noexcept { return g_current; }

float Runtime::targetFrameSeconds() const {
    return targetFrameRate > 0 ? 1.0f / static_cast<float>(targetFrameRate) : 1.0f / 60.0f;
}

// --- modules ---

void Runtime::addModule(std::type_index type, std::unique_ptr<RuntimeModule> m) {
    RuntimeModule* raw = m.get();
    modules_.emplace(type, std::move(m));
    if (inModulePhase_) {
        modulesAddedInPhase_.push_back(raw);  // the phase under way walks the list by index
        return;
    }
    moduleOrder_.push_back(raw);
    // The sort is stable, so modules with equal order() run in the order they were added.
    std::stable_sort(moduleOrder_.begin(), moduleOrder_.end(),
                     [](RuntimeModule* a, RuntimeModule* b) { return a->order() < b->order(); });
}

template <class F>
void Runtime::forModules(F&& f) {
    // Phases can nest, for example when a module's hook calls quit(). Only the outermost call
    // clears the flag and merges the modules added meanwhile, because an outer loop may still be
    // indexing moduleOrder_.
    const bool outer = !inModulePhase_;
    inModulePhase_ = true;
    for (size_t i = 0; i < moduleOrder_.size(); ++i) {
        try {
            f(*moduleOrder_[i]);
        } catch (const std::exception& e) {
            // A std::exception from one module is logged and the next module still gets its call.
            Log::error(e.what());
        }
    }
    if (!outer) return;
    inModulePhase_ = false;
    if (!modulesAddedInPhase_.empty()) {
        // These modules missed the phase that just ended; they take part from the next one on.
        for (RuntimeModule* m : modulesAddedInPhase_) moduleOrder_.push_back(m);
        modulesAddedInPhase_.clear();
        std::stable_sort(moduleOrder_.begin(), moduleOrder_.end(),
                         [](RuntimeModule* a, RuntimeModule* b) { return a->order() < b->order(); });
    }
}

// --- frames ---

void Runtime::step(int frames, float frameSeconds) {
    for (int i = 0; i < frames && !quitDone_; ++i) tick(frameSeconds);
}

void Runtime::tick(float frameSeconds) {
    if (inTick_)
        throw std::logic_error(
            "[Runtime::tick] a frame is already running (tick was called from a hook); step the runtime "
            "from outside its frames, or wait for the next frame with a routine");
    if (quitDone_) return;
    // Remembered so that a tick of one runtime inside another's hook hands control back to the
    // outer one.
    Runtime* before = g_current;
    g_current = this;
    inTick_ = true;
    frameSeconds = std::max(0.0f, frameSeconds);

    // 1. input and UI events
    forModules([](RuntimeModule& m) { m.onInput(); });

    // 2. time
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = frameSeconds;
    t.unscaledTime += frameSeconds;
    t.realtime += frameSeconds;
    // The cap applies before the time scale, and only to scaled time. With a maximum of 0.1 and a
    // scale of 0.5, a frame of 0.4 s advances time by 0.05 but unscaledTime by 0.4.
    t.deltaTime = std::min(frameSeconds, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    // 3. fixed steps
    flushStarts();
    t.fixedAccumulator += t.deltaTime;
    int stepsRun = 0;
    // Whole steps are consumed and the remainder carries over: with a step of 0.02, an accumulated
    // 0.05 runs two steps and keeps 0.01. The small tolerance stops rounding error from delaying a
    // step that is due.
    while (t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
        // At the limit, the whole steps still owed are dropped and only the fraction is kept, so a
        // slow frame can't pile up work for later ones. With a limit of 3 and a step of 0.02, 0.09
        // runs three steps, and the 0.03 left becomes 0.01.
        if (stepsRun++ >= std::max(1, t.maximumFixedStepsPerFrame)) {
            t.fixedAccumulator = std::fmod(t.fixedAccumulator, static_cast<double>(t.fixedDeltaTime));
            break;
        }
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        // List 1 is the fixed-step list; 0 and 2 below are update and lateUpdate.
        runList(1);
        forModules([](RuntimeModule& m) { m.onFixedStep(); });
        t.inFixedStep = false;
    }

    // 4. start, update
    flushStarts();
    // Starts are flushed again just before this, so that those which became due during the fixed
    // steps come before update.
    runList(0);

    // 5. routines (the scheduler is the first module), tweens
    forModules([](RuntimeModule& m) { m.onAfterRoutines(); });

    // 6. lateUpdate, camera blending
    runList(2);
    forModules([](RuntimeModule& m) { m.onLateUpdate(); });

    // 7. rendering, end of frame (end-of-frame routines first)
    forModules([](RuntimeModule& m) { m.onRender(); });
    forModules([](RuntimeModule& m) { m.onEndOfFrame(); });

    // 8. destructions, scene loads
    processDestroys();
    // Loads run between two destruction passes, so destructions requested during a load take
    // effect in this frame.
    processSceneLoads();
    processDestroys();
    compactLists();
    // Cleared before the memory release and the deferred quit, which therefore run outside the
    // frame.
    inTick_ = false;
    freeRetired();
    if (quitRequested_) quit();
    // A hook may have destroyed the previously current runtime, and there may have been none; in
    // both cases this one stays current.
    g_current = isLive(before) ? before : this;
}

void Runtime::guarded(Component& c, const char* hook, void (Component::*fn)()) {
    (void)hook;
    try {
        (c.*fn)();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// --- routines ---

void Runtime::stopRoutine(const RoutineHandle& handle) { routines_->stop(handle); }
void Runtime::stopRoutinesOf(const Component& owner) {
    routines_->stopAllOf(const_cast<Component&>(owner));
}
int Runtime::runningRoutineCount() const { return routines_->runningCount(); }

// --- lookup ---

void Runtime::forEachObject(const std::function<bool(SceneObject&)>& fn, bool includeInactive) const {
    // Depth-first, parents first, without recursion (hierarchies may be deep).
    std::vector<std::shared_ptr<detail::Liveness>> stack;
    auto walkRoots = [&](const std::vector<SceneObject*>& roots) {
        // Pushed in reverse so that the first root is popped first; children below are pushed the
        // same way to keep sibling order.
        for (size_t i = roots.size(); i-- > 0;) stack.push_back(roots[i]->liveness());
        while (!stack.empty()) {
            // The stack holds liveness cells because fn may destroy objects still waiting on it;
            // their cells then read null and are skipped.
            auto cell = std::move(stack.back());
            stack.pop_back();
            auto* o = static_cast<SceneObject*>(cell->target);
            if (!o) continue;
            // Skips the whole subtree, since the children are pushed only further down.
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (!fn(*o)) return false;
            for (size_t i = o->children_.size(); i-- > 0;)
                if (!o->children_[i]->isDestroyed()) stack.push_back(o->children_[i]->liveness());
        }
        return true;
    };
    if (!walkRoots(persistent_->roots())) return;
    const auto scenes = scenes_;
    for (Scene* s : scenes)
        if (!walkRoots(s->roots())) return;
}

SceneObject* Runtime::find(std::string_view name) const {
    SceneObject* found = nullptr;
    // Returning false on a match ends the walk. Persistent objects are visited before those of the
    // scenes, so among duplicate names a persistent one wins. Inactive objects are not found.
    forEachObject(
        [&](SceneObject& o) {
            if (o.name() == name) found = &o;
            return !found;
        },
        false);
    return found;
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == tag) found = &o;
            return !found;
        },
        false);
    return found;
}

std::vector<SceneObject*> Runtime::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == tag) out.push_back(&o);
            return true;
        },
        false);
    return out;
}

SceneObject& Runtime::createObject(std::string name) {
    // Made in this runtime (its identity table) even when another runtime is current.
    Runtime* before = g_current;
    g_current = this;
    // Restores the previous runtime on every way out, including an exception from the creation
    // below.
    struct Restore {
        Runtime* to;
        ~Restore() { g_current = to; }
    } restore{before};
    // The next line dereferences active_, so createScene has to leave the new scene active when
    // there was none.
    if (!active_) createScene("Untitled");
    return active_->createObject(std::move(name));
}

// --- application ---

void Runtime::quit() {
    // quitting_ keeps a hook that calls quit() from starting a second round; quitDone_ then turns
    // further ticks into no-ops.
    if (quitDone_ || quitting_) return;
    quitting_ = true;
    Runtime* before = g_current;
    g_current = this;
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    forEachObject(
        [&](SceneObject& o) {
            for (auto& c : o.components_)
                if (c->awoken_) comps.push_back(c->liveness());
            return true;
        },
        false);
    for (auto& cell : comps)
        if (auto* c = static_cast<Component*>(cell->target))
            guarded(*c, "onApplicationQuit", &Component::onApplicationQuit);
    forModules([](RuntimeModule& m) { m.onApplicationQuit(); });
    quitDone_ = true;
    g_current = isLive(before) ? before : this;
}

void Runtime::notifyActive(const std::function<void(Component&)>& call) {
    // Receivers are collected before any is called, so hooks may change the hierarchy; a component
    // destroyed by an earlier hook is skipped through its cell.
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    forEachObject(
        [&](SceneObject& o) {
            for (auto& c : o.components_)
                if (c->isActiveAndEnabled() && c->awoken_) comps.push_back(c->liveness());
            return true;
        },
        false);
    for (auto& cell : comps) {
        if (auto* c = static_cast<Component*>(cell->target)) {
            try {
                call(*c);
            } catch (const std::exception& e) {
                Log::error(e.what());
            }
        }
    }
}

void Runtime::setFocus(bool focused) {
    // Repeating the same focus state notifies nobody, whereas setPaused keeps no state and
    // notifies on each call.
    if (focused == focused_) return;
    focused_ = focused;
    notifyActive([focused](Component& c) { c.onApplicationFocus(focused); });
}

void Runtime::setPaused(bool paused) {
    notifyActive([paused](Component& c) { c.onApplicationPause(paused); });
}

// --- transform journal ---

void Runtime::drainTransformJournal(std::vector<Transform*>& out) {
    // Clearing keeps the vector's capacity, so a caller that passes the same one every frame
    // avoids new allocations.
    out.clear();
    out.reserve(journal_.size());
    for (Transform* t : journal_) {
        if (!t) continue;
        // The slot is the transform's index in the journal; -1 marks it as not listed, since the
        // old index means nothing once the journal is cleared.
        t->journalSlot_ = -1;
        out.push_back(t);
    }
    journal_.clear();
}

std::vector<Transform*> Runtime::drainTransformJournal() {
    std::vector<Transform*> out;
    drainTransformJournal(out);
    return out;
}

SceneObject& createObject(std::string name) { return Runtime::current().createObject(std::move(name)); }

}  // namespace engine
