#include "engine/core/Runtime.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_)
        fn(*this);
    else
        completed_.push_back(std::move(fn));
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1, "");
    persistent_->loaded_ = true;
    persistent_->persistent_ = true;
}

Runtime::~Runtime() {
    g_current = this;
    // Scenes first (their components still reach the modules), then the persistent objects.
    while (!scenes_.empty()) unloadNow(*scenes_.back());
    pendingLoads_.clear();
    auto roots = persistent_->roots_;
    for (SceneObject* r : roots)
        if (!r->isDestroyed()) destroyObjectNow(*r);
    freeRetired();
    routines_.clear();
    persistent_.reset();
    moduleOrder_.clear();
    modules_.clear();
    freeRetired();
    g_current = previous_;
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
    std::stable_sort(moduleOrder_.begin(), moduleOrder_.end(),
                     [](RuntimeModule* a, RuntimeModule* b) { return a->order() < b->order(); });
}

template <class F>
void Runtime::forModules(F&& f) {
    const bool outer = !inModulePhase_;
    inModulePhase_ = true;
    for (size_t i = 0; i < moduleOrder_.size(); ++i) {
        try {
            f(*moduleOrder_[i]);
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }
    if (!outer) return;
    inModulePhase_ = false;
    if (!modulesAddedInPhase_.empty()) {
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
    if (quitDone_) return;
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
    t.deltaTime = std::min(frameSeconds, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    // 3. fixed steps
    flushStarts();
    t.fixedAccumulator += t.deltaTime;
    int guard = 0;
    while (t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime && guard++ < 1000) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        runList(1);
        forModules([](RuntimeModule& m) { m.onFixedStep(); });
        t.inFixedStep = false;
    }

    // 4. start, update
    flushStarts();
    runList(0);

    // 5. routines, tweens
    resumeRoutines(false);
    forModules([](RuntimeModule& m) { m.onAfterRoutines(); });

    // 6. lateUpdate, camera blending
    runList(2);
    forModules([](RuntimeModule& m) { m.onLateUpdate(); });

    // 7. rendering, end of frame
    forModules([](RuntimeModule& m) { m.onRender(); });
    resumeRoutines(true);
    forModules([](RuntimeModule& m) { m.onEndOfFrame(); });

    // 8. destructions, scene loads
    processDestroys();
    processSceneLoads();
    processDestroys();
    compactLists();
    inTick_ = false;
    freeRetired();
    if (quitRequested_) quit();
    g_current = before ? before : this;
}

void Runtime::guarded(Component& c, const char* hook, void (Component::*fn)()) {
    (void)hook;
    try {
        (c.*fn)();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void Runtime::flushStarts() {
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        std::vector<Component*> q;
        q.swap(startQueue_);
        for (Component* c : q) {
            if (!c) continue;
            c->startQueued_ = false;
            if (c->isDestroyed() || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            guarded(*c, "start", &Component::start);
        }
    }
}

void Runtime::runList(int which) {
    auto& list = lists_[which];
    const size_t n = list.size();
    void (Component::*fn)() =
        which == 0 ? &Component::update : (which == 1 ? &Component::fixedUpdate : &Component::lateUpdate);
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->started_) {
            try {
                (c->*fn)();
            } catch (const std::exception& e) {
                Log::error(e.what());
            }
        }
    }
}

void Runtime::addToLists(Component& c) {
    static constexpr std::uint32_t bits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if ((c.hooks_ & bits[k]) && c.listSlots_[k] < 0) {
            c.listSlots_[k] = static_cast<int>(lists_[k].size());
            lists_[k].push_back(&c);
        }
    }
}

void Runtime::removeFromLists(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.listSlots_[k] >= 0) {
            lists_[k][c.listSlots_[k]] = nullptr;
            c.listSlots_[k] = -1;
            listsDirty_ = true;
        }
    }
}

void Runtime::compactLists() {
    if (!listsDirty_) return;
    for (int k = 0; k < 3; ++k) {
        auto& list = lists_[k];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (Component* c = list[r]) {
                c->listSlots_[k] = static_cast<int>(w);
                list[w++] = c;
            }
        }
        list.resize(w);
    }
    listsDirty_ = false;
}

// --- lifecycle ---

void Runtime::componentAttached(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "awake", &Component::awake);
    }
    if (!c.isDestroyed() && c.enabled_ && c.owner_->activeInHierarchy()) enableComponent(c);
}

void Runtime::enableComponent(Component& c) {
    if (c.enabledCalled_ || c.isDestroyed()) return;
    c.enabledCalled_ = true;
    addToLists(c);
    guarded(c, "onEnable", &Component::onEnable);
    if (!c.started_ && !c.startQueued_ && !c.isDestroyed()) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void Runtime::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    removeFromLists(c);
    guarded(c, "onDisable", &Component::onDisable);
}

void Runtime::activationChanged(SceneObject& obj, bool nowActive) {
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    comps.reserve(obj.components_.size());
    for (auto& c : obj.components_) comps.push_back(c->liveness());
    for (auto& cell : comps) {
        auto* c = static_cast<Component*>(cell->target);
        if (!c) continue;
        if (nowActive) {
            if (!obj.activeInHierarchy_) break;  // deactivated again by an earlier hook
            if (!c->awoken_) {
                c->awoken_ = true;
                guarded(*c, "awake", &Component::awake);
            }
            if (cell->target && c->enabled_ && obj.activeInHierarchy_) enableComponent(*c);
        } else {
            stopRoutinesOf(*c);
            disableComponent(*c);
        }
    }
}

void Runtime::componentEnabledChanged(Component& c) {
    if (!c.owner_ || !c.owner_->activeInHierarchy() || !c.owner_->scene_ || !c.owner_->scene_->loaded_)
        return;
    if (c.enabled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(c, "awake", &Component::awake);
        }
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

void Runtime::awakeAndEnable(SceneObject& obj) {
    if (obj.isDestroyed() || !obj.activeInHierarchy_) return;
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    for (auto& c : obj.components_) comps.push_back(c->liveness());
    for (auto& cell : comps) {
        auto* c = static_cast<Component*>(cell->target);
        if (!c || !obj.activeInHierarchy_) continue;
        componentAttached(*c);
    }
    std::vector<std::shared_ptr<detail::Liveness>> kids;
    for (SceneObject* k : obj.children_) kids.push_back(k->liveness());
    for (auto& cell : kids)
        if (auto* k = static_cast<SceneObject*>(cell->target)) awakeAndEnable(*k);
}

void Runtime::activateScene(Scene& scene) {
    scene.loaded_ = true;
    std::function<void(SceneObject&, bool)> flags = [&](SceneObject& o, bool parentActive) {
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        for (SceneObject* k : o.children_) flags(*k, o.activeInHierarchy_);
    };
    for (SceneObject* r : scene.roots_) flags(*r, true);
    std::vector<std::shared_ptr<detail::Liveness>> roots;
    for (SceneObject* r : scene.roots_) roots.push_back(r->liveness());
    for (auto& cell : roots)
        if (auto* r = static_cast<SceneObject*>(cell->target)) awakeAndEnable(*r);
}

// --- objects ---

SceneObject& Runtime::createObject(std::string name) {
    if (!active_) createScene("Untitled");
    return active_->createObject(std::move(name));
}

void Runtime::destroyLater(Object& obj, float delaySeconds) {
    if (obj.isDestroyed()) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({obj.liveness(), time_.time + delaySeconds});
    } else {
        obj.pendingDestroy_ = true;
        pendingDestroys_.push_back(obj.liveness());
    }
}

void Runtime::destroyNow(Object& obj) {
    if (obj.isDestroyed()) return;
    if (auto* so = dynamic_cast<SceneObject*>(&obj)) {
        destroyObjectNow(*so);
    } else if (auto* c = dynamic_cast<Component*>(&obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::error(
                "[Runtime::destroy] a Transform cannot be destroyed; destroy its scene object instead");
            return;
        }
        destroyComponentNow(*c);
    } else if (auto* s = dynamic_cast<Scene*>(&obj)) {
        if (s != persistent_.get()) unloadNow(*s);
    } else {
        obj.markDestroyed();
    }
}

void Runtime::destroyComponentNow(Component& c) {
    if (c.isDestroyed()) return;
    stopRoutinesOf(c);
    disableComponent(c);
    if (c.awoken_) guarded(c, "onDestroy", &Component::onDestroy);
    if (c.isDestroyed()) return;
    removeFromLists(c);
    if (c.startQueued_) {
        for (auto& q : startQueue_)
            if (q == &c) q = nullptr;
        c.startQueued_ = false;
    }
    c.markDestroyed();
    if (SceneObject* o = c.owner_) {
        auto& list = o->components_;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == &c) {
                retire(std::move(*it));
                list.erase(it);
                break;
            }
        }
    }
}

void Runtime::destroyObjectNow(SceneObject& obj) {
    if (obj.isDestroyed()) return;
    std::vector<SceneObject*> subtree;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        subtree.push_back(&o);
        for (SceneObject* k : o.children_) collect(*k);
    };
    collect(obj);
    std::vector<std::shared_ptr<detail::Liveness>> cells;
    for (SceneObject* o : subtree) cells.push_back(o->liveness());
    // Disable everything first, then destroy.
    for (auto& cell : cells) {
        auto* o = static_cast<SceneObject*>(cell->target);
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            stopRoutinesOf(*c);
            disableComponent(*c);
        }
    }
    for (auto& cell : cells) {
        auto* o = static_cast<SceneObject*>(cell->target);
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->isDestroyed()) continue;
            stopRoutinesOf(*c);
            disableComponent(*c);
            if (c->awoken_) guarded(*c, "onDestroy", &Component::onDestroy);
            removeFromLists(*c);
            if (c->startQueued_) {
                for (auto& q : startQueue_)
                    if (q == c) q = nullptr;
                c->startQueued_ = false;
            }
        }
    }
    if (obj.isDestroyed()) return;
    for (auto& cell : cells) {
        auto* o = static_cast<SceneObject*>(cell->target);
        if (!o) continue;
        for (auto& c : o->components_) c->markDestroyed();
        o->activeInHierarchy_ = false;
        o->markDestroyed();
    }
    // Detach the subtree root; its children go with it.
    if (obj.parent_) {
        auto& sib = obj.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj), sib.end());
        obj.parent_ = nullptr;
    } else if (obj.scene_) {
        obj.scene_->removeRoot(&obj);
    }
    retire(std::unique_ptr<Object>(&obj));
}

void Runtime::retire(std::unique_ptr<Object> obj) { retired_.push_back(std::move(obj)); }

void Runtime::freeRetired() {
    if (inTick_) return;
    while (!retired_.empty()) {
        auto batch = std::move(retired_);
        retired_.clear();
        batch.clear();
    }
}

void Runtime::processDestroys() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (it->target->target == nullptr) {
            it = delayedDestroys_.erase(it);
        } else if (time_.time + 1e-9 >= it->at) {
            pendingDestroys_.push_back(it->target);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    for (int round = 0; round < 64 && !pendingDestroys_.empty(); ++round) {
        auto batch = std::move(pendingDestroys_);
        pendingDestroys_.clear();
        for (auto& cell : batch)
            if (cell->target) destroyNow(*cell->target);
    }
}

void Runtime::forEachObject(const std::function<bool(SceneObject&)>& fn, bool includeInactive) const {
    bool go = true;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!go || o.isDestroyed()) return;
        if (!includeInactive && !o.activeInHierarchy_) return;
        if (!fn(o)) {
            go = false;
            return;
        }
        for (size_t i = 0; i < o.children_.size() && go; ++i) walk(*o.children_[i]);
    };
    for (size_t i = 0; i < persistent_->roots_.size() && go; ++i) walk(*persistent_->roots_[i]);
    for (Scene* s : scenes_)
        for (size_t i = 0; i < s->roots_.size() && go; ++i) walk(*s->roots_[i]);
}

SceneObject* Runtime::find(std::string_view name) const {
    SceneObject* found = nullptr;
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

// --- application ---

void Runtime::quit() {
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
    g_current = before ? before : this;
}

void Runtime::notifyActive(const std::function<void(Component&)>& call) {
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
    if (focused == focused_) return;
    focused_ = focused;
    notifyActive([focused](Component& c) { c.onApplicationFocus(focused); });
}

void Runtime::setPaused(bool paused) {
    notifyActive([paused](Component& c) { c.onApplicationPause(paused); });
}

// --- scenes ---

Scene& Runtime::createScene(std::string name) {
    auto* s = new Scene(std::move(name), -1, "");
    s->loaded_ = true;
    scenes_.push_back(s);
    if (!active_) active_ = s;
    return *s;
}

void Runtime::setActiveScene(Scene& scene) {
    if (scene.loaded_ && !scene.persistent_) active_ = &scene;
}

std::shared_ptr<AsyncOperation> Runtime::loadScene(std::unique_ptr<SceneSource> source, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    pendingLoads_.push_back({std::move(source), mode, false, op, nullptr, 0});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::loadSceneAsync(std::unique_ptr<SceneSource> source,
                                                        LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    pendingLoads_.push_back({std::move(source), mode, true, op, nullptr, 0});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::unloadScene(Scene& scene) {
    auto op = std::make_shared<AsyncOperation>();
    pendingUnloads_.push_back({&scene, op});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::failedOperation(std::string error) {
    auto op = std::make_shared<AsyncOperation>();
    op->error_ = std::move(error);
    op->done_ = true;
    return op;
}

int Runtime::addSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn) {
    const int t = nextToken_++;
    loadedListeners_.emplace(t, std::move(fn));
    return t;
}
void Runtime::removeSceneLoadedListener(int token) { loadedListeners_.erase(token); }
int Runtime::addSceneUnloadedListener(std::function<void(Scene&)> fn) {
    const int t = nextToken_++;
    unloadedListeners_.emplace(t, std::move(fn));
    return t;
}
void Runtime::removeSceneUnloadedListener(int token) { unloadedListeners_.erase(token); }

void Runtime::finishOp(AsyncOperation& op) {
    op.done_ = true;
    op.progress_ = 1.0f;
    auto fns = std::move(op.completed_);
    op.completed_.clear();
    for (auto& f : fns) {
        try {
            f(op);
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }
}

void Runtime::unloadNow(Scene& scene) {
    auto it = std::find(scenes_.begin(), scenes_.end(), &scene);
    if (it == scenes_.end()) return;
    auto roots = scene.roots_;
    for (SceneObject* r : roots)
        if (!r->isDestroyed()) destroyObjectNow(*r);
    scenes_.erase(std::find(scenes_.begin(), scenes_.end(), &scene));
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front();
    auto listeners = unloadedListeners_;
    for (auto& [k, fn] : listeners) {
        try {
            fn(scene);
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }
    scene.loaded_ = false;
    scene.markDestroyed();
    retire(std::unique_ptr<Object>(&scene));
}

void Runtime::processSceneLoads() {
    if (!pendingUnloads_.empty()) {
        auto unloads = std::move(pendingUnloads_);
        pendingUnloads_.clear();
        for (auto& u : unloads) {
            if (std::find(scenes_.begin(), scenes_.end(), u.scene) != scenes_.end()) unloadNow(*u.scene);
            finishOp(*u.op);
        }
    }
    if (pendingLoads_.empty()) return;
    std::vector<PendingLoad> loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    std::vector<PendingLoad> keep;
    bool blocked = false;  // an async load waiting for activation holds back the loads behind it
    for (auto& l : loads) {
        if (blocked) {
            keep.push_back(std::move(l));
            continue;
        }
        try {
            if (!l.scene)
                l.scene = std::make_unique<Scene>(l.source->sceneName(), l.source->buildIndex(),
                                                  l.source->scenePath());
            if (l.async) {
                if (l.built < 1.0f) l.built = l.source->buildStep(*l.scene);
                l.op->progress_ = std::min(l.built, 1.0f) * 0.9f;
                if (l.built < 1.0f || !l.op->allowActivation_) {
                    keep.push_back(std::move(l));
                    blocked = true;
                    continue;
                }
            } else {
                int guard = 0;
                while (l.built < 1.0f && guard++ < 1000) l.built = l.source->buildStep(*l.scene);
            }
        } catch (const std::exception& e) {
            Log::error(e.what());
            l.op->error_ = e.what();
            if (onLoadError) onLoadError(e.what());
            finishOp(*l.op);
            continue;
        }
        // Activation.
        if (l.mode == LoadSceneMode::Single) {
            while (!scenes_.empty()) unloadNow(*scenes_.back());
        }
        Scene* s = l.scene.release();
        scenes_.push_back(s);
        if (l.mode == LoadSceneMode::Single || !active_) active_ = s;
        l.op->scene_ = s;
        activateScene(*s);
        auto listeners = loadedListeners_;
        for (auto& [k, fn] : listeners) {
            try {
                fn(*s, l.mode);
            } catch (const std::exception& e) {
                Log::error(e.what());
            }
        }
        finishOp(*l.op);
    }
    for (auto& k : keep) pendingLoads_.push_back(std::move(k));
}

// --- transform journal ---

void Runtime::drainTransformJournal(std::vector<Transform*>& out) {
    out.clear();
    out.reserve(journal_.size());
    for (Transform* t : journal_) {
        if (!t) continue;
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

// --- routines ---

RoutineHandle Runtime::startRoutine(Component& owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    auto s = std::make_shared<detail::RoutineState>();
    s->root = h;
    s->stack.push_back(h);
    s->owner = &owner;
    h.promise().state = s.get();
    routines_.push_back(s);
    RoutineHandle handle(s);
    // Runs at once up to its first wait.
    s->running = true;
    h.resume();
    s->running = false;
    if (s->error) {
        try {
            std::rethrow_exception(s->error);
        } catch (const std::exception& e) {
            Log::error(e.what());
        } catch (...) {
            Log::error("[Routine] a routine ended with an unknown exception");
        }
    }
    if (s->finished || s->stopRequested || s->error) {
        s->finished = true;
        if (s->root) {
            s->root.destroy();
            s->root = nullptr;
        }
        s->stack.clear();
    }
    return handle;
}

void Runtime::stopRoutine(const RoutineHandle& handle) {
    auto s = handle.state().lock();
    if (!s || s->finished) return;
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    s->finished = true;
    s->stack.clear();
    if (s->root) {
        auto r = s->root;
        s->root = nullptr;
        r.destroy();
    }
}

void Runtime::stopRoutinesOf(const Component& owner) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->owner == &owner && !s->finished) stopRoutine(RoutineHandle(s));
    }
}

int Runtime::runningRoutineCount() const {
    int n = 0;
    for (auto& s : routines_) n += !s->finished;
    return n;
}

void Runtime::resumeRoutines(bool endOfFramePass) {
    ++routinePass_;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        auto s = routines_[i];
        if (s->finished || s->running || s->stack.empty()) continue;
        bool ready = false;
        const bool laterFrame = s->waitFrame < time_.frameCount;
        using detail::WaitKind;
        if (endOfFramePass) {
            ready = s->wait == WaitKind::EndOfFrame;
        } else {
            switch (s->wait) {
                case WaitKind::None:
                    ready = laterFrame;
                    break;
                case WaitKind::NextFrame:
                    ready = laterFrame;
                    break;
                case WaitKind::ScaledSeconds:
                    ready = laterFrame && time_.time + 1e-9 >= s->resumeAt;
                    break;
                case WaitKind::RealSeconds:
                    ready = laterFrame && time_.realtime + 1e-9 >= s->resumeAt;
                    break;
                case WaitKind::Until:
                    try {
                        ready = laterFrame && (!s->predicate || s->predicate());
                    } catch (const std::exception& e) {
                        Log::error(e.what());
                        stopRoutine(RoutineHandle(s));
                    }
                    break;
                case WaitKind::Routine: {
                    auto a = s->awaited.lock();
                    ready = !a || a->finished;
                    break;
                }
                case WaitKind::EndOfFrame:
                    ready = false;
                    break;
            }
        }
        if (!ready || s->finished) continue;
        s->wait = WaitKind::None;
        s->predicate = nullptr;
        s->running = true;
        s->stack.back().resume();
        s->running = false;
        if (s->error) {
            try {
                std::rethrow_exception(s->error);
            } catch (const std::exception& e) {
                Log::error(e.what());
            } catch (...) {
                Log::error("[Routine] a routine ended with an unknown exception");
            }
        }
        if (s->finished || s->stopRequested || s->error) {
            s->finished = true;
            s->stack.clear();
            if (s->root) {
                auto r = s->root;
                s->root = nullptr;
                r.destroy();
            }
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return s->finished; }),
                    routines_.end());
}

SceneObject& createObject(std::string name) { return Runtime::current().createObject(std::move(name)); }

}  // namespace engine
