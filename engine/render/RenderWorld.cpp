#include "engine/render/RenderWorld.h"

#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SharedAsset.h"

namespace engine {

RenderWorld& RenderWorld::current() { return Runtime::current().module<RenderWorld>(); }

// Creates nothing: no runtime or no registry yet both give nullptr, so a component being disabled
// cannot bring a registry into being.
RenderWorld* RenderWorld::find() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->findModule<RenderWorld>() : nullptr;
}

void RenderWorld::onAfterRoutines() {
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // advance() calls no outside code, so the lists cannot change under these loops.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        a->advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    }
    // Only the live systems are walked; the stopped ones drop out here, keeping the order.
    size_t kept = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
        ParticleSystem* p = live_[i];
        if (p->isPlaying()) p->advance(p->useUnscaledTime ? unscaled : scaled);
        if (p->isStopped()) {
            p->live_ = false;
            continue;
        }
        live_[kept++] = p;
    }
    live_.resize(kept);
}

// The pointer is borrowed; the map keeps its share of the asset.
SharedAsset* RenderWorld::findShared(std::string_view key) const {
    auto it = shared_.find(key);
    return it == shared_.end() ? nullptr : it->second.get();
}

void RenderWorld::keepShared(std::string key, std::shared_ptr<SharedAsset> asset) {
    shared_[std::move(key)] = std::move(asset);
}

}  // namespace engine
