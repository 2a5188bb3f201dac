/*
 * Builds animation state machines in code and registers their data types for reflection. The
 * builders append to the first layer or to the parameter list, end with touch() and return the
 * controller so that calls can be chained. States, transitions and parameters refer to one another
 * by name, and nothing here checks those names.
 */
#include "engine/render/AnimatorController.h"

#include "engine/reflect/TypeRegistry.h"

namespace engine {

AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

std::shared_ptr<AnimatorController> AnimatorController::create() {
    // The returned pointer is the first owner. Keep it until an AssetHandle or another shared_ptr
    // holds the controller, or it is destroyed.
    auto c = makeShared<AnimatorController>();
    c->setName("AnimatorController");
    return c;
}

// Order matters while the layer's defaultState is empty, because the first state added is then the
// default. A repeated name is appended as a second entry, not merged.
AnimatorController& AnimatorController::addState(std::string name, float length, bool loop, float speed) {
    if (layers.empty()) layers.emplace_back();
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    s.speed = speed;
    layers[0].states.push_back(std::move(s));
    touch();
    return *this;
}

AnimatorController& AnimatorController::addParameter(std::string name, AnimatorParameterType type,
                                                     float defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = type;
    // One number fills all three defaults, whatever the type: 2.7 gives 2.7, 2 and true, while 0.5
    // gives 0.5, 0 and true. The value must fit in an int even for a float parameter.
    p.defaultFloat = defaultValue;
    p.defaultInt = static_cast<int>(defaultValue);
    p.defaultBool = defaultValue != 0;
    parameters.push_back(std::move(p));
    touch();
    return *this;
}

// May be called before the states it names are added, since only the names are stored.
AnimatorController& AnimatorController::addTransition(AnimatorTransition transition) {
    if (layers.empty()) layers.emplace_back();
    layers[0].transitions.push_back(std::move(transition));
    touch();
    return *this;
}

// These strings are the keys of the file form, so renaming one stops existing assets from matching
// it.
void AnimatorParameter::reflect(TypeBuilder<AnimatorParameter>& t) {
    t.field("name", &AnimatorParameter::name)
        .field("type", &AnimatorParameter::type)
        .field("defaultFloat", &AnimatorParameter::defaultFloat)
        .field("defaultInt", &AnimatorParameter::defaultInt)
        .field("defaultBool", &AnimatorParameter::defaultBool);
}

void AnimatorCondition::reflect(TypeBuilder<AnimatorCondition>& t) {
    t.field("parameter", &AnimatorCondition::parameter)
        .field("mode", &AnimatorCondition::mode)
        .field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::reflect(TypeBuilder<AnimatorTransition>& t) {
    t.field("from", &AnimatorTransition::from)
        .field("to", &AnimatorTransition::to)
        .field("hasExitTime", &AnimatorTransition::hasExitTime)
        .field("exitTime", &AnimatorTransition::exitTime)
        .field("duration", &AnimatorTransition::duration)
        .field("fixedDuration", &AnimatorTransition::fixedDuration)
        .field("offset", &AnimatorTransition::offset)
        .field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf)
        .field("conditions", &AnimatorTransition::conditions);
}

void AnimatorState::reflect(TypeBuilder<AnimatorState>& t) {
    t.field("name", &AnimatorState::name)
        .field("length", &AnimatorState::length)
        .field("speed", &AnimatorState::speed)
        .field("loop", &AnimatorState::loop)
        .field("speedParameter", &AnimatorState::speedParameter)
        .field("cycleOffsetParameter", &AnimatorState::cycleOffsetParameter);
}

void AnimatorLayer::reflect(TypeBuilder<AnimatorLayer>& t) {
    t.field("name", &AnimatorLayer::name)
        .field("weight", &AnimatorLayer::weight)
        .field("defaultState", &AnimatorLayer::defaultState)
        .field("states", &AnimatorLayer::states)
        .field("transitions", &AnimatorLayer::transitions);
}

void AnimatorController::reflect(TypeBuilder<AnimatorController>& t) {
    t.field("parameters", &AnimatorController::parameters).field("layers", &AnimatorController::layers);
}

// The nested records are registered as plain structs; only the controller is registered as a type
// with a base.
ENGINE_STRUCT(AnimatorParameter)
ENGINE_STRUCT(AnimatorCondition)
ENGINE_STRUCT(AnimatorTransition)
ENGINE_STRUCT(AnimatorState)
ENGINE_STRUCT(AnimatorLayer)
ENGINE_TYPE(AnimatorController, Asset)

}  // namespace engine
