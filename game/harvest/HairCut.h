#pragma once
// A hair tuft (its collider is a trigger). While the vehicle's blade (a collider on layer
// LayerMasks::SAW) stays inside, cutting time accumulates; once it reaches cutDuration the tuft
// is cut: it disappears and throws its hair piece (topHair: an inactive child with a rigid body,
// a collider and a GroundTouchCheck). A regrowing tuft (canRespawn) throws a copy and grows back
// after respawnTimer; a one-shot tuft throws the piece itself and is destroyed a second later.
// Time cut so far is kept when the blade leaves early. The cut throws a burst of strands in the
// tuft's hair colour from the level's HairBurst, when there is one.
//
// While the vehicle (tag "Player") is inside, the tuft holds it: Events::STOP_PLAYER true on
// entry, false on exit and when the cut completes.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/RoutineSlots.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
class ParticleSystem;
class SceneObject;
class Collider;
}  // namespace engine

class HairCut : public engine::Component {
public:
    // Seconds cut so far.
    float cuttingTime = 0;
    // Seconds of cutting the tuft needs.
    float cutDuration = 0;
    // The blade is inside the tuft's trigger.
    bool inTrigger = false;
    // Played while the blade cuts.
    engine::Ref<engine::ParticleSystem> cutParticle;
    // The piece thrown by the cut.
    engine::Ref<engine::SceneObject> topHair;
    // Throw strength.
    float force = 0;
    // Seconds before a regrowing tuft starts to grow back, and seconds the growth takes.
    float respawnTimer = 0;
    float growingTime = 0;
    // Throw direction of the last cut.
    engine::Vector3 offset{0};
    // True: regrowing tuft; false: one-shot tuft.
    bool canRespawn = false;

    static constexpr float kParticleLift = 0.2f;
    static constexpr float kParticleStopDelay = 0.5f;
    static constexpr float kOneShotDestroyDelay = 1.0f;
    // Height of the burst above the tuft's base, in the tuft's own units (its mesh is about 1 high).
    static constexpr float kBurstLift = 0.6f;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    // Whether a cut is in progress (the blade is in, or was in and the cut routine still runs).
    [[nodiscard]] bool isCutting() const;

    static void reflect(engine::TypeBuilder<HairCut>& t);

private:
    engine::Routine cut();
    engine::Routine regrow();
    engine::Routine stopParticleLater();
    void completeCut();
    void throwPiece(engine::SceneObject& piece);
    void burstStrands();
    void stopPlayer(bool stop);

    engine::RoutineSlots slots_;
};
