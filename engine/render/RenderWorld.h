#pragma once
// The render-side registry of the running runtime: the enabled cameras, lights, renderers,
// particle systems, world texts, animators and environments, in the order they were enabled. Components add themselves
// on enable and leave on disable, so a drawing backend walks these lists instead of the scenes.

#include "engine/core/Runtime.h"
#include "engine/render/RenderStats.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
class Camera;
class Environment;
class Light;
class ParticleSystem;
class Renderer;
class SharedAsset;
class WorldText;

class RenderWorld final : public RuntimeModule {
public:
    // The current runtime's registry (made on first use).
    [[nodiscard]] static RenderWorld& current();
    // The current runtime's registry when it exists, else nullptr (used while tearing down).
    [[nodiscard]] static RenderWorld* find();

    [[nodiscard]] const std::vector<Camera*>& cameras() const noexcept { return cameras_; }
    [[nodiscard]] const std::vector<Light*>& lights() const noexcept { return lights_; }
    [[nodiscard]] const std::vector<Renderer*>& renderers() const noexcept { return renderers_; }
    [[nodiscard]] const std::vector<ParticleSystem*>& particleSystems() const noexcept { return particles_; }
    // The enabled particle systems that are not stopped (playing, dying out or paused): what is
    // advanced and drawn. A level holds a system per piece and per shop; only a few ever play.
    [[nodiscard]] const std::vector<ParticleSystem*>& liveParticleSystems() const noexcept { return live_; }
    [[nodiscard]] const std::vector<WorldText*>& worldTexts() const noexcept { return texts_; }
    [[nodiscard]] const std::vector<Animator*>& animators() const noexcept { return animators_; }
    [[nodiscard]] const std::vector<Environment*>& environments() const noexcept { return environments_; }

    // Registration (called by the components themselves).
    void add(Camera* c) { cameras_.push_back(c); }
    void remove(Camera* c) { erase(cameras_, c); }
    void add(Light* l) { lights_.push_back(l); }
    void remove(Light* l) { erase(lights_, l); }
    void add(Renderer* r) { renderers_.push_back(r); }
    void remove(Renderer* r) { erase(renderers_, r); }
    void add(ParticleSystem* p) { particles_.push_back(p); }
    void remove(ParticleSystem* p) {
        erase(particles_, p);
        erase(live_, p);
    }
    // A registered system that starts playing or emitting joins the live list (once); it leaves
    // after the first advance that finds it stopped.
    void addLive(ParticleSystem* p) { live_.push_back(p); }
    void add(WorldText* t) { texts_.push_back(t); }
    void remove(WorldText* t) { erase(texts_, t); }
    void add(Animator* a) { animators_.push_back(a); }
    void remove(Animator* a) { erase(animators_, a); }
    void add(Environment* e) { environments_.push_back(e); }
    void remove(Environment* e) { erase(environments_, e); }

    // Animators and particle systems advance here, after the components' routines.
    void onAfterRoutines() override;

    // Counters of the last drawn frame (the drawing backend fills them).
    [[nodiscard]] RenderStats& stats() noexcept { return stats_; }
    [[nodiscard]] const RenderStats& stats() const noexcept { return stats_; }

    // Run-time assets shared by name within this runtime (the primitive meshes, the default
    // material). Released with the runtime.
    [[nodiscard]] SharedAsset* findShared(std::string_view key) const;
    void keepShared(std::string key, std::shared_ptr<SharedAsset> asset);

private:
    template <class T>
    static void erase(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Renderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    std::vector<ParticleSystem*> live_;
    std::vector<WorldText*> texts_;
    std::vector<Animator*> animators_;
    std::vector<Environment*> environments_;
    std::map<std::string, std::shared_ptr<SharedAsset>, std::less<>> shared_;
    RenderStats stats_;
};

}  // namespace engine
