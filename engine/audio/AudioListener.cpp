/*
 * Keeps the enabled listeners and the master volume in a module of the current runtime, so both
 * belong to that runtime and not to the process. Enabling appends a listener and disabling removes
 * it, and the most recently enabled one is active.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace engine {

namespace {

// The runtime's enabled listeners, in enable order.
class AudioListeners final : public RuntimeModule {
public:
    std::vector<AudioListener*> list;
    float volume = 1.0f;
};

// Null without a runtime or module; readers then fall back to no listener, an empty list or volume
// 1.
AudioListeners* findListeners() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->findModule<AudioListeners>() : nullptr;
}

}  // namespace

AudioListener::AudioListener() = default;
AudioListener::~AudioListener() = default;

AudioListener* AudioListener::active() {
    AudioListeners* l = findListeners();
    // When the last one is disabled, the one enabled before it takes over.
    return (l && !l->list.empty()) ? l->list.back() : nullptr;
}

const std::vector<AudioListener*>& AudioListener::enabledListeners() {
    static const std::vector<AudioListener*> none;
    AudioListeners* l = findListeners();
    return l ? l->list : none;
}

float AudioListener::volume() {
    AudioListeners* l = findListeners();
    return l ? l->volume : 1.0f;
}

void AudioListener::setVolume(float volume) {
    Runtime::current().module<AudioListeners>().volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioListener::onEnable() { Runtime::current().module<AudioListeners>().list.push_back(this); }

void AudioListener::onDisable() {
    // Goes through findListeners so that disabling still works when no runtime is current.
    if (AudioListeners* l = findListeners()) std::erase(l->list, this);
}

void AudioListener::reflect(TypeBuilder<AudioListener>&) {}

ENGINE_TYPE(AudioListener, Component)

}  // namespace engine
