#pragma once
// A CPU particle emitter. While playing it spawns particles from its shape at its emission
// rate and bursts, moves them by their velocity (and gravity) and lets them die after their
// lifetime; the drawing backend reads particles(). It advances once per frame after the
// components' routines, in scaled time unless useUnscaledTime.
//
// States: stopped → play() → playing (emitting) → stop() or the end of a non-looping duration →
// playing but no longer emitting until the last particle has died → stopped. pause() freezes
// everything until play().
//
// Directions are in the system's local space: the cone and the box emit along +Z, the sphere in
// every direction, the hemisphere over +Z.
//
// One system can serve many places: emitAt() throws particles from a given point with a tint, so
// that a single world-space system stands for every tuft's burst instead of one system per tuft.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/reflect/FieldCodec.h"

#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

// A value picked at random between two bounds (equal bounds: a constant).
// In files: a number, or [min, max].
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    // The value at `t` in 0..1 between the bounds.
    [[nodiscard]] constexpr float at(float t) const { return min + (max - min) * t; }
    friend constexpr bool operator==(const MinMax&, const MinMax&) = default;
};

template <>
struct FieldCodec<MinMax> {
    static Value write(const MinMax& m, WriteContext&) {
        if (m.min == m.max) return Value(m.min);
        Value a = Value::array();
        a.push(Value(m.min));
        a.push(Value(m.max));
        return a;
    }
    static void read(MinMax& m, const Value& v, ReadContext&) {
        if (v.isNumber()) {
            m = MinMax(static_cast<float>(v.asDouble()));
            return;
        }
        float f[2];
        detail::readFloats<2>(f, v);
        m = MinMax(f[0], f[1]);
    }
};

// `count` particles at `time` seconds into each cycle of the duration, repeated `cycles` times
// `interval` seconds apart.
struct ParticleBurst {
    float time = 0;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;

    static void reflect(TypeBuilder<ParticleBurst>& t);
};

enum class ParticleShape { Cone = 0, Sphere = 1, Hemisphere = 2, Box = 3 };
enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
// Billboard: a camera-facing square of the particle's size. Stretched: a strip along the
// particle's velocity, as wide as its size and lengthScale sizes plus velocityScale seconds of
// its travel long (strands, sparks).
enum class ParticleRenderMode { Billboard = 0, Stretched = 1 };

// One live particle. Position and velocity are in the simulation space (local: relative to the
// system's transform; world: world space).
struct Particle {
    Vector3 position{0};
    Vector3 velocity{0};
    Color startColor = Color::white();
    Color color = Color::white();
    float startSize = 1;
    float size = 1;
    float age = 0;       // seconds since it was emitted
    float lifetime = 1;  // seconds it lives in all
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // --- main settings ---
    float duration = 5.0f;  // seconds of one emission cycle
    bool looping = true;
    MinMax startDelay = 0.0f;
    MinMax startLifetime = 5.0f;
    MinMax startSpeed = 5.0f;
    MinMax startSize = 1.0f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;  // times 9.81 m/s² downwards in world space
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;  // plays whenever the component is enabled
    int maxParticles = 1000;
    // --- emission ---
    bool emissionEnabled = true;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    // --- shape ---
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  // cone: half-angle of the spread in degrees at the rim
    float shapeRadius = 1.0f;  // cone base, sphere and hemisphere radius
    Vector3 shapeBoxSize{1, 1, 1};
    // --- over the lifetime ---
    // The colour is multiplied from 1 towards endColor, the size from 1 towards endSize, over
    // each particle's life.
    Color endColor = Color::white();
    float endSize = 1.0f;
    // Seed of the particle randomness; 0 picks one from the object's instance identifier.
    std::uint32_t randomSeed = 0;
    // --- drawing ---
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2.0f;     // stretched: length in sizes
    float velocityScale = 0.0f;   // stretched: extra length in seconds of travel

    // --- control ---
    void play(bool withChildren = true);
    void stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Emits `count` particles at once (also while stopped: they live out their lifetime).
    void emit(int count);
    // Emits `count` particles from the shape moved to `position` (in the simulation space: world
    // coordinates for a world-space system), their start colour multiplied by `tint`. When the
    // system is full the oldest particles make room, so a burst always shows while the pool stays
    // at maxParticles.
    void emitAt(const Vector3& position, const Color& tint, int count);
    // Advances the simulation by `seconds` (the runtime calls this each frame).
    void advance(float seconds);

    [[nodiscard]] bool isPlaying() const noexcept { return state_ == State::Playing; }
    [[nodiscard]] bool isPaused() const noexcept { return state_ == State::Paused; }
    [[nodiscard]] bool isStopped() const noexcept { return state_ == State::Stopped; }
    [[nodiscard]] bool isEmitting() const noexcept { return emitting_ && state_ != State::Stopped; }
    // Whether it emits or still has live particles.
    [[nodiscard]] bool isAlive() const noexcept { return isEmitting() || !particles_.empty(); }
    // Seconds into the current emission cycle.
    [[nodiscard]] float time() const noexcept { return time_; }
    [[nodiscard]] int particleCount() const noexcept { return static_cast<int>(particles_.size()); }
    [[nodiscard]] const std::vector<Particle>& particles() const noexcept { return particles_; }
    // A particle's position in world space.
    [[nodiscard]] Vector3 worldPosition(const Particle& p) const;
    // Particles emitted since the last play (for counters and tests).
    [[nodiscard]] long long emittedCount() const noexcept { return emitted_; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<ParticleSystem>& t);

private:
    friend class RenderWorld;
    enum class State { Stopped, Playing, Paused };
    std::vector<ParticleSystem*> withChildrenList(bool withChildren);
    void playSelf();
    // Tells the render world that this system has something to advance or draw.
    void markLive();
    // `at`: where the shape is moved to (nullptr: where the system is).
    void spawn(int count, const Vector3* at = nullptr, const Color& tint = Color::white());
    void emitOver(float from, float to, float dt);
    float random01();
    void seedIfNeeded();

    std::vector<Particle> particles_;
    State state_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0;
    float delayLeft_ = 0;
    double rateAccumulator_ = 0;
    long long emitted_ = 0;
    std::uint32_t rng_ = 0;
    bool registered_ = false;  // in the render world's lists (enabled)
    bool live_ = false;        // in the render world's live list
};

}  // namespace engine
