#pragma once
// The data of an animation state machine: parameters, and per layer the states (each with the
// length of its animation in seconds), the default state and the transitions between states.
// Animators play it; one controller may serve many animators.
//
// File form (a data asset):
//   {"type": "AnimatorController", "fields": {
//     "parameters": [{"name": "Run", "type": 2}, {"name": "speedMultiplier", "defaultFloat": 1}],
//     "layers": [{"name": "Base Layer", "defaultState": "Idle",
//                 "states": [{"name": "Idle", "length": 1.5}, {"name": "Run", "length": 0.8}],
//                 "transitions": [{"from": "Idle", "to": "Run", "duration": 0.1,
//                                  "conditions": [{"parameter": "Run", "mode": 0}]}]}]}}

#include "engine/render/SharedAsset.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;

    static void reflect(TypeBuilder<AnimatorParameter>& t);
};

// If: a bool or trigger is set; IfNot: a bool is not set; the others compare a float or int
// parameter with the threshold.
enum class AnimatorConditionMode { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;

    static void reflect(TypeBuilder<AnimatorCondition>& t);
};

struct AnimatorTransition {
    // Source state; empty: from any state.
    std::string from;
    std::string to;
    // With an exit time the transition waits until the source reaches that normalised time
    // (below 1: that point of every loop).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // Length of the cross-fade: seconds when fixedDuration, else in normalised time of the source.
    float duration = 0.25f;
    bool fixedDuration = false;
    // Normalised time the target starts at.
    float offset = 0;
    // A transition from any state may also restart the state it comes from.
    bool canTransitionToSelf = false;
    // All must hold. A transition without conditions needs an exit time.
    std::vector<AnimatorCondition> conditions;

    static void reflect(TypeBuilder<AnimatorTransition>& t);
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds of one play of the state's animation at speed 1
    float speed = 1.0f;
    bool loop = true;
    // Optional float parameters: a multiplier of the speed, and an offset added to the cycle.
    std::string speedParameter;
    std::string cycleOffsetParameter;

    static void reflect(TypeBuilder<AnimatorState>& t);
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    float weight = 1.0f;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    static void reflect(TypeBuilder<AnimatorLayer>& t);
};

class AnimatorController : public SharedAsset {
public:
    AnimatorController();
    ~AnimatorController() override;

    // A run-time controller (built in code).
    static std::shared_ptr<AnimatorController> create();

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Builders for code: add to the first layer (made when missing). Return *this.
    AnimatorController& addState(std::string name, float length, bool loop = true, float speed = 1.0f);
    AnimatorController& addParameter(std::string name, AnimatorParameterType type, float defaultValue = 0);
    AnimatorController& addTransition(AnimatorTransition transition);

    static void reflect(TypeBuilder<AnimatorController>& t);
};

}  // namespace engine
