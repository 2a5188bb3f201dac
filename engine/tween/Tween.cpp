/*
 * Passes calls on a tween handle on to the engine that made it. Each method first resolves the
 * handle through engine(), then hands itself over, and the engine finds the tween by slot and
 * generation. If the handle cannot be resolved, queries return false or zero and the other calls
 * do nothing. The chainable setters return the same handle either way, so a chain runs to its end
 * even on a tween that is gone.
 */
#include "engine/tween/Tween.h"

#include "engine/math/Color.h"
#include "engine/tween/TweenEngine.h"

namespace engine {

// Looks the engine up afresh in the current runtime on each call, so a handle kept past a
// runtime's end resolves to null.
TweenEngine* Tween::engine() const {
    if (!engine_) return nullptr;
    Runtime* rt = Runtime::currentOrNull();
    TweenEngine* e = rt ? rt->findModule<TweenEngine>() : nullptr;
    // engine_ is only compared, never dereferenced, because it may point to a destroyed engine.
    // The serial covers a new engine built at the same address: the pointers would match, the
    // serials would not.
    return e == engine_ && e->serial() == serial_ ? e : nullptr;
}

bool Tween::isActive() const {
    const TweenEngine* e = engine();
    return e && e->isActive(*this);
}
bool Tween::isPlaying() const {
    const TweenEngine* e = engine();
    return e && e->isPlaying(*this);
}
bool Tween::isComplete() const {
    const TweenEngine* e = engine();
    return e && e->isComplete(*this);
}
int Tween::completedLoops() const {
    const TweenEngine* e = engine();
    return e ? e->completedLoops(*this) : 0;
}
float Tween::elapsed() const {
    const TweenEngine* e = engine();
    return e ? e->elapsed(*this) : 0.0f;
}
float Tween::duration() const {
    const TweenEngine* e = engine();
    return e ? e->duration(*this) : 0.0f;
}

Tween& Tween::setEase(Ease ease) {
    if (TweenEngine* e = engine()) e->setEase(*this, ease);
    return *this;
}
Tween& Tween::setLoops(int loops, LoopType type) {
    if (TweenEngine* e = engine()) e->setLoops(*this, loops, type);
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    if (TweenEngine* e = engine()) e->setDelay(*this, seconds);
    return *this;
}
Tween& Tween::setRelative(bool relative) {
    if (TweenEngine* e = engine()) e->setFlag(*this, TweenEngine::kRelative, relative);
    return *this;
}
Tween& Tween::setSpeedBased(bool speedBased) {
    if (TweenEngine* e = engine()) e->setFlag(*this, TweenEngine::kSpeedBased, speedBased);
    return *this;
}
Tween& Tween::setUpdate(bool ignoreTimeScale) {
    // Unlike relative and speed-based, this may change while the tween runs, since update() picks
    // the time step by this flag in each frame.
    if (TweenEngine* e = engine()) e->setFlag(*this, TweenEngine::kUnscaled, ignoreTimeScale);
    return *this;
}
Tween& Tween::setAutoKill(bool autoKill) {
    // The engine keeps the opposite sense, so the value is inverted: setAutoKill(false) sets
    // kKeepOnComplete.
    if (TweenEngine* e = engine()) e->setFlag(*this, TweenEngine::kKeepOnComplete, !autoKill);
    return *this;
}
Tween& Tween::setLink(Object& owner) {
    if (TweenEngine* e = engine()) e->setLink(*this, owner);
    return *this;
}

Tween& Tween::from(float value) {
    // The address of the parameter is enough, as setFrom copies the float before it returns.
    if (TweenEngine* e = engine()) e->setFrom(*this, &value, 1, TweenValueType::Float);
    return *this;
}
Tween& Tween::from(const Vector2& value) {
    float v[2];
    TweenValueTraits<Vector2>::pack(value, v);
    if (TweenEngine* e = engine()) e->setFrom(*this, v, 2, TweenValueType::Vector2);
    return *this;
}
Tween& Tween::from(const Vector3& value) {
    float v[3];
    TweenValueTraits<Vector3>::pack(value, v);
    if (TweenEngine* e = engine()) e->setFrom(*this, v, 3, TweenValueType::Vector3);
    return *this;
}
Tween& Tween::from(const Color& value) {
    float v[4];
    TweenValueTraits<Color>::pack(value, v);
    // Colours and quaternions both fill four floats, so the type tag is what lets setFrom tell
    // them apart.
    if (TweenEngine* e = engine()) e->setFrom(*this, v, 4, TweenValueType::Color);
    return *this;
}
Tween& Tween::from(const Quaternion& value) {
    float v[4];
    TweenValueTraits<Quaternion>::pack(value, v);
    if (TweenEngine* e = engine()) e->setFrom(*this, v, 4, TweenValueType::Quaternion);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    // An empty function clears the stored callback together with its flag.
    if (TweenEngine* e = engine()) e->setCallback(*this, TweenEngine::Callback::Complete, std::move(fn));
    return *this;
}
Tween& Tween::onStepComplete(std::function<void()> fn) {
    if (TweenEngine* e = engine()) e->setCallback(*this, TweenEngine::Callback::StepComplete, std::move(fn));
    return *this;
}
Tween& Tween::onUpdate(std::function<void()> fn) {
    if (TweenEngine* e = engine()) e->setCallback(*this, TweenEngine::Callback::Update, std::move(fn));
    return *this;
}
Tween& Tween::onKill(std::function<void()> fn) {
    if (TweenEngine* e = engine()) e->setCallback(*this, TweenEngine::Callback::Kill, std::move(fn));
    return *this;
}

void Tween::kill(bool complete) {
    if (TweenEngine* e = engine()) e->kill(*this, complete);
}
void Tween::complete() {
    if (TweenEngine* e = engine()) e->complete(*this);
}
void Tween::rewind(bool includeDelay) {
    if (TweenEngine* e = engine()) e->rewind(*this, includeDelay);
}
void Tween::restart(bool includeDelay) {
    if (TweenEngine* e = engine()) e->restart(*this, includeDelay);
}
void Tween::pause() {
    if (TweenEngine* e = engine()) e->setPaused(*this, true);
}
void Tween::play() {
    // This clears only the paused flag. A completed tween stays complete until a rewind or
    // restart.
    if (TweenEngine* e = engine()) e->setPaused(*this, false);
}
void Tween::togglePause() {
    if (TweenEngine* e = engine()) e->togglePause(*this);
}

}  // namespace engine
