/*
 * Runs the state machines of an AnimatorController, one per layer, and holds the parameter values
 * that steer them. Binding copies the controller's parameters and layers into run-time records;
 * public calls go through ensureBound, which repeats this when the controller's version changes.
 * Each advance moves the current state, and during a fade the next one too, then looks for a
 * transition to start. State times are kept in state lengths, so 1.5 is halfway through the second
 * pass. Parameters are shared by all layers, and states and parameters are matched by name hash.
 */
#include "engine/render/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Below this a state counts as having no length (it would divide time by zero).
constexpr float kMinLength = 1e-4f;
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// The result may be negative, since the unsigned hash is reinterpreted as int: "a" hashes to
// 0xE40C292C, which is -468965076. Callers can keep the number and use the int overloads to skip
// hashing on each call.
int Animator::stringToHash(std::string_view name) {
    // FNV-1a, 32 bits.
    std::uint32_t h = 2166136261u;
    // Bytes are taken as unsigned so that those above 127 do not sign-extend into the upper bits
    // of the hash.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Binds at once, so parameters return to their defaults and layers to their default states, even
// when the same controller is set again.
void Animator::setController(AnimatorController* controller) {
    controller_.reset(controller);
    bind();
}

void Animator::rebind() { bind(); }

// Rebinds in three cases: nothing was bound yet, the controller's version moved on, or the
// controller is gone while its layers remain. It is const because getters call it too, hence the
// cast. A rebind discards parameter values and play positions, and invalidates pointers into
// params_ and layers_.
void Animator::ensureBound() const {
    AnimatorController* c = controller_.get();
    if (!bound_ || (c && c->version() != boundVersion_) || (!c && !layers_.empty()))
        const_cast<Animator*>(this)->bind();
}

void Animator::bind() {
    // Set before the controller is looked at, so an animator without one also counts as bound and
    // is not rebuilt on each call.
    bound_ = true;
    params_.clear();
    layers_.clear();
    AnimatorController* c = controller_.get();
    if (!c) {
        boundVersion_ = 0;
        return;
    }
    boundVersion_ = c->version();
    for (const AnimatorParameter& p : c->parameters) {
        const int h = stringToHash(p.name);
        // Compared by hash, as all later lookups are, so a second entry with the same hash could
        // not be reached anyway.
        if (std::any_of(params_.begin(), params_.end(), [h](const Param& q) { return q.hash == h; })) {
            Log::warning(
                fmt::format("[Animator::bind] '{0}': parameter '{1}' is declared twice; the first counts",
                            c->name(), p.name));
            continue;
        }
        // A trigger starts unset whatever its declared default, otherwise it could fire a
        // transition on the first advance.
        params_.push_back(Param{h, p.name, p.type, p.defaultFloat, p.defaultInt,
                                p.defaultBool && p.type != AnimatorParameterType::Trigger});
    }
    // Turns a parameter name into an index into params_, so the per-frame code needs no search. -1
    // means no parameter, either because the name is empty or because no float parameter matches.
    // The indices hold until the next bind, which rebuilds both lists.
    const auto paramIndex = [&](const std::string& name) {
        if (name.empty()) return -1;
        const int h = stringToHash(name);
        for (size_t i = 0; i < params_.size(); ++i)
            if (params_[i].hash == h && params_[i].type == AnimatorParameterType::Float)
                return static_cast<int>(i);
        Log::warning(fmt::format("[Animator::bind] '{0}': state parameter '{1}' is not a float parameter",
                                 c->name(), name));
        return -1;
    };
    layers_.reserve(c->layers.size());
    for (const AnimatorLayer& src : c->layers) {
        LayerRun l;
        // The layer is copied, so edits to the controller's data take effect here at the next
        // bind, which a changed version brings about.
        l.data = src;
        for (size_t i = 0; i < l.data.states.size(); ++i) {
            const AnimatorState& s = l.data.states[i];
            // Entries are added in the order of data.states, so a position in l.states and the
            // stored index refer to the same state.
            l.states.push_back(StateRef{stringToHash(s.name), static_cast<int>(i),
                                        paramIndex(s.speedParameter), paramIndex(s.cycleOffsetParameter)});
        }
        // The first state is the fallback default; -1 marks a layer without states, which
        // advanceLayer skips.
        l.current = l.states.empty() ? -1 : 0;
        if (!l.data.defaultState.empty()) {
            // An unknown default name only logs a warning and leaves the first state in place.
            const int d = stateIndex(l, l.data.defaultState);
            if (d >= 0)
                l.current = d;
            else
                Log::warning(
                    fmt::format("[Animator::bind] '{0}': default state '{1}' of layer '{2}' does not exist",
                                c->name(), l.data.defaultState, l.data.name));
        }
        layers_.push_back(std::move(l));
    }
}

// --- lookups ---

int Animator::stateIndex(const LayerRun& l, int hash) const {
    // The first match wins when two states share a name. -1 means not found, and callers must
    // check for it before indexing.
    for (size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int Animator::stateIndex(const LayerRun& l, std::string_view name) const {
    return stateIndex(l, stringToHash(name));
}

// Used to make log messages readable when a caller passed just a hash. Parameters are searched
// before states, and an unknown hash is printed as a number, such as "#42".
std::string Animator::nameOfHash(int hash) const {
    for (const Param& p : params_)
        if (p.hash == hash) return p.name;
    for (const LayerRun& l : layers_)
        for (const StateRef& s : l.states)
            if (s.hash == hash) return l.data.states[s.index].name;
    return fmt::format("#{0}", hash);
}

// The parameter multiplies the state's own speed: speed 2 with a parameter of 0.5 plays at 1. Zero
// holds the state still and a negative product runs it backwards. The state index must be valid.
float Animator::stateSpeed(const LayerRun& l, int state) const {
    const StateRef& s = l.states[state];
    float v = l.data.states[s.index].speed;
    if (s.speedParam >= 0) v *= params_[s.speedParam].f;
    return v;
}

// The lower bound keeps the divisions in advanceLayer and fadeHash finite for a state of length 0.
float Animator::lengthOf(const LayerRun& l, int state) const {
    return std::max(kMinLength, l.data.states[l.states[state].index].length);
}

AnimatorStateInfo Animator::info(const LayerRun& l, int state, float time) const {
    AnimatorStateInfo out;
    // A layer without states has current -1 and reports a default-constructed info.
    if (state < 0) return out;
    const StateRef& s = l.states[state];
    const AnimatorState& d = l.data.states[s.index];
    out.nameHash = s.hash;
    out.name = d.name;
    // The cycle offset is added only to the reported time. Exit times are tested against the
    // layer's own time, without it. The value is not wrapped for looping states, so it can exceed
    // 1.
    out.normalizedTime = time + (s.offsetParam >= 0 ? params_[s.offsetParam].f : 0.0f);
    // This is the length as declared, without the minimum that lengthOf applies.
    out.length = d.length;
    out.speed = stateSpeed(l, state);
    out.loop = d.loop;
    return out;
}

int Animator::layerCount() const {
    ensureBound();
    return static_cast<int>(layers_.size());
}

int Animator::getLayerIndex(std::string_view layerName) const {
    ensureBound();
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].data.name == layerName) return static_cast<int>(i);
    return -1;
}

bool Animator::hasState(int layer, int stateHash) const {
    ensureBound();
    return layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           stateIndex(layers_[layer], stateHash) >= 0;
}

// During a fade this is still the state being faded from; the one coming in is reported by
// getNextStateInfo. A layer out of range gives a default info.
AnimatorStateInfo Animator::getCurrentStateInfo(int layer) const {
    ensureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& l = layers_[layer];
    return info(l, l.current, l.time);
}

AnimatorStateInfo Animator::getNextStateInfo(int layer) const {
    ensureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& l = layers_[layer];
    return l.next < 0 ? AnimatorStateInfo{} : info(l, l.next, l.nextTime);
}

bool Animator::isInTransition(int layer) const {
    ensureBound();
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].next >= 0;
}

AnimatorTransitionInfo Animator::getTransitionInfo(int layer) const {
    ensureBound();
    // isInTransition also checks the layer's range, so the indexing below needs no test of its
    // own.
    if (!isInTransition(layer)) return {};
    const LayerRun& l = layers_[layer];
    AnimatorTransitionInfo out;
    // The hash names the state being faded to, not the transition.
    out.nameHash = l.states[l.next].hash;
    out.duration = l.fadeDuration;
    // With 0.5 s elapsed of a 2 s fade the progress is 0.25.
    out.progress = l.fadeDuration > 0 ? std::min(1.0f, l.fadeElapsed / l.fadeDuration) : 1.0f;
    return out;
}

// --- playing ---

std::vector<Animator::LayerRun*> Animator::targetLayers(int layer, int stateHash, std::string_view name,
                                                        const char* method) {
    // Binding has to come first, because the returned pointers lead into layers_ and a later bind
    // would leave them dangling.
    ensureBound();
    std::vector<LayerRun*> out;
    if (!controller_) {
        Log::warning(fmt::format("[Animator::{0}] '{1}' has no controller", method, sceneObject().name()));
        return out;
    }
    // With kAllLayers, each layer that has the state is returned and the others are passed over
    // silently. In both branches a returned layer is known to contain the state, so callers can
    // use stateIndex without checking for -1.
    if (layer == kAllLayers) {
        for (LayerRun& l : layers_)
            if (stateIndex(l, stateHash) >= 0) out.push_back(&l);
    } else if (layer >= 0 && layer < static_cast<int>(layers_.size()) &&
               stateIndex(layers_[layer], stateHash) >= 0) {
        out.push_back(&layers_[layer]);
    }
    if (out.empty())
        Log::warning(fmt::format("[Animator::{0}] '{1}': state '{2}' could not be found{3}", method,
                                 sceneObject().name(),
                                 name.empty() ? nameOfHash(stateHash) : std::string(name),
                                 layer == kAllLayers ? "" : fmt::format(" on layer {0}", layer)));
    return out;
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
    playHash(stringToHash(state), state, layer, normalizedTime);
}

void Animator::play(int stateHash, int layer, float normalizedTime) {
    playHash(stateHash, {}, layer, normalizedTime);
}

void Animator::playHash(int stateHash, std::string_view name, int layer, float normalizedTime) {
    for (LayerRun* l : targetLayers(layer, stateHash, name, "play")) {
        const int target = stateIndex(*l, stateHash);
        // Must be read before the fade is cleared below: replaying the current state during a fade
        // does not count as the same and restarts it.
        const bool same = target == l->current && l->next < 0;
        l->next = -1;
        l->fadeElapsed = l->fadeDuration = 0;
        // Without an explicit time, a state already playing alone carries on from where it is, and
        // any other starts at 0. An explicit time is applied in both cases.
        if (normalizedTime == kKeepTime) {
            if (!same) l->time = 0;
        } else {
            l->time = normalizedTime;
        }
        l->current = target;
    }
}

// Both times are in state lengths, while seconds is real time. An example: with B at 0.3 in a fade
// from A to B, a new fade to C drops A and starts from B at 0.3.
void Animator::startFade(LayerRun& l, int target, float seconds, float targetTime, float startProgress) {
    // A fade begun during a fade starts from the state that was fading in, where it has got to.
    if (l.next >= 0) {
        l.current = l.next;
        l.time = l.nextTime;
    }
    // Written as a negation so that NaN also lands here, along with zero and negative durations.
    // The layer then cuts to the target at once, with no fade left pending.
    if (!(seconds > 0)) {
        l.current = target;
        l.time = targetTime;
        l.next = -1;
        l.fadeElapsed = l.fadeDuration = 0;
        return;
    }
    l.next = target;
    l.nextTime = targetTime;
    l.fadeDuration = seconds;
    // A start progress of 0.25 in a 2 s fade begins with 0.5 s already elapsed; values outside 0
    // to 1 are clamped.
    l.fadeElapsed = std::clamp(startProgress, 0.0f, 1.0f) * seconds;
}

// Duration is a fraction of the source state's length and the offset a fraction of the target's.
// The fixed-time variants take both in seconds; normalizedTransitionTime is a fraction of the fade
// in either case.
void Animator::crossFade(std::string_view state, float normalizedDuration, int layer,
                         float normalizedTimeOffset, float normalizedTransitionTime) {
    fadeHash(stringToHash(state), state, normalizedDuration, true, layer, normalizedTimeOffset,
             normalizedTransitionTime);
}

void Animator::crossFade(int stateHash, float normalizedDuration, int layer, float normalizedTimeOffset,
                         float normalizedTransitionTime) {
    fadeHash(stateHash, {}, normalizedDuration, true, layer, normalizedTimeOffset, normalizedTransitionTime);
}

void Animator::crossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
    fadeHash(stringToHash(state), state, seconds, false, layer, fixedTimeOffset, normalizedTransitionTime);
}

void Animator::crossFadeInFixedTime(int stateHash, float seconds, int layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
    fadeHash(stateHash, {}, seconds, false, layer, fixedTimeOffset, normalizedTransitionTime);
}

void Animator::fadeHash(int stateHash, std::string_view name, float duration, bool normalized, int layer,
                        float offset, float normalizedTransitionTime) {
    // Durations are worked out per layer, since the states involved can have different lengths on
    // each.
    for (LayerRun* l :
         targetLayers(layer, stateHash, name, normalized ? "crossFade" : "crossFadeInFixedTime")) {
        const int target = stateIndex(*l, stateHash);
        if (normalized) {
            // Measured in the length of the state faded from (the one fading in, during a fade).
            const int source = l->next >= 0 ? l->next : l->current;
            // A duration of 0.25 from a state 2 s long becomes 0.5 s. The state's speed does not
            // enter into it.
            const float seconds = source >= 0 ? duration * lengthOf(*l, source) : 0.0f;
            startFade(*l, target, seconds, offset, normalizedTransitionTime);
        } else {
            // Seconds are converted to the target's own time: an offset of 0.5 s into a state 2 s
            // long starts it at 0.25.
            startFade(*l, target, duration, offset / lengthOf(*l, target), normalizedTransitionTime);
        }
    }
}

// All conditions must hold, so an empty list passes. A condition on an unknown parameter fails the
// whole transition, even in IfNot mode.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const int h = stringToHash(c.parameter);
        const auto it =
            std::find_if(params_.begin(), params_.end(), [h](const Param& p) { return p.hash == h; });
        if (it == params_.end()) return false;
        // Brings every type to a float for comparing with the threshold; bools and triggers count
        // as 1 or 0.
        const float value = it->type == AnimatorParameterType::Float ? it->f
                            : it->type == AnimatorParameterType::Int ? static_cast<float>(it->i)
                                                                     : (it->b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = it->b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !it->b;
                break;
            case AnimatorConditionMode::Greater:
                ok = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = value != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears just the triggers named by the transition being taken; others stay set. As layers advance
// in order and share parameters, a trigger used by one layer is already off for the layers after
// it.
void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        const int h = stringToHash(c.parameter);
        for (Param& p : params_)
            if (p.hash == h && p.type == AnimatorParameterType::Trigger) p.b = false;
    }
}

void Animator::advanceLayer(LayerRun& l, float dt) {
    if (l.current < 0) return;
    const float before = l.time;
    // A step of 0.1 s at speed 2 in a state 4 s long adds 0.05. The total is not wrapped, which
    // the exit-time test below relies on to tell loops apart.
    l.time += dt * stateSpeed(l, l.current) / lengthOf(l, l.current);
    if (l.next >= 0) {
        l.nextTime += dt * stateSpeed(l, l.next) / lengthOf(l, l.next);
        // The fade runs on the animator's scaled time, independent of the speeds of the two
        // states.
        l.fadeElapsed += dt;
        if (l.fadeElapsed >= l.fadeDuration) {
            // The incoming state takes over with the time it has reached, so there is no jump when
            // the fade ends. Transitions out of it are first checked on the next advance.
            l.current = l.next;
            l.time = l.nextTime;
            l.next = -1;
            l.fadeElapsed = l.fadeDuration = 0;
        }
        return;  // transitions are not checked while a fade runs
    }
    const std::string& currentName = l.data.states[l.states[l.current].index].name;
    // List order is priority: the first transition that passes all tests is taken.
    for (const AnimatorTransition& t : l.data.transitions) {
        // An empty from matches any current state; canTransitionToSelf then decides whether it may
        // restart the state it is in.
        const bool fromAny = t.from.empty();
        if (!fromAny && t.from != currentName) continue;
        if (fromAny && !t.canTransitionToSelf && t.to == currentName) continue;
        if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire on every frame
        if (t.hasExitTime) {
            // Reached when the time passes exitTime (below 1: that point of any loop) this frame.
            bool reached;
            if (t.exitTime >= 1.0f) {
                // From 1 upwards the exit time is one absolute point: 1.5 is passed once, midway
                // through the second loop, and does not come round again unless the time is set
                // back.
                reached = before < t.exitTime && l.time >= t.exitTime;
            } else {
                // k is the latest loop whose exit point has been reached. With exitTime 0.75 and a
                // step from 1.70 to 1.80, k is 1 and the point 1.75 lies inside the step, so it
                // counts. Before the first exit point k is -1. Comparing with the previous time
                // makes each point count in a single frame.
                const float k = std::floor(l.time - t.exitTime);
                reached = k >= 0 && before < k + t.exitTime && l.time >= k + t.exitTime;
            }
            if (!reached) continue;
        }
        // Checked only in the frame that passes the exit point, so a condition that becomes true
        // later waits for the next time the point is passed.
        if (!conditionsHold(t)) continue;
        const int target = stateIndex(l, t.to);
        if (target < 0) {
            Log::warning(fmt::format("[Animator::advance] '{0}': transition to unknown state '{1}'",
                                     sceneObject().name(), t.to));
            continue;
        }
        // Done after the target is known to exist, so a transition that cannot be taken leaves its
        // triggers set.
        consumeTriggers(t);
        // Without fixedDuration the duration is a fraction of the current state's length: 0.25 of
        // 2 s is 0.5 s. It is computed before startFade, which may replace l.current.
        const float seconds = t.fixedDuration ? t.duration : t.duration * lengthOf(l, l.current);
        // The offset goes in as the target's normalized time, also when the duration is fixed.
        startFade(l, target, seconds, t.offset, 0);
        // At most one transition starts per layer and advance.
        break;
    }
}

// A speed of 0 freezes times and fades, yet transitions without an exit time can still start,
// since their conditions are evaluated regardless.
void Animator::advance(float seconds) {
    ensureBound();
    const float dt = seconds * speed;
    for (LayerRun& l : layers_) advanceLayer(l, dt);
}

// --- parameters ---

const Animator::Param* Animator::findParam(int hash, std::string_view name, AnimatorParameterType type,
                                           const char* method) const {
    // May rebuild params_, so the returned pointer should be used straight away and not stored.
    ensureBound();
    for (const Param& p : params_) {
        if (p.hash != hash) continue;
        // Triggers read and write like bools where a bool is asked for.
        const bool boolLike = type == AnimatorParameterType::Bool && p.type == AnimatorParameterType::Trigger;
        if (p.type == type || boolLike) return &p;
        // An animator not attached to an object has no owner to name, so its own name is logged
        // instead.
        Log::warning(fmt::format("[Animator::{0}] '{1}': parameter '{2}' has another type", method,
                                 ownerOrNull() ? sceneObject().name() : this->name(), p.name));
        return nullptr;
    }
    Log::warning(fmt::format("[Animator::{0}] '{1}': parameter '{2}' does not exist", method,
                             ownerOrNull() ? sceneObject().name() : this->name(),
                             name.empty() ? nameOfHash(hash) : std::string(name)));
    return nullptr;
}

Animator::Param* Animator::findParam(int hash, std::string_view name, AnimatorParameterType type,
                                     const char* method) {
    // The cast is sound because this overload is called on a non-const Animator, whose params_ are
    // themselves not const.
    return const_cast<Param*>(static_cast<const Animator*>(this)->findParam(hash, name, type, method));
}

// Matches a parameter of any type and logs nothing, which makes it suitable for probing before a
// setter or getter that would warn.
bool Animator::hasParameter(int hash) const {
    ensureBound();
    return std::any_of(params_.begin(), params_.end(), [hash](const Param& p) { return p.hash == hash; });
}

// As in the other setters, a missing or differently typed parameter is logged by findParam and the
// value dropped; the getters return 0 or false then.
void Animator::setFloat(std::string_view name, float value) {
    if (Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Float, "setFloat"))
        p->f = value;
}
void Animator::setFloat(int hash, float value) {
    if (Param* p = findParam(hash, {}, AnimatorParameterType::Float, "setFloat")) p->f = value;
}
float Animator::getFloat(std::string_view name) const {
    const Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Float, "getFloat");
    return p ? p->f : 0.0f;
}
float Animator::getFloat(int hash) const {
    const Param* p = findParam(hash, {}, AnimatorParameterType::Float, "getFloat");
    return p ? p->f : 0.0f;
}

void Animator::setInteger(std::string_view name, int value) {
    if (Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Int, "setInteger"))
        p->i = value;
}
void Animator::setInteger(int hash, int value) {
    if (Param* p = findParam(hash, {}, AnimatorParameterType::Int, "setInteger")) p->i = value;
}
int Animator::getInteger(std::string_view name) const {
    const Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Int, "getInteger");
    return p ? p->i : 0;
}
int Animator::getInteger(int hash) const {
    const Param* p = findParam(hash, {}, AnimatorParameterType::Int, "getInteger");
    return p ? p->i : 0;
}

void Animator::setBool(std::string_view name, bool value) {
    if (Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Bool, "setBool")) p->b = value;
}
void Animator::setBool(int hash, bool value) {
    if (Param* p = findParam(hash, {}, AnimatorParameterType::Bool, "setBool")) p->b = value;
}
bool Animator::getBool(std::string_view name) const {
    const Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Bool, "getBool");
    return p && p->b;
}
bool Animator::getBool(int hash) const {
    const Param* p = findParam(hash, {}, AnimatorParameterType::Bool, "getBool");
    return p && p->b;
}

// The trigger stays set across frames until a transition using it is taken, resetTrigger or
// setBool clears it, or a rebind resets all parameters.
void Animator::setTrigger(std::string_view name) {
    if (Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Trigger, "setTrigger"))
        p->b = true;
}
void Animator::setTrigger(int hash) {
    if (Param* p = findParam(hash, {}, AnimatorParameterType::Trigger, "setTrigger")) p->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Param* p = findParam(stringToHash(name), name, AnimatorParameterType::Trigger, "resetTrigger"))
        p->b = false;
}
void Animator::resetTrigger(int hash) {
    if (Param* p = findParam(hash, {}, AnimatorParameterType::Trigger, "resetTrigger")) p->b = false;
}

// --- lifecycle ---

void Animator::onEnable() {
    // Binding first means the animator has its layers ready by the time it joins the RenderWorld.
    ensureBound();
    RenderWorld::current().add(this);
}

void Animator::onDisable() {
    // Uses find and tolerates null, so disabling without a world does nothing. Play state and
    // parameters are kept for the next enable.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    // The controller is a property rather than a plain field so that reading it goes through
    // setController and binds at once; writing the member directly would bypass that. As a
    // consequence, setting it by name also resets parameters and states.
    t.property<Ref<AnimatorController>>(
         "controller", [](const Animator& a) { return Ref<AnimatorController>(a.controller()); },
         [](Animator& a, const Ref<AnimatorController>& c) { a.setController(c.get()); })
        .field("speed", &Animator::speed)
        .field("updateMode", &Animator::updateMode);
}

ENGINE_TYPE(Animator, Component)

}  // namespace engine
