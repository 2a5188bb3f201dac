/*
 * Carries a tuft from first contact to regrowth or removal. The trigger callbacks set inTrigger
 * and start a routine; cut() counts the time and hands over to completeCut(), which hides the
 * tuft, throws the piece and starts the follow-up routines. cuttingTime outlives a single contact,
 * and regrow() returns it to zero so that the tuft can be cut again.
 */
#include "game/harvest/HairCut.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Random.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "framework/audio/AudioPlayer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/LayerMasks.h"
#include "game/flow/Tags.h"
#include "game/harvest/GroundTouchCheck.h"
#include "game/harvest/HairBurst.h"

using engine::Vector3;
namespace math = engine::math;

void HairCut::stopPlayer(bool stop) {
    Telvo::Event<bool> e(Events::STOP_PLAYER, stop);
    Telvo::TelvoExtensions::dispatchEvent(*this, e);
}

bool HairCut::isCutting() const { return slots_.running("cut"); }

void HairCut::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.sceneObject();
    if (o.layer() == LayerMasks::SAW) {
        inTrigger = true;
        // One cut at a time: a routine still waiting for its frame picks the blade up again,
        // and a second one would count the same frames twice.
        slots_.start(*this, "cut", cut());
        // The effect keeps its own x and z and takes its height from the blade: a blade at y 1
        // puts it at 1.2.
        if (engine::ParticleSystem* p = cutParticle.get()) {
            engine::Transform& pt = p->transform();
            const Vector3 at = pt.position();
            pt.setPosition({at.x, other.transform().position().y + kParticleLift, at.z});
            p->play();
        }
    }
    if (o.compareTag(Tags::PLAYER)) stopPlayer(true);
}

void HairCut::onTriggerExit(engine::Collider& other) {
    engine::SceneObject& o = other.sceneObject();
    if (o.layer() == LayerMasks::SAW) {
        // The routine is left running: cut() sees the flag after its current wait, and that last
        // frame still counts.
        inTrigger = false;
        if (engine::ParticleSystem* p = cutParticle.get()) p->stop();
    }
    if (o.compareTag(Tags::PLAYER)) stopPlayer(false);
}

engine::Routine HairCut::cut() {
    // Time is added after the wait, so a cutDuration of 0 still takes one frame. A time equal to
    // cutDuration waits one more frame if the blade is in, and completes at once if it has left.
    while (inTrigger && cuttingTime <= cutDuration) {
        co_await engine::endOfFrame();
        cuttingTime += engine::Time::deltaTime();
    }
    if (cuttingTime < cutDuration) co_return;  // the blade left early; the time is kept
    completeCut();
}

void HairCut::completeCut() {
    Telvo::AudioPlayer::PlaySFX(Telvo::AudioFX::Cut, false, false);
    burstStrands();
    if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(false);
    if (auto* c = getComponent<engine::Collider>()) c->setEnabled(false);
    if (engine::SceneObject* piece = topHair.get()) {
        auto* touch = piece->getComponent<GroundTouchCheck>();
        if (canRespawn) {
            // Cleared before the copy is made: an id here would tie the piece to a one-shot tuft,
            // while this tuft stays in the level.
            if (touch) touch->parentID = 0;
            engine::Transform& pt = piece->transform();
            engine::SceneObject& copy =
                engine::instantiate(*piece, pt.position(), pt.rotation(), &transform());
            copy.transform().setParent(nullptr, true);
            copy.setActive(true);
            throwPiece(copy);
            startRoutine(regrow());
        } else {
            // Detached before the tuft is scheduled for destruction, so the piece is no longer its
            // child when the tuft goes.
            piece->transform().setParent(nullptr, true);
            piece->setActive(true);
            if (touch) touch->parentID = sceneObject().instanceId();
            throwPiece(*piece);
            engine::destroy(sceneObject(), kOneShotDestroyDelay);
        }
    }
    stopPlayer(false);
    // The stop comes after 0.5 s, within the 1 s destroy delay, so a one-shot tuft is still there
    // to stop its effect.
    startRoutine(stopParticleLater());
}

void HairCut::burstStrands() {
    HairBurst* burst = HairBurst::instance();
    if (!burst) return;
    engine::Color hair = engine::Color::white();
    if (auto* r = getComponent<engine::MeshRenderer>())
        if (const engine::Material* m = r->sharedMaterial()) hair = m->color();
    engine::Transform& t = transform();
    burst->burst(t.position() + Vector3(0, kBurstLift * t.lossyScale().y, 0), hair);
}

void HairCut::throwPiece(engine::SceneObject& piece) {
    // With y fixed at 3 the throw is steep: even the widest case, (1, 3, 1) with length 3.32,
    // sends 0.90 of the impulse upward.
    offset = {engine::Random::range(-1.0f, 1.0f), 3.0f, engine::Random::range(-1.0f, 1.0f)};
    auto* body = piece.getComponent<engine::Rigidbody>();
    if (!body) return;
    body->addForce(math::normalized(offset) * force * 0.75f, engine::ForceMode::Impulse);
    // Flattened so that the piece spins about a level axis; the field keeps this value.
    offset.y = 0;
    body->addTorque(math::normalized(offset) * force * 10.0f, engine::ForceMode::VelocityChange);
}

engine::Routine HairCut::regrow() {
    co_await engine::seconds(respawnTimer);
    if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(true);
    engine::Transform& t = transform();
    const Vector3 full = t.localScale();
    // The collider returns only at full size. The time must go back to 0 too: left above
    // cutDuration, the next touch would skip the wait in cut() and cut the tuft at once.
    engine::Tweens::doScale(t, full, growingTime).from(Vector3(0)).onComplete([this] {
        if (auto* c = getComponent<engine::Collider>()) c->setEnabled(true);
        cuttingTime = 0;
    });
}

engine::Routine HairCut::stopParticleLater() {
    co_await engine::seconds(kParticleStopDelay);
    if (engine::ParticleSystem* p = cutParticle.get()) p->stop();
}

void HairCut::reflect(engine::TypeBuilder<HairCut>& t) {
    t.field("cuttingTime", &HairCut::cuttingTime)
        .field("cutDuration", &HairCut::cutDuration)
        .field("inTrigger", &HairCut::inTrigger)
        .field("cutParticle", &HairCut::cutParticle)
        .field("topHair", &HairCut::topHair)
        .field("force", &HairCut::force)
        .field("respawnTimer", &HairCut::respawnTimer)
        .field("growingTime", &HairCut::growingTime)
        .field("offset", &HairCut::offset)
        .field("canRespawn", &HairCut::canRespawn);
}

ENGINE_TYPE(HairCut, engine::Component)
