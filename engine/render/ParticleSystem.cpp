/*
 * Runs the playback states, emission and motion of particle systems. The control calls change
 * state_, emitting_ and the particle list at once, while advance() does the timed work: it ages
 * and moves the particles, drops the dead ones, then emits new ones through emitOver() and
 * spawn(). The render world advances only systems in its live list, so whatever starts a system
 * also calls markLive(), which needs the registration made in onEnable(). Randomness comes from
 * one generator per system, which has to be seeded before the first draw.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
// A duration this short would make a looping system spin; nothing authored is shorter.
constexpr float kMinDuration = 0.05f;
}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// This system comes first and is skipped in the search results, so no call acts on it twice.
// Without an owner there is no hierarchy to search and the list holds just this system.
std::vector<ParticleSystem*> ParticleSystem::withChildrenList(bool withChildren) {
    std::vector<ParticleSystem*> out{this};
    if (withChildren && ownerOrNull()) {
        for (ParticleSystem* p : getComponentsInChildren<ParticleSystem>(true))
            if (p != this) out.push_back(p);
    }
    return out;
}

void ParticleSystem::play(bool withChildren) {
    for (ParticleSystem* p : withChildrenList(withChildren)) p->playSelf();
}

// Resuming from pause keeps the clock, the delay and the particles. A system that is already
// emitting is left alone; a stopped or dying-out one starts a new cycle, and particles still in
// flight live on beside the new ones.
void ParticleSystem::playSelf() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (state_ == State::Playing && emitting_) return;
    // Must come before the startDelay draw below: an unseeded generator returns nothing but zeros.
    seedIfNeeded();
    markLive();
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0;
    rateAccumulator_ = 0;
    emitted_ = 0;
    delayLeft_ = startDelay.at(random01());
}

// With no particles left the system stops at once. Otherwise it has to be Playing, even if it was
// paused, because advance() skips other states and the remaining particles would hang frozen.
void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* p : withChildrenList(withChildren)) {
        p->emitting_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->particles_.clear();
        if (p->particles_.empty())
            p->state_ = State::Stopped;
        else if (p->state_ == State::Paused)
            p->state_ = State::Playing;  // the rest die out
    }
}

void ParticleSystem::pause(bool withChildren) {
    for (ParticleSystem* p : withChildrenList(withChildren))
        if (p->state_ == State::Playing) p->state_ = State::Paused;
}

void ParticleSystem::clear(bool withChildren) {
    for (ParticleSystem* p : withChildrenList(withChildren)) {
        p->particles_.clear();
        // A system that is still emitting plays on after a clear; one that was only dying out has
        // nothing left to wait for.
        if (p->state_ == State::Playing && !p->emitting_) p->state_ = State::Stopped;
    }
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    seedIfNeeded();
    spawn(count);
    // Playing with emitting_ off lets advance() move these particles without starting the rate or
    // the bursts, and return to Stopped when the last one dies.
    if (state_ == State::Stopped && !particles_.empty()) {
        state_ = State::Playing;
        emitting_ = false;
    }
    if (!particles_.empty()) markLive();
}

void ParticleSystem::emitAt(const Vector3& position, const Color& tint, int count) {
    if (count <= 0) return;
    // Capping the burst at the pool size keeps the erase below within the list. With maxParticles
    // 1000, 990 alive and a count of 30, over is 20: the 20 oldest go and spawn() has room for all
    // 30.
    count = std::min(count, std::max(0, maxParticles));
    // The oldest come first in the list: they give way to the new burst.
    const int over = static_cast<int>(particles_.size()) + count - std::max(0, maxParticles);
    if (over > 0) particles_.erase(particles_.begin(), particles_.begin() + over);
    seedIfNeeded();
    spawn(count, &position, tint);
    if (state_ == State::Stopped && !particles_.empty()) {
        state_ = State::Playing;
        emitting_ = false;
    }
    if (!particles_.empty()) markLive();
}

void ParticleSystem::markLive() {
    // live_ guards against a second entry in the live list, since addLive() itself does not check
    // for duplicates.
    if (live_ || !registered_) return;
    if (RenderWorld* w = RenderWorld::find()) {
        w->addLive(this);
        live_ = true;
    }
}

// Zero in rng_ means not seeded yet, and the xorshift in random01() can never leave zero, hence
// the non-zero fallback. Seeding happens once: a replay continues the sequence, and a later change
// of randomSeed has no effect.
void ParticleSystem::seedIfNeeded() {
    if (rng_ != 0) return;
    std::uint32_t s = randomSeed != 0 ? randomSeed : static_cast<std::uint32_t>(instanceId()) * 2654435761u;
    rng_ = s != 0 ? s : 0x9E3779B9u;
}

float ParticleSystem::random01() {
    std::uint32_t x = rng_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_ = x;
    // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and always below
    // 1.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::spawn(int count, const Vector3* at, const Color& tint) {
    // Particles beyond the free room are dropped, not queued.
    count = std::min(count, std::max(0, maxParticles - static_cast<int>(particles_.size())));
    for (int i = 0; i < count; ++i) {
        Vector3 pos(0), dir(0, 0, 1);
        switch (shape) {
            case ParticleShape::Cone: {
                // A point on the base disc; the farther out, the more the direction tilts outwards.
                const float r = std::sqrt(random01()), phi = random01() * 2.0f * math::kPi;
                pos = Vector3(std::cos(phi), std::sin(phi), 0) * (r * shapeRadius);
                const float tilt = shapeAngle * math::kDeg2Rad * r;
                dir = Vector3(std::cos(phi) * std::sin(tilt), std::sin(phi) * std::sin(tilt), std::cos(tilt));
                break;
            }
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere: {
                // A uniform z with a uniform angle gives directions spread evenly over the sphere;
                // the hemisphere folds the lower half up. The clamp keeps rounding from putting a
                // negative number under the root.
                const float z = random01() * 2.0f - 1.0f, phi = random01() * 2.0f * math::kPi;
                const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dir = Vector3(s * std::cos(phi), s * std::sin(phi),
                              shape == ParticleShape::Hemisphere ? std::fabs(z) : z);
                // The cube root fills the volume evenly instead of crowding the centre: a draw of
                // 0.125 lands at half the radius.
                pos = dir * (shapeRadius * std::cbrt(random01()));
                break;
            }
            case ParticleShape::Box:
                pos = (Vector3(random01(), random01(), random01()) - Vector3(0.5f)) * shapeBoxSize;
                break;
        }
        Particle p;
        // The floor keeps advance() from dividing the age by zero.
        p.lifetime = std::max(1e-4f, startLifetime.at(random01()));
        p.velocity = dir * startSpeed.at(random01());
        p.position = pos;
        p.startSize = p.size = startSize.at(random01());
        p.startColor = p.color = startColor * tint;
        if (simulationSpace == ParticleSimulationSpace::World) {
            // The shape keeps the system's rotation and scale wherever it is moved to.
            const Transform& t = transform();
            p.position = t.transformPoint(pos);
            // Only the offset from the system's own position is added. With the system at x = 10
            // and a shape point at x = 11, a burst at x = 50 puts the particle at x = 51.
            if (at) p.position += *at - t.position();
            p.velocity = t.transformDirection(p.velocity);
        } else if (at) {
            p.position += *at;
        }
        particles_.push_back(p);
    }
    emitted_ += count;
}

// Emits for the part of the cycle from `from` up to but not including `to`. Fractions of a
// particle carry over in rateAccumulator_: at 10 per second and 0.016 s steps, the seventh step
// reaches 1.12, spawns one and keeps 0.12.
void ParticleSystem::emitOver(float from, float to, float dt) {
    if (!emissionEnabled) return;
    rateAccumulator_ += static_cast<double>(std::max(0.0f, rateOverTime)) * static_cast<double>(dt);
    // A little slack so that a sum of frame times that lands a hair under a whole number counts.
    const int n = static_cast<int>(std::floor(rateAccumulator_ + 1e-6));
    if (n > 0) {
        // The slack can round up a sum just under n, so the remainder is kept from going negative.
        rateAccumulator_ = std::max(0.0, rateAccumulator_ - n);
        spawn(n);
    }
    for (const ParticleBurst& b : bursts) {
        for (int c = 0; c < std::max(1, b.cycles); ++c) {
            const float at = b.time + static_cast<float>(c) * b.interval;
            // The half-open window fires a burst on the border of two steps once. A repeat that
            // falls at or after the cycle's end is not carried into the next cycle.
            if (at >= from && at < to) spawn(b.count);
        }
    }
}

void ParticleSystem::advance(float seconds) {
    if (state_ != State::Playing) return;
    const float dt = seconds * simulationSpeed;
    // Written this way round so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0)) return;

    Vector3 gravity(0, -kGravity * gravityModifier, 0);
    // Local particles move in the system's own axes, so world-down is turned into them each step
    // and stays down when the object rotates.
    if (simulationSpace == ParticleSimulationSpace::Local)
        gravity = transform().inverseTransformDirection(gravity);
    const Color white = Color::white();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float t = std::min(1.0f, p.age / p.lifetime);
        p.color = p.startColor * Color::lerp(white, endColor, t);
        p.size = p.startSize * math::lerp(1.0f, endSize, t);
    }
    // Keeps the survivors in order, which emitAt() relies on to find the oldest. Running before
    // emission frees room under maxParticles for this step's particles, which then start at age 0.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (emitting_) {
        float left = dt;
        if (delayLeft_ > 0) {
            delayLeft_ -= left;
            // Time left after the delay runs out goes to emission: 0.01 s of delay in a 0.016 s
            // step leaves 0.006 s.
            left = delayLeft_ > 0 ? 0.0f : -delayLeft_;
            delayLeft_ = std::max(0.0f, delayLeft_);
        }
        const float cycle = std::max(kMinDuration, duration);
        while (left > 0) {
            // Steps are cut at the cycle's end so that burst windows never wrap. With a duration
            // of 5, time_ at 4.9 and 0.3 s to go, it emits over 4.9 to 5 and then 0 to 0.2.
            const float step = std::min(left, cycle - time_);
            emitOver(time_, time_ + step, step);
            time_ += step;
            left -= step;
            if (time_ >= cycle) {
                if (!looping) {
                    emitting_ = false;
                    time_ = cycle;
                    break;
                }
                time_ = 0;
            }
        }
    }
    if (!emitting_ && particles_.empty()) state_ = State::Stopped;
}

Vector3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == ParticleSimulationSpace::World ? p.position
                                                             : transform().transformPoint(p.position);
}

void ParticleSystem::onEnable() {
    RenderWorld::current().add(this);
    // Must be set before playSelf(), or markLive() would return early and the system would never
    // be advanced.
    registered_ = true;
    if (playOnAwake) playSelf();
}

void ParticleSystem::onDisable() {
    // find() does not create a registry during teardown. remove() takes the system off the live
    // list too, so live_ is reset with it.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
    registered_ = false;
    live_ = false;
    particles_.clear();
    emitting_ = false;
    state_ = State::Stopped;
}

// Lists the public settings only; the running state, such as the particles, clock and generator,
// is left out.
void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("startDelay", &ParticleSystem::startDelay)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shape", &ParticleSystem::shape)
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
        .field("endColor", &ParticleSystem::endColor)
        .field("endSize", &ParticleSystem::endSize)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .field("renderMode", &ParticleSystem::renderMode)
        .field("lengthScale", &ParticleSystem::lengthScale)
        .field("velocityScale", &ParticleSystem::velocityScale);
}

void ParticleBurst::reflect(TypeBuilder<ParticleBurst>& t) {
    t.field("time", &ParticleBurst::time)
        .field("count", &ParticleBurst::count)
        .field("cycles", &ParticleBurst::cycles)
        .field("interval", &ParticleBurst::interval);
}

ENGINE_STRUCT(ParticleBurst)
ENGINE_TYPE(ParticleSystem, Component)
ENGINE_ENUM(ParticleShape, ParticleShape::Cone, ParticleShape::Sphere, ParticleShape::Hemisphere,
            ParticleShape::Box)
ENGINE_ENUM(ParticleSimulationSpace, ParticleSimulationSpace::Local, ParticleSimulationSpace::World)
ENGINE_ENUM(ParticleStopBehavior, ParticleStopBehavior::StopEmittingAndClear,
            ParticleStopBehavior::StopEmitting)
ENGINE_ENUM(ParticleRenderMode, ParticleRenderMode::Billboard, ParticleRenderMode::Stretched)

}  // namespace engine
