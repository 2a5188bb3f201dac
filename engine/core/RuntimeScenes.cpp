// The scene loader: scenes made in code, loads and unloads (at the end of the frame, or built over
// several frames), activation of a loaded scene, and the loaded and unloaded notifications.
#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {

Scene& Runtime::createScene(std::string name) {
    auto* s = new Scene(std::move(name), -1, "");
    // Loaded from the start, so objects created in it are active at once and get their hooks
    // without activateScene.
    s->loaded_ = true;
    scenes_.push_back(s);
    if (!active_) active_ = s;
    return *s;
}

// A scene that is not loaded, or the persistent one, is ignored and the active scene stays as it
// was.
void Runtime::setActiveScene(Scene& scene) {
    if (scene.loaded_ && !scene.persistent_) active_ = &scene;
}

std::shared_ptr<AsyncOperation> Runtime::loadScene(std::unique_ptr<SceneSource> source, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    // Only queued: processSceneLoads makes the scene and builds it. The false marks a load that is
    // built in one go, the nullptr a scene not made yet, and the 0 its build progress.
    pendingLoads_.push_back({std::move(source), mode, false, op, nullptr, 0});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::loadSceneAsync(std::unique_ptr<SceneSource> source,
                                                        LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    // The true makes processSceneLoads take one build step per call and hold activation until the
    // operation allows it.
    pendingLoads_.push_back({std::move(source), mode, true, op, nullptr, 0});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::unloadScene(Scene& scene) {
    auto op = std::make_shared<AsyncOperation>();
    pendingUnloads_.push_back({&scene, op});
    return op;
}

// Returns an operation that is finished from the start and enters no queue, so a caller can treat
// a rejected request like any other.
std::shared_ptr<AsyncOperation> Runtime::failedOperation(std::string error) {
    auto op = std::make_shared<AsyncOperation>();
    op->error_ = std::move(error);
    op->done_ = true;
    return op;
}

int Runtime::addSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn) {
    // Both kinds of listener draw from one counter, so a token belongs to one map only and
    // removing it from the other does nothing.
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

// Also ends failed loads, whose error_ is set beforehand. The callbacks are moved out before they
// run, so one that registers another does not disturb the loop, and an exception from one does not
// stop the rest.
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
    // Hooks of the objects going may make new objects in this scene: they go too.
    for (int round = 0; round < 64 && !scene.roots().empty(); ++round) {
        auto roots = scene.roots();
        for (SceneObject* r : roots)
            if (!r->isDestroyed()) destroyObjectNow(*r, true);
        compactDetached();
    }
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

void Runtime::activateScene(Scene& scene) {
    scene.loaded_ = true;
    // Authored identities: the copies this load replaced are gone by now, so the new objects take
    // over the identifiers they held.
    auto ids = std::move(scene.pendingIds_);
    scene.pendingIds_.clear();
    for (auto& [cell, id] : ids)
        if (cell->target) cell->target->assignStableId(id);
    // Active flags of the whole scene first (without recursion: hierarchies may be deep).
    std::vector<SceneObject*> stack(scene.roots().rbegin(), scene.roots().rend());
    for (SceneObject* r : scene.roots()) r->activeInHierarchy_ = r->activeSelf_;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (SceneObject* k : o->children_) {
            k->activeInHierarchy_ = o->activeInHierarchy_ && k->activeSelf_;
            stack.push_back(k);
        }
    }
    std::vector<std::shared_ptr<detail::Liveness>> roots;
    for (SceneObject* r : scene.roots()) roots.push_back(r->liveness());
    for (auto& cell : roots)
        if (auto* r = static_cast<SceneObject*>(cell->target)) awakeAndEnable(*r);
}

void Runtime::processSceneLoads(int round) {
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
            // Called from a copy: the handler may replace itself.
            if (auto report = onLoadError) report(e.what());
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
    // A load asked for while a scene was being activated (from a creation step) is carried out in
    // this pass too, so that the scene it replaces is never drawn; a few rounds at most, and none
    // behind an asynchronous load.
    constexpr int kRounds = 4;
    const bool onlySync = std::none_of(pendingLoads_.begin(), pendingLoads_.end(),
                                       [](const PendingLoad& l) { return l.async; });
    if (keep.empty() && !pendingLoads_.empty() && onlySync && round + 1 < kRounds) {
        processSceneLoads(round + 1);
        return;
    }
    for (auto& k : keep) pendingLoads_.push_back(std::move(k));
}

}  // namespace engine
