#pragma once
// The engine's runtime: owns the scenes, the time, the per-frame lists, the identity table and
// the modules (physics, tweens, UI events, ...), and runs one frame per tick() in a fixed order:
//   1. input and UI events (modules' onInput)
//   2. time advances
//   3. fixed steps: fixedUpdate, then modules' onFixedStep (physics, trigger and collision calls)
//   4. start of components that have not started; update
//   5. routines resumed; modules' onAfterRoutines (tweens, delayed calls)
//   6. lateUpdate; modules' onLateUpdate (virtual-camera blender)
//   7. modules' onRender; end-of-frame routines
//   8. pending destructions, then pending scene loads and unloads
// One Runtime is current at a time; the static facades (Time, Application, find...) use it.
// Several runtimes may exist (tests, tools) and may be destroyed in any order.
//
// Threads: the whole core (objects, identities, lifecycle, routines, the log, the type names and
// registry) and everything built on it runs on the main thread only, and nothing in it locks.
//
// Walks are guarded: a hook may create, destroy, enable, disable and reparent objects while the
// runtime walks its lists; such changes take effect for the walk's remaining steps only where the
// frame order above says so, and never invalidate the walk. Re-entering tick() from a hook, and
// reparenting under an object that is destroyed or being destroyed, are refused.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

enum class LoadSceneMode { Single, Additive };

class RoutineScheduler;

// Something the runtime calls at fixed points of each frame. Made on first use through
// Runtime::module<T>() and destroyed with the runtime, after all scenes are gone.
class RuntimeModule {
public:
    virtual ~RuntimeModule() = default;
    virtual void onInput() {}
    virtual void onFixedStep() {}
    virtual void onAfterRoutines() {}
    virtual void onLateUpdate() {}
    virtual void onRender() {}
    virtual void onEndOfFrame() {}
    // After every component's onApplicationQuit.
    virtual void onApplicationQuit() {}
    // Lower runs first within a phase.
    [[nodiscard]] virtual int order() const { return 0; }
};

// Builds a scene's content in stages (for asynchronous loads). Each call does one stage and
// returns the progress reached, 1 when the content is complete. Errors are thrown as
// std::runtime_error with a message that names the file, object and field.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    [[nodiscard]] virtual std::string sceneName() const = 0;
    [[nodiscard]] virtual std::string scenePath() const = 0;
    [[nodiscard]] virtual int buildIndex() const = 0;
    virtual float buildStep(Scene& into) = 0;
};

// Progress of an asynchronous load or unload.
class AsyncOperation {
public:
    [[nodiscard]] float progress() const noexcept { return progress_; }
    [[nodiscard]] bool isDone() const noexcept { return done_; }
    [[nodiscard]] bool allowSceneActivation() const noexcept { return allowActivation_; }
    // While false, a load stops at progress 0.9 and the scene stays inactive.
    void setAllowSceneActivation(bool allow) noexcept { allowActivation_ = allow; }
    // Called once when the operation is done (at once when it already is).
    void onCompleted(std::function<void(AsyncOperation&)> fn);
    [[nodiscard]] Scene* scene() const noexcept { return scene_; }
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

private:
    friend class Runtime;
    float progress_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
    Scene* scene_ = nullptr;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

struct RuntimeOptions {
    std::filesystem::path assetsDir;  // empty: none (scenes are built in code)
    std::filesystem::path dataDir;    // persistent data folder
    bool editorMode = false;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    [[nodiscard]] static Runtime& current();
    [[nodiscard]] static Runtime* currentOrNull() noexcept;

    [[nodiscard]] const RuntimeOptions& options() const noexcept { return options_; }
    [[nodiscard]] TimeState& timeState() noexcept { return time_; }

    // --- Frames ---
    // Runs one frame that took `frameSeconds` of real time. Refused (std::logic_error) while a
    // frame is running, i.e. from a hook.
    void tick(float frameSeconds);
    // Runs `frames` frames of `frameSeconds` each.
    void step(int frames, float frameSeconds = 1.0f / 60.0f);
    // Frame time for the target frame rate (1/60 when unset).
    [[nodiscard]] float targetFrameSeconds() const;

    // --- Application ---
    void requestQuit() noexcept { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }
    // Sends onApplicationQuit to every component; further ticks do nothing. Runs once.
    void quit();
    [[nodiscard]] bool hasQuit() const noexcept { return quitDone_; }
    // True from the moment quit() begins.
    [[nodiscard]] bool isQuitting() const noexcept { return quitting_; }
    void setFocus(bool focused);
    void setPaused(bool paused);
    [[nodiscard]] bool focused() const noexcept { return focused_; }
    int targetFrameRate = -1;
    int vSyncCount = 1;

    // --- Scenes ---
    // A new, empty, running scene (tests and tools build content into it in code).
    Scene& createScene(std::string name);
    [[nodiscard]] Scene* activeScene() const noexcept { return active_; }
    void setActiveScene(Scene& scene);
    // Loaded scenes in load order, without the persistent scene.
    [[nodiscard]] const std::vector<Scene*>& scenes() const noexcept { return scenes_; }
    [[nodiscard]] Scene& persistentScene() noexcept { return *persistent_; }
    // Loads at the end of this frame (single: replacing every loaded scene).
    std::shared_ptr<AsyncOperation> loadScene(std::unique_ptr<SceneSource> source, LoadSceneMode mode);
    // Builds over the next frames; activates when built and allowed.
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::unique_ptr<SceneSource> source, LoadSceneMode mode);
    // Unloads at the end of this frame. When it was the active scene, the first of the remaining
    // scenes in load order becomes active (none when none remain).
    std::shared_ptr<AsyncOperation> unloadScene(Scene& scene);
    // An operation that is done at once and failed with `error` (a load that could not begin).
    static std::shared_ptr<AsyncOperation> failedOperation(std::string error);
    // Listeners of finished loads; the token removes the listener.
    int addSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn);
    void removeSceneLoadedListener(int token);
    int addSceneUnloadedListener(std::function<void(Scene&)> fn);
    void removeSceneUnloadedListener(int token);
    // Called by loads that fail: the message of the failure (file, object, field).
    std::function<void(const std::string&)> onLoadError;

    // --- Objects ---
    // A new object at the root of the active scene (a scene is made when there is none).
    SceneObject& createObject(std::string name);
    // engine::destroy / destroyImmediate. Template prototypes (owned by the asset database) are
    // refused with an error.
    void destroyLater(Object& obj, float delaySeconds);
    void destroyNow(Object& obj);
    // Calls fn for each object of the loaded scenes (persistent scene first), parents first.
    void forEachObject(const std::function<bool(SceneObject&)>& fn, bool includeInactive) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject(
            [&](SceneObject& o) {
                found = o.getComponent<T>();
                if (found && !includeInactive) {
                    if constexpr (requires(T * t) { t->enabled(); })
                        if (!static_cast<Component*>(found)->enabled()) found = nullptr;
                }
                return found == nullptr;
            },
            includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject(
            [&](SceneObject& o) {
                for (T* t : o.getComponents<T>())
                    if (includeInactive || static_cast<Component*>(t)->enabled()) out.push_back(t);
                return true;
            },
            includeInactive);
        return out;
    }
    [[nodiscard]] SceneObject* find(std::string_view name) const;
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;

    // --- Modules ---
    template <class M>
    M& module() {
        auto it = modules_.find(std::type_index(typeid(M)));
        if (it != modules_.end()) return static_cast<M&>(*it->second);
        auto m = std::make_unique<M>();
        M& ref = *m;
        addModule(std::type_index(typeid(M)), std::move(m));
        return ref;
    }
    template <class M>
    M* findModule() const {
        auto it = modules_.find(std::type_index(typeid(M)));
        return it == modules_.end() ? nullptr : static_cast<M*>(it->second.get());
    }

    // --- Transform journal ---
    // Once enabled, every transform whose world placement may have changed is listed once until
    // the next drain (a parent's move lists its descendants too). Lets a system that mirrors
    // transforms (physics) pay per change instead of per object.
    void enableTransformJournal() noexcept {
        journalOn_ = true;
        Transform::s_journalling_ = true;
    }
    // The transforms changed since the last drain; destroyed ones are left out. Valid until the
    // end of the frame.
    std::vector<Transform*> drainTransformJournal();
    // The same into `out` (cleared first), so a caller can keep one buffer.
    void drainTransformJournal(std::vector<Transform*>& out);

    // --- Routines (started through Component::startRoutine) ---
    void stopRoutine(const RoutineHandle& handle);
    void stopRoutinesOf(const Component& owner);
    [[nodiscard]] int runningRoutineCount() const;

    [[nodiscard]] bool isBuilding(const Scene* s) const noexcept { return s && !s->loaded_; }

private:
    friend class Object;
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class Scene;
    friend class CoreAccess;
    friend class RoutineScheduler;

    // Internal entry points (SceneObject, Component and CoreAccess reach them).
    void componentAttached(Component& c);
    void activationChanged(SceneObject& obj, bool nowActive);
    void componentEnabledChanged(Component& c);
    void retire(std::unique_ptr<Object> obj);  // memory released at a safe point
    [[nodiscard]] ObjectTable& objects() noexcept { return *objects_; }
    [[nodiscard]] RoutineScheduler& routines() noexcept { return *routines_; }

    struct PendingLoad {
        std::unique_ptr<SceneSource> source;
        LoadSceneMode mode;
        bool async;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> scene;
        float built = 0;
    };
    struct PendingUnload {
        Scene* scene;
        std::shared_ptr<AsyncOperation> op;
    };
    struct DelayedDestroy {
        std::shared_ptr<detail::Liveness> target;
        double at;
    };

    void addModule(std::type_index type, std::unique_ptr<RuntimeModule> m);
    template <class F>
    void forModules(F&& f);
    void flushStarts();
    void runList(int which);
    void compactLists();
    void processDestroys();
    void processSceneLoads(int round = 0);
    void activateScene(Scene& scene);
    void unloadNow(Scene& scene);
    // `batch`: the object stays listed in its parent or scene until compactDetached() (so that
    // destroying many siblings costs one pass over their list, not one per object).
    void destroyObjectNow(SceneObject& obj, bool batch = false);
    void destroyComponentNow(Component& c);
    void compactDetached();
    [[nodiscard]] bool refuseProtected(const Object& obj, const char* where) const;
    void awakeAndEnable(SceneObject& obj);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void addToLists(Component& c);
    void removeFromLists(Component& c);
    void freeRetired();
    void guarded(Component& c, const char* hook, void (Component::*fn)());
    void finishOp(AsyncOperation& op);
    // Calls `call` on every active, enabled, awoken component of the loaded scenes.
    void notifyActive(const std::function<void(Component&)>& call);

    std::unique_ptr<ObjectTable> objects_;  // first made, last gone
    RuntimeOptions options_;
    TimeState time_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Scene*> scenes_;  // owned
    Scene* active_ = nullptr;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<PendingUnload> pendingUnloads_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::shared_ptr<detail::Liveness>> pendingDestroys_;
    std::vector<std::unique_ptr<Object>> retired_;
    std::vector<Component*> lists_[3];  // update, fixedUpdate, lateUpdate of started components; nullptr = removed
    bool listsDirty_ = false;
    std::vector<std::shared_ptr<detail::Liveness>> startQueue_;  // components to start
    std::vector<std::shared_ptr<detail::Liveness>> detachPending_;  // parents and scenes to compact
    friend class Transform;
    bool journalOn_ = false;
    std::vector<Transform*> journal_;
    RoutineScheduler* routines_ = nullptr;  // a module: made with the runtime
    std::map<std::type_index, std::unique_ptr<RuntimeModule>> modules_;
    std::vector<RuntimeModule*> moduleOrder_;
    std::vector<RuntimeModule*> modulesAddedInPhase_;  // joined after the phase that made them
    bool inModulePhase_ = false;
    std::map<int, std::function<void(Scene&, LoadSceneMode)>> loadedListeners_;
    std::map<int, std::function<void(Scene&)>> unloadedListeners_;
    int nextToken_ = 1;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    bool quitting_ = false;
    bool focused_ = true;
    bool inTick_ = false;
};

// Facades over the current runtime.
SceneObject& createObject(std::string name);
template <class T>
T* findObjectOfType(bool includeInactive = false) {
    return Runtime::current().findObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false) {
    return Runtime::current().findObjectsOfType<T>(includeInactive);
}

}  // namespace engine
