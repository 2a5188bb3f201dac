#include "engine/render/ParticleSystem.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class ParticleSystemTest : public RuntimeTest {
protected:
    // A system that does nothing until a test plays it, with particles that outlive the test.
    ParticleSystem& make(const std::string& name = "Fx") {
        SceneObject& o = scene().createObject(name);
        auto& ps = o.addComponent<ParticleSystem>();
        ps.stop(true, ParticleStopBehavior::StopEmittingAndClear);  // it played on being enabled
        ps.playOnAwake = false;
        ps.startLifetime = 100.0f;
        // With no steady rate, particles come only from what a test adds: a rate, bursts or
        // emit().
        ps.rateOverTime = 0;
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmissionFollowsRateAndBursts) {
    ParticleSystem& ps = make();
    ps.rateOverTime = 10;
    ps.play();
    frames(60);
    // 60 frames are one second, so 10 per second gives 10; the 30 frames after it add 5.
    EXPECT_EQ(ps.particleCount(), 10);
    frames(30);
    EXPECT_EQ(ps.particleCount(), 15);

    struct Case {
        const char* what;
        // In order, a burst holds its time, its count, its number of cycles and the interval
        // between them.
        std::vector<ParticleBurst> bursts;
        float duration;
        int framesRun;
        int expected;
    };
    // The first two rows run to 0.483 s and 0.517 s, a frame on either side of 0.5 s, so rounding
    // cannot decide them. Three cycles of 4 make 12. With a duration of 1 s, 125 frames last 2.08
    // s, so the burst fires at 0, 1 and 2 s, 3 × 5 = 15.
    const Case cases[] = {
        {"burst waits for its time", {{0.5f, 7, 1, 0.01f}}, 5, 29, 0},
        {"burst at its time", {{0.5f, 7, 1, 0.01f}}, 5, 31, 7},
        {"three cycles 0.1 s apart", {{0.0f, 4, 3, 0.1f}}, 5, 60, 12},
        {"repeats every loop of the duration", {{0.0f, 5, 1, 0.01f}}, 1, 125, 15},
        {"two bursts", {{0.0f, 1, 1, 0.01f}, {0.2f, 2, 1, 0.01f}}, 5, 60, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Systems of earlier rows stay in the scene and keep running; the counts are per system,
        // so they don't mix.
        ParticleSystem& b = make(c.what);
        b.bursts = c.bursts;
        b.duration = c.duration;
        b.play();
        frames(c.framesRun);
        EXPECT_EQ(b.particleCount(), c.expected);
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndTheSystemStopsWhenItsLastParticleDies) {
    ParticleSystem& ps = make();
    ps.rateOverTime = 20;
    ps.startLifetime = 0.5f;
    EXPECT_TRUE(ps.isStopped());
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_TRUE(ps.isEmitting());
    frames(60);
    const int alive = ps.particleCount();
    // 20 per second with a life of 0.5 s keeps about 10 alive; one more or less depends on which
    // side of a frame a birth or death falls.
    EXPECT_NEAR(alive, 10, 1);  // half a second's worth

    ps.stop();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());  // until the last particle has died
    EXPECT_FALSE(ps.isStopped());
    const long long emitted = ps.emittedCount();
    // After 15 frames, 0.25 s, the older half has died. The 16 frames further down bring it to
    // 0.517 s, just past the life of the last particle.
    frames(15);
    EXPECT_EQ(ps.emittedCount(), emitted);
    EXPECT_LT(ps.particleCount(), alive);
    EXPECT_TRUE(ps.isAlive());
    frames(16);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_FALSE(ps.isAlive());

    // Stopping with clearing ends it at once; playing again starts a fresh cycle.
    ps.play();
    frames(30);
    ASSERT_GT(ps.particleCount(), 0);
    ps.stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
    ps.play();
    // time() is read before any frame has run, so a fresh cycle must show exactly 0.
    EXPECT_FLOAT_EQ(ps.time(), 0.0f);
}

TEST_F(ParticleSystemTest, NonLoopingSystemEmitsForItsDurationOnly) {
    ParticleSystem& ps = make();
    ps.looping = false;
    ps.duration = 1.0f;
    ps.rateOverTime = 10;
    ps.startLifetime = 0.25f;
    ps.play();
    frames(60);
    EXPECT_EQ(ps.emittedCount(), 10);
    // Six more frames carry the system clearly past its duration of 1 s, so the checks don't hang
    // on rounding at the boundary.
    frames(6);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_EQ(ps.emittedCount(), 10);
    // The last particle is born by about 1 s and lives 0.25 s; after 86 frames, 1.43 s, it is gone
    // and the system has stopped.
    frames(20);
    EXPECT_TRUE(ps.isStopped());
    // Playing while still draining would restart as well; from stopped it certainly does.
    ps.play();
    frames(30);
    // Half a second at 10 per second gives 5. A count carried over from the first run would be 15,
    // so play() from stopped resets it.
    EXPECT_EQ(ps.emittedCount(), 5);
}

TEST_F(ParticleSystemTest, ParticlesMoveInTheirSimulationSpace) {
    ParticleSystem& local = make("Local");
    ParticleSystem& world = make("World");
    for (ParticleSystem* ps : {&local, &world}) {
        ps->shape = ParticleShape::Box;
        // A box without size puts each particle exactly at the emitter, so the expected positions
        // need no tolerance for a random start.
        ps->shapeBoxSize = Vector3(0);
        ps->startSpeed = 2.0f;
        ps->transform().setPosition({5, 0, 0});
        ps->play();
        ps->emit(1);
    }
    world.simulationSpace = ParticleSimulationSpace::World;
    // The particle emitted in the loop predates the change of space, so it is cleared and replaced
    // by one that starts in world space.
    world.clear();
    world.emit(1);  // emitted in world space from (5, 0, 0)

    frames(30);  // half a second along +Z at 2 units per second
    for (ParticleSystem* ps : {&local, &world}) {
        ASSERT_EQ(ps->particleCount(), 1);
        // worldPosition() hides the difference between the spaces, so one check serves both
        // systems.
        const Vector3 p = ps->worldPosition(ps->particles()[0]);
        EXPECT_NEAR(p.x, 5.0f, 1e-4f);
        EXPECT_NEAR(p.z, 1.0f, 1e-3f);
    }
    // Moving the emitter carries local particles along and leaves world ones where they are.
    local.transform().setPosition({0, 3, 0});
    world.transform().setPosition({0, 3, 0});
    EXPECT_NEAR(local.worldPosition(local.particles()[0]).y, 3.0f, 1e-4f);
    EXPECT_NEAR(world.worldPosition(world.particles()[0]).y, 0.0f, 1e-4f);

    // Gravity pulls down in world space: about g t² / 2 after t seconds.
    world.gravityModifier = 1.0f;
    world.clear();
    world.emit(1);  // from (0, 3, 0) now
    frames(60);
    // After one second the drop is 9.81 / 2 = 4.905, from 3 down to −1.905. The wide tolerance
    // allows for motion summed in frame steps. In world space the stored position needs no
    // conversion.
    EXPECT_NEAR(world.particles()[0].position.y, 3.0f - 9.81f * 0.5f, 0.15f);
}

TEST_F(ParticleSystemTest, PauseAndTimeScaleFreezeTheSimulation) {
    ParticleSystem& ps = make();
    // 60 per second is one particle per frame, so the counts below equal the frames that ran.
    ps.rateOverTime = 60;
    ps.play();
    frames(10);
    ps.pause();
    EXPECT_TRUE(ps.isPaused());
    const long long n = ps.emittedCount();
    frames(10);
    EXPECT_EQ(ps.emittedCount(), n);
    ps.play();  // resumes where it was
    EXPECT_TRUE(ps.isPlaying());
    frames(10);
    // Ten more, not twenty: the paused frames are not made up for.
    EXPECT_EQ(ps.emittedCount(), n + 10);

    Time::setTimeScale(0);
    frames(10);
    EXPECT_EQ(ps.emittedCount(), n + 10);
    // Unscaled time goes on at time scale 0, so the same system emits again without a new play().
    ps.useUnscaledTime = true;
    frames(10);
    EXPECT_EQ(ps.emittedCount(), n + 20);
}

TEST_F(ParticleSystemTest, PlayOnAwakeChildrenDeactivationAndTheCap) {
    SceneObject& parentObj = scene().createObject("Parent");
    // Added directly rather than through make(), which would switch off the automatic start tested
    // here.
    auto& parent = parentObj.addComponent<ParticleSystem>();
    EXPECT_TRUE(parent.isPlaying());  // plays when enabled by default
    parent.stop();

    SceneObject& childObj = scene().createObject("Child");
    childObj.transform().setParent(&parentObj.transform());
    auto& child = childObj.addComponent<ParticleSystem>();
    child.playOnAwake = false;
    // The child is stopped by itself, so its playing afterwards can only come from the parent's
    // play().
    child.stop();
    parent.play();
    EXPECT_TRUE(child.isPlaying());
    // false limits the stop to this system; the child goes on emitting.
    parent.stop(false);
    EXPECT_FALSE(parent.isEmitting());
    EXPECT_TRUE(child.isEmitting());

    child.maxParticles = 3;
    child.emit(10);
    // The cap cuts the request short: of 10 asked for, 3 are made.
    EXPECT_EQ(child.particleCount(), 3);
    childObj.setActive(false);
    // Deactivation clears at once; no frame runs in between.
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_TRUE(child.isStopped());
}

TEST_F(ParticleSystemTest, BurstsAndRangesAreAuthorable) {
    ParticleSystem& ps = make();
    Value v = Value::object();
    Value burst = Value::object();
    // Only time and count are given; the other burst fields keep their defaults, which yield a
    // single burst of 12 in the first frame.
    burst.set("time", Value(0.0));
    burst.set("count", Value(12));
    Value bursts = Value::array();
    bursts.push(burst);
    v.set("bursts", bursts);
    Value range = Value::array();
    range.push(Value(1.0));
    range.push(Value(2.0));
    // A two-element array becomes a range from 1 to 2, while the single number for startSize
    // becomes a range of one value.
    v.set("startLifetime", range);
    v.set("startSize", Value(0.5));
    readFields(ps, v);
    ASSERT_EQ(ps.bursts.size(), 1u);
    EXPECT_EQ(ps.bursts[0].count, 12);
    EXPECT_EQ(ps.startLifetime, MinMax(1, 2));
    EXPECT_EQ(ps.startSize, MinMax(0.5f));
    ps.play();
    frames(1);
    // Stops here on a wrong count, since the loop below would pass without checking anything if
    // there were no particles.
    ASSERT_EQ(ps.particleCount(), 12);
    for (const Particle& p : ps.particles()) {
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 2.0f);
        EXPECT_FLOAT_EQ(p.size, 0.5f);
    }
    // Writing mirrors reading: a real range comes out as an array, with the maximum at index 1.
    const Value written = getField(ps, "startLifetime");
    ASSERT_TRUE(written.isArray());
    EXPECT_DOUBLE_EQ(written.asArray()[1].asDouble(), 2.0);
}

// A level holds a system per piece and per shop but plays one now and then: only the systems that
// play, die out or are paused are walked each frame.
TEST_F(ParticleSystemTest, OnlySystemsThatAreNotStoppedAreLive) {
    std::vector<ParticleSystem*> idle;
    for (int i = 0; i < 200; ++i) idle.push_back(&make(fmt::format("Idle{0}", i)));
    ParticleSystem& fx = make();
    const auto& live = RenderWorld::current().liveParticleSystems();
    frames(1);
    EXPECT_TRUE(live.empty());

    fx.startLifetime = 0.25f;
    fx.play();
    fx.play();  // once in the list, however often it is played
    fx.emit(3);
    EXPECT_EQ(live, std::vector<ParticleSystem*>{&fx});
    fx.stop();
    frames(10);
    EXPECT_EQ(live.size(), 1u);  // dying out
    fx.pause();
    frames(30);
    EXPECT_EQ(live.size(), 1u);  // paused with particles left
    fx.play();
    frames(30);
    EXPECT_TRUE(fx.isStopped());
    EXPECT_TRUE(live.empty());

    // Disabled while live: out of every list at once.
    fx.play();
    fx.emit(1);
    fx.setEnabled(false);
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(std::count(RenderWorld::current().particleSystems().begin(),
                         RenderWorld::current().particleSystems().end(), &fx),
              0);
}

// One world-space system stands for many emitters: each emitAt throws from its own point, tinted,
// with the system's shape, speed and rotation.
TEST_F(ParticleSystemTest, EmitAtThrowsFromThePointGivenInItsTint) {
    ParticleSystem& ps = make();
    ps.simulationSpace = ParticleSimulationSpace::World;
    ps.shape = ParticleShape::Box;
    ps.shapeBoxSize = Vector3(0);
    ps.startSpeed = 2.0f;
    ps.startColor = Color(1, 1, 1, 0.5f);
    ps.transform().setPosition({100, 0, 0});
    ps.transform().setRotation(math::euler(-90, 0, 0));  // +Z turned to world up
    ps.emitAt({1, 2, 3}, Color(0.5f, 0.25f, 1, 1), 2);
    ps.emitAt({-4, 0, 0}, Color::white(), 1);
    ASSERT_EQ(ps.particleCount(), 3);
    const Particle& first = ps.particles()[0];
    EXPECT_NEAR(math::distance(first.position, Vector3(1, 2, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(first.velocity.y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(first.startColor.g, 0.25f);
    EXPECT_FLOAT_EQ(first.startColor.a, 0.5f);
    EXPECT_NEAR(ps.particles()[2].position.x, -4.0f, 1e-4f);
    frames(30);
    EXPECT_NEAR(ps.particles()[0].position.y, 3.0f, 1e-3f);
}

}  // namespace
