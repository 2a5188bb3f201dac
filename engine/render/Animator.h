#pragma once
// The animation player: plays an AnimatorController's state machine. Each layer is in one
// state at a time, or cross-fading from one to the next; the current state's normalised time
// advances by frame time × speed ÷ state length (1 = one full play; it goes on counting past 1:
// 2.5 is halfway through the third loop of a looping state, or the end held for a non-looping one).
// Transitions of the controller fire when their conditions hold (consuming the triggers they test) and, if
// they have one, at their exit time. play() switches at once; crossFade() fades over a duration.
//
// Animators advance once per frame after the components' routines, while the component is
// enabled and its object active. Disabling keeps the state: enabling again continues from it.
// States and parameters are named, or given by Animator::stringToHash of the name.

#include "engine/core/Component.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/AssetHandle.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 1 };

struct AnimatorStateInfo {
    int nameHash = 0;
    std::string name;
    float normalizedTime = 0;  // whole loops plus the fraction of the current one
    float length = 0;          // seconds at speed 1
    float speed = 1;           // the state's speed with its multiplier parameter
    bool loop = true;
    [[nodiscard]] bool isName(std::string_view n) const { return n == name; }
};

struct AnimatorTransitionInfo {
    int nameHash = 0;    // of the state faded to
    float progress = 0;  // 0..1 through the fade
    float duration = 0;  // seconds
};

class Animator : public Component {
public:
    // Playing time given to play(): keep the time when the state is already playing, else start at 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    // Layer given to play() and crossFade(): every layer that has the state.
    static constexpr int kAllLayers = -1;

    Animator();
    ~Animator() override;

    // The 32-bit hash that names states and parameters.
    [[nodiscard]] static int stringToHash(std::string_view name);

    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    [[nodiscard]] AnimatorController* controller() const noexcept { return controller_.get(); }
    // Binds a controller; every layer goes to its default state and the parameters to their defaults.
    void setController(AnimatorController* controller);
    void setController(const std::shared_ptr<AnimatorController>& controller) {
        setController(controller.get());
    }
    // Re-reads the controller and restarts like setController. Edits made through the
    // controller's builders are picked up by themselves; direct edits of its lists need this.
    void rebind();

    // --- playing ---
    void play(std::string_view state, int layer = kAllLayers, float normalizedTime = kKeepTime);
    void play(int stateHash, int layer = kAllLayers, float normalizedTime = kKeepTime);
    // Fades to `state` over `normalizedDuration` of the current state's length; the target starts
    // at `normalizedTimeOffset`; the fade begins `normalizedTransitionTime` (0..1) of the way through.
    void crossFade(std::string_view state, float normalizedDuration, int layer = kAllLayers,
                   float normalizedTimeOffset = 0, float normalizedTransitionTime = 0);
    void crossFade(int stateHash, float normalizedDuration, int layer = kAllLayers,
                   float normalizedTimeOffset = 0, float normalizedTransitionTime = 0);
    // The same with the fade in seconds and the target's start in seconds.
    void crossFadeInFixedTime(std::string_view state, float seconds, int layer = kAllLayers,
                              float fixedTimeOffset = 0, float normalizedTransitionTime = 0);
    void crossFadeInFixedTime(int stateHash, float seconds, int layer = kAllLayers, float fixedTimeOffset = 0,
                              float normalizedTransitionTime = 0);
    // Moves the animator on by `seconds` of its update time (the runtime calls this each frame).
    void advance(float seconds);

    // --- parameters (a missing one, or one of another type, logs a warning and is left alone) ---
    void setFloat(std::string_view name, float value);
    void setFloat(int hash, float value);
    [[nodiscard]] float getFloat(std::string_view name) const;
    [[nodiscard]] float getFloat(int hash) const;
    void setInteger(std::string_view name, int value);
    void setInteger(int hash, int value);
    [[nodiscard]] int getInteger(std::string_view name) const;
    [[nodiscard]] int getInteger(int hash) const;
    void setBool(std::string_view name, bool value);
    void setBool(int hash, bool value);
    // Also reads whether a trigger is pending.
    [[nodiscard]] bool getBool(std::string_view name) const;
    [[nodiscard]] bool getBool(int hash) const;
    // A trigger stays set until a transition that tests it fires, or it is reset.
    void setTrigger(std::string_view name);
    void setTrigger(int hash);
    void resetTrigger(std::string_view name);
    void resetTrigger(int hash);
    [[nodiscard]] bool hasParameter(std::string_view name) const { return hasParameter(stringToHash(name)); }
    [[nodiscard]] bool hasParameter(int hash) const;

    // --- state ---
    [[nodiscard]] int layerCount() const;
    [[nodiscard]] int getLayerIndex(std::string_view layerName) const;
    [[nodiscard]] bool hasState(int layer, int stateHash) const;
    [[nodiscard]] AnimatorStateInfo getCurrentStateInfo(int layer = 0) const;
    // The state being faded to (empty info when not in a transition).
    [[nodiscard]] AnimatorStateInfo getNextStateInfo(int layer = 0) const;
    [[nodiscard]] bool isInTransition(int layer = 0) const;
    [[nodiscard]] AnimatorTransitionInfo getTransitionInfo(int layer = 0) const;
    // Shorthands for layer 0: the current state's name ("" without a controller) and normalised time.
    [[nodiscard]] std::string currentStateName(int layer = 0) const {
        return getCurrentStateInfo(layer).name;
    }
    [[nodiscard]] float normalizedTime(int layer = 0) const {
        return getCurrentStateInfo(layer).normalizedTime;
    }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Animator>& t);

private:
    struct Param {
        int hash;
        std::string name;
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct StateRef {
        int hash;
        int index;            // into the layer's states
        int speedParam = -1;  // index into params_
        int offsetParam = -1;
    };
    // A layer as bound: a copy of the controller's layer, so later edits of the controller
    // cannot pull data out from under a playing animator.
    struct LayerRun {
        AnimatorLayer data;
        std::vector<StateRef> states;
        int current = -1;
        float time = 0;
        int next = -1;  // fading to, or -1
        float nextTime = 0;
        float fadeElapsed = 0;
        float fadeDuration = 0;
    };

    void ensureBound() const;
    void bind();
    // `name` is the caller's text for messages (empty when it gave a hash).
    Param* findParam(int hash, std::string_view name, AnimatorParameterType type, const char* method);
    const Param* findParam(int hash, std::string_view name, AnimatorParameterType type,
                           const char* method) const;
    [[nodiscard]] std::string nameOfHash(int hash) const;
    [[nodiscard]] int stateIndex(const LayerRun& l, int hash) const;
    [[nodiscard]] int stateIndex(const LayerRun& l, std::string_view name) const;
    [[nodiscard]] float stateSpeed(const LayerRun& l, int state) const;
    [[nodiscard]] AnimatorStateInfo info(const LayerRun& l, int state, float time) const;
    [[nodiscard]] float lengthOf(const LayerRun& l, int state) const;
    // The layers `layer` names (kAllLayers: every layer with the state); logs when there is none.
    std::vector<LayerRun*> targetLayers(int layer, int stateHash, std::string_view name, const char* method);
    void playHash(int stateHash, std::string_view name, int layer, float normalizedTime);
    void fadeHash(int stateHash, std::string_view name, float seconds, bool normalized, int layer,
                  float offset, float normalizedTransitionTime);
    void startFade(LayerRun& l, int target, float seconds, float targetTime, float startProgress);
    void advanceLayer(LayerRun& l, float dt);
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);

    AssetHandle<AnimatorController> controller_;
    mutable bool bound_ = false;
    std::uint32_t boundVersion_ = 0;
    std::vector<Param> params_;
    std::vector<LayerRun> layers_;
};

}  // namespace engine
