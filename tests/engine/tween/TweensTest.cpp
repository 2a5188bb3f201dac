#include "engine/tween/Tweens.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

constexpr float kStep = 0.25f;  // exact in binary, so times add up exactly

void expectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    testing_support::expectNear(a, b, eps);
}

class TweensTest : public RuntimeTest {
protected:
    TweensTest() { Tweens::setDefaultEase(Ease::Linear); }
    Transform& make(const std::string& name = "obj", Vector3 at = {0, 0, 0}) {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        return o.transform();
    }
    void step(int n = 1) { frames(n, kStep); }
};

TEST_F(TweensTest, MoveRunsFromTheCreatingFrameAndLandsExactlyOnItsEnd) {
    Transform& t = make("a", {1, 2, 3});
    int completed = 0, killed = 0;
    Tween tw = Tweens::doMove(t, {5, 2, -1}, 1.0f).onComplete([&] { ++completed; }).onKill([&] { ++killed; });
    EXPECT_TRUE(tw.isActive());
    EXPECT_TRUE(tw.isPlaying());
    expectVec(t.position(), {1, 2, 3});  // nothing moves before the first update

    step(2);
    expectVec(t.position(), {3, 2, 1});
    EXPECT_FLOAT_EQ(tw.elapsed(), 0.5f);
    step(2);
    EXPECT_EQ(t.position(), Vector3(5, 2, -1));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tw.isActive());

    // The handle outlives its tween safely.
    tw.setEase(Ease::OutBack).setLoops(3).onComplete([&] { ++completed; });
    tw.kill(true);
    step(4);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.position(), Vector3(5, 2, -1));
}

TEST_F(TweensTest, DefaultEaseAppliesToNewTweensAndSixtyFramesMakeOneSecond) {
    Tweens::setDefaultEase(Ease::OutQuad);
    Transform& t = make();
    Tween tw = Tweens::doLocalMoveX(t, 10.0f, 1.0f);
    frames(30);  // half a second at 60 frames per second
    EXPECT_NEAR(t.localPosition().x, 7.5f, 1e-3f);
    frames(30);
    EXPECT_FALSE(tw.isActive());
    EXPECT_FLOAT_EQ(t.localPosition().x, 10.0f);
}

TEST_F(TweensTest, PerAxisMovesLeaveTheOtherAxesToOthers) {
    Transform& parent = make("parent", {0, 10, 0});
    Transform& child = make("child");
    child.setParent(&parent, false);
    child.setLocalPosition({1, 1, 1});
    Tweens::doLocalMoveY(child, 3.0f, 1.0f);
    Tweens::doMoveX(child, -4.0f, 1.0f);  // world X, through the parent
    Tweens::doLocalMoveZ(child, 5.0f, 1.0f).setEase(Ease::OutBack);
    step(2);
    EXPECT_NEAR(child.localPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(child.position().x, -1.5f, 1e-5f);
    EXPECT_NEAR(child.localPosition().z, 1 + 4 * Ease::evaluate(Ease::OutBack, 0.5f), 1e-4f);
    step(2);
    expectVec(child.localPosition(), {-4, 3, 5});
    expectVec(child.position(), {-4, 13, 5});
}

TEST_F(TweensTest, LoopsRestartOrYoyoAndCountSteps) {
    Transform& a = make("a");
    Transform& b = make("b");
    int stepsA = 0, doneA = 0;
    Tweens::doMoveX(a, 4.0f, 1.0f)
        .setLoops(3, LoopType::Yoyo)
        .onStepComplete([&] { ++stepsA; })
        .onComplete([&] { ++doneA; });
    Tweens::doMoveX(b, 4.0f, 1.0f).setLoops(2, LoopType::Restart);

    const float expectA[] = {1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4};
    const float expectB[] = {1, 2, 3, 4, 1, 2, 3, 4};
    for (int i = 0; i < 12; ++i) {
        step();
        EXPECT_FLOAT_EQ(a.position().x, expectA[i]) << "frame " << i;
        if (i < 8) {
            EXPECT_FLOAT_EQ(b.position().x, expectB[i]) << "frame " << i;
        }
        EXPECT_EQ(doneA, i == 11 ? 1 : 0);
    }
    EXPECT_EQ(stepsA, 3);
    EXPECT_FALSE(Tweens::isTweening(a));

    // An even number of yoyo cycles ends back at the start.
    Tweens::doMoveX(a, 8.0f, 0.5f).setLoops(2, LoopType::Yoyo);
    step(4);
    EXPECT_FLOAT_EQ(a.position().x, 4.0f);
}

TEST_F(TweensTest, InfiniteLoopsRunUntilKilledAndAFrameLongerThanACycleKeepsPhase) {
    Transform& t = make();
    int steps = 0;
    Tween tw = Tweens::doMoveY(t, 1.0f, 0.5f).setLoops(-1, LoopType::Yoyo).onStepComplete([&] { ++steps; });
    frames(100, 0.125f);  // 12.5 s: 25 cycles
    EXPECT_TRUE(tw.isPlaying());
    EXPECT_EQ(tw.completedLoops(), 25);
    EXPECT_EQ(steps, 25);
    EXPECT_FLOAT_EQ(t.position().y, 1.0f);  // odd count: at the far end

    // Frames longer than what is left of a cycle carry the rest into the next one.
    frames(1, 0.3125f);
    EXPECT_FLOAT_EQ(t.position().y, 0.375f);
    frames(1, 0.3125f);  // back at 0 after 0.1875 s, then 0.125 s forward again
    EXPECT_FLOAT_EQ(t.position().y, 0.25f);
    EXPECT_EQ(tw.completedLoops(), 26);

    int completed = 0;
    tw.onComplete([&] { ++completed; });
    tw.kill();
    EXPECT_FALSE(tw.isActive());
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(t.position().y, 0.25f);  // killed where it was
}

TEST_F(TweensTest, RelativeTweensTakeTheirStartWhenTheDelayEnds) {
    Transform& t = make("piece", {0, -5, 0});
    Tween rise = Tweens::doMoveY(t, 2.0f, 1.0f).setRelative().setDelay(1.0f);
    step(2);
    t.setPosition({0, -3, 0});  // moved during the delay
    step(2);
    EXPECT_FLOAT_EQ(t.position().y, -3.0f);
    step(2);
    EXPECT_FLOAT_EQ(t.position().y, -2.0f);
    step(2);
    EXPECT_FLOAT_EQ(t.position().y, -1.0f);
    EXPECT_FALSE(rise.isActive());
}

TEST_F(TweensTest, TheDelaysLeftoverTimeGoesIntoTheFirstFrameOfTheTween) {
    // Frames of 1/60 s do not divide these delays: the frame that ends a delay runs the tween for
    // the rest of that frame, so a tween lands where it would have without frames.
    for (float delay : {0.1f, 0.11f, 0.25f + 1.0f / 120}) {
        Transform& t = make("d", {0, 0, 0});
        Tween tw = Tweens::doMoveX(t, 1.0f, 1.0f).setDelay(delay);
        int n = 0;
        while (t.position().x == 0.0f && n < 100) {
            frames(1);
            ++n;
        }
        const float ran = static_cast<float>(n) / 60.0f - delay;
        EXPECT_NEAR(t.position().x, ran, 1e-4f) << delay;
        EXPECT_NEAR(tw.elapsed(), ran, 1e-4f) << delay;
        tw.kill();
    }
}

TEST_F(TweensTest, SpeedBasedTweensTurnTheirDistanceIntoADuration) {
    Transform& arrow = make("arrow", {0, 1, 0});
    // 2 units at 4 units per second, forever back and forth: half a second each way.
    Tween bob = Tweens::doLocalMoveY(arrow, 2.0f, 4.0f)
                    .setRelative()
                    .setSpeedBased()
                    .setLoops(-1, LoopType::Yoyo)
                    .setEase(Ease::InOutSine);
    step(1);
    EXPECT_FLOAT_EQ(bob.duration(), 0.5f);
    EXPECT_NEAR(arrow.localPosition().y, 2.0f, 1e-5f);
    step(1);
    EXPECT_FLOAT_EQ(arrow.localPosition().y, 3.0f);
    step(2);
    EXPECT_FLOAT_EQ(arrow.localPosition().y, 1.0f);

    // A rotation's speed is in degrees per second.
    Transform& r = make("r");
    Tween turn = Tweens::doRotate(r, {0, 90, 0}, 45.0f).setSpeedBased();
    step(1);
    EXPECT_NEAR(turn.duration(), 2.0f, 1e-3f);
    // A zero distance completes at once.
    Tween none = Tweens::doMove(r.transform(), r.position(), 3.0f).setSpeedBased();
    step(1);
    EXPECT_FALSE(none.isActive());
}

TEST_F(TweensTest, JumpsPeakAtTheirHeightAndLandOnTheEnd) {
    Transform& t = make("block", {0, 0, 0});
    float peak = -1;
    Tween jump = Tweens::doJump(t, {4, 2, 0}, 5.0f, 1, 1.0f);
    jump.onUpdate([&] { peak = std::max(peak, t.position().y); });
    step(2);
    expectVec(t.position(), {2, 1 + 5, 0});  // halfway along the line, the full height above it
    step(2);
    EXPECT_EQ(t.position(), Vector3(4, 2, 0));
    EXPECT_FLOAT_EQ(peak, 6.0f);

    // Two hops in a parent's space: a landing half way, peaks at a quarter and three quarters.
    Transform& carriage = make("carriage", {10, 0, 0});
    Transform& piece = make("piece");
    piece.setParent(&carriage, false);
    Tweens::doLocalJump(piece, {0, 0, 8}, 1.5f, 2, 2.0f);
    step(2);
    expectVec(piece.localPosition(), {0, 1.5f, 2});
    step(1);
    expectVec(piece.localPosition(), {0, 1.5f * 0.75f, 3});
    step(1);
    expectVec(piece.localPosition(), {0, 0, 4});
    step(4);
    EXPECT_EQ(piece.localPosition(), Vector3(0, 0, 8));
    expectVec(piece.position(), {10, 0, 8});
}

TEST_F(TweensTest, PunchesSwingBothWaysAndReturnExactlyToTheStart) {
    struct Case {
        float elasticity;
        bool goesBelowStart;
    };
    for (const Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.elasticity);
        Transform& t = make("piece");
        t.setLocalScale({2, 2, 3});
        const Vector3 punch{0, 0, 0.1f * 3};
        float lo = 3, hi = 3;
        int completed = 0;
        Tweens::doPunchScale(t, punch, 0.5f, 2, c.elasticity)
            .onUpdate([&] {
                lo = std::min(lo, t.localScale().z);
                hi = std::max(hi, t.localScale().z);
                EXPECT_EQ(t.localScale().x, 2.0f);
            })
            .onComplete([&] { ++completed; });
        frames(40, 1.0f / 64);  // 0.625 s in small steps
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(t.localScale(), Vector3(2, 2, 3));
        EXPECT_GT(hi, 3.2f);
        EXPECT_LE(hi, 3.3f);
        if (c.goesBelowStart)
            EXPECT_LT(lo, 2.85f);
        else
            EXPECT_EQ(lo, 3.0f);
    }

    Transform& p = make("p", {1, 1, 1});
    Transform& r = make("r");
    r.setLocalEulerAngles({0, 30, 0});
    const Quaternion startRotation = r.localRotation();
    Tweens::doPunchPosition(p, {0, 1, 0}, 0.5f);
    Tweens::doPunchRotation(r, {0, 0, 20}, 0.5f, 3);
    frames(1, 1.0f / 16);
    EXPECT_GT(p.localPosition().y, 1.5f);
    EXPECT_GT(math::angle(r.localRotation(), startRotation), 5.0f);
    frames(7, 1.0f / 16);
    EXPECT_EQ(p.localPosition(), Vector3(1, 1, 1));
    EXPECT_LT(math::angle(r.localRotation(), startRotation), 1e-3f);
}

TEST_F(TweensTest, RotationsTakeTheShortestWayUnlessEulerIsAsked) {
    Transform& t = make("a");
    t.setEulerAngles({0, 350, 0});
    Tweens::doRotate(t, {0, 10, 0}, 1.0f);
    step(2);
    EXPECT_NEAR(math::angle(t.rotation(), math::euler(0, 0, 0)), 0.0f, 1e-2f);  // through 0, not 180
    step(2);
    EXPECT_NEAR(math::angle(t.rotation(), math::euler(0, 10, 0)), 0.0f, 1e-2f);

    // Euler mode: two full turns, relative to the start.
    Transform& s = make("spinner");
    Tweens::doLocalRotate(s, {0, 720, 0}, 1.0f, RotateMode::Euler).setRelative();
    step(1);
    EXPECT_NEAR(math::angle(s.localRotation(), math::euler(0, 180, 0)), 0.0f, 1e-2f);
    step(3);
    EXPECT_NEAR(math::angle(s.localRotation(), math::identity()), 0.0f, 1e-2f);

    Transform& q = make("q");
    const Quaternion end = math::euler(30, 60, 0);
    Tweens::doRotateQuaternion(q, end, 0.5f);
    step(2);
    EXPECT_NEAR(math::angle(q.rotation(), end), 0.0f, 1e-2f);
}

TEST_F(TweensTest, GenericTweensDriveValuesThroughGettersAndSetters) {
    // A material-like colour pulsing forever, linked to its owner.
    Transform& owner = make("outline");
    Color color = Color::white();
    int sets = 0;
    Tween pulse = Tweens::to([&] { return color; }, [&](Color c) { color = c, ++sets; }, Color(1, 0, 0, 0),
                             0.5f, &owner.sceneObject())
                      .setLoops(-1, LoopType::Yoyo)
                      .setEase(Ease::Linear);
    step(1);
    EXPECT_EQ(color, Color(1, 0.5f, 0.5f, 0.5f));
    step(2);
    EXPECT_EQ(color, Color(1, 0.5f, 0.5f, 0.5f));  // on its way back
    EXPECT_EQ(Tweens::kill(owner.sceneObject()), 1);
    EXPECT_FALSE(pulse.isActive());
    const int setsAtKill = sets;
    step(2);
    EXPECT_EQ(sets, setsAtKill);

    // Alpha only: the other channels may change meanwhile and are kept.
    Color image{0.2f, 0.4f, 0.6f, 1.0f};
    Tweens::toAlpha([&] { return image; }, [&](Color c) { image = c; }, 0.0f, 1.0f);
    step(2);
    image.r = 0.9f;
    step(2);
    EXPECT_EQ(image, Color(0.9f, 0.4f, 0.6f, 0.0f));

    // Floats, e.g. a volume, and a from-value applied at once.
    float volume = 0.3f;
    Tweens::to([&] { return volume; }, [&](float v) { volume = v; }, 1.0f, 1.0f)
        .from(0.0f)
        .setEase(Ease::InExpo);
    EXPECT_EQ(volume, 0.0f);
    step(2);
    EXPECT_NEAR(volume, 0.03125f, 1e-6f);
    step(2);
    EXPECT_EQ(volume, 1.0f);

    EXPECT_THROW(Tweens::to<float>(
                     nullptr, [](float) {}, 1.0f, 1.0f),
                 std::logic_error);
}

TEST_F(TweensTest, FromValuesApplyAtOnceAndMustMatchTheTweensValue) {
    Transform& tuft = make("tuft");
    tuft.setLocalScale({1, 2, 1});
    Tweens::doScale(tuft, tuft.localScale(), 1.0f).from(Vector3(0));
    EXPECT_EQ(tuft.localScale(), Vector3(0));  // jumps to zero at once
    step(2);
    expectVec(tuft.localScale(), {0.5f, 1, 0.5f});
    step(2);
    EXPECT_EQ(tuft.localScale(), Vector3(1, 2, 1));

    Tween move = Tweens::doMove(tuft, {1, 1, 1}, 1.0f);
    try {
        move.from(2.0f);
        FAIL() << "a float start for a Vector3 move must be refused";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "[Tween::from] the tween's value is a Vector3, not a float");
    }
    EXPECT_THROW(Tweens::doPunchScale(tuft, {1, 1, 1}, 1.0f).from(Vector3(0)), std::logic_error);
}

TEST_F(TweensTest, KillAndRewindByTargetReachEveryTweenOfTheObject) {
    Transform& model = make("model", {0, 0, 0});
    int completed = 0, killed = 0;
    Tweens::doMoveX(model, 4.0f, 1.0f).onComplete([&] { ++completed; }).onKill([&] { ++killed; });
    Tweens::doScale(model, 3.0f, 1.0f).onComplete([&] { ++completed; });
    Transform& other = make("other");
    Tween untouched = Tweens::doMoveX(other, 4.0f, 10.0f);
    step(2);

    // Rewind: back to the start values, paused; playing again runs from the start.
    EXPECT_EQ(Tweens::rewind(model.sceneObject()), 2);
    EXPECT_EQ(model.position(), Vector3(0));
    EXPECT_EQ(model.localScale(), Vector3(1));
    EXPECT_FALSE(Tweens::isTweening(model));
    step(2);
    EXPECT_EQ(model.position(), Vector3(0));
    EXPECT_EQ(Tweens::play(model), 2);
    step(1);
    EXPECT_FLOAT_EQ(model.position().x, 1.0f);

    // Kill with completing: end values and completion callbacks; then nothing is left.
    EXPECT_EQ(Tweens::kill(model, true), 2);
    EXPECT_FLOAT_EQ(model.position().x, 4.0f);
    EXPECT_EQ(model.localScale(), Vector3(3));
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(Tweens::kill(model), 0);

    // Kill without completing: the kill callback only.
    Tweens::doMoveX(model, 0.0f, 1.0f).onComplete([&] { ++completed; }).onKill([&] { ++killed; });
    EXPECT_EQ(Tweens::kill(model, false), 1);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(killed, 2);
    EXPECT_TRUE(untouched.isPlaying());
}

TEST_F(TweensTest, RewindingAgainLeavesAlreadyRewoundTweensAlone) {
    // Each purchase rewinds the model's tweens, grows it and punches it: a punch rewound by the
    // second purchase must not put back its old start scale at the third.
    Transform& blade = make("blade");
    auto purchase = [&] {
        Tweens::rewind(blade);
        blade.setLocalScale(blade.localScale() + Vector3(1, 0, 1));
        Tweens::doPunchScale(blade, Vector3(1), 0.5f, 2, 1.0f);
    };
    purchase();
    step(1);
    EXPECT_NE(blade.localScale(), Vector3(2, 1, 2));  // punching
    purchase();  // the first punch goes back to (2, 1, 2), the scale grows to (3, 1, 3)
    step(4);
    EXPECT_EQ(blade.localScale(), Vector3(3, 1, 3));
    purchase();
    step(4);
    EXPECT_EQ(blade.localScale(), Vector3(4, 1, 4));
}

TEST_F(TweensTest, RewindWithOrWithoutTheDelay) {
    for (bool includeDelay : {true, false}) {
        SCOPED_TRACE(includeDelay);
        Transform& t = make();
        Tween tw = Tweens::doMoveX(t, 2.0f, 1.0f).setDelay(0.5f).setLoops(-1, LoopType::Yoyo);
        step(4);  // 0.5 s delay, then half a cycle
        EXPECT_FLOAT_EQ(t.position().x, 1.0f);
        tw.rewind(includeDelay);
        EXPECT_FALSE(tw.isPlaying());
        EXPECT_EQ(t.position().x, 0.0f);
        tw.play();
        step(2);
        EXPECT_FLOAT_EQ(t.position().x, includeDelay ? 0.0f : 1.0f);
        tw.kill();
    }
}

TEST_F(TweensTest, KeptTweensCanBeRewoundAfterCompleting) {
    Transform& t = make();
    Tween tw = Tweens::doMoveX(t, 2.0f, 0.5f).setAutoKill(false);
    step(3);
    EXPECT_TRUE(tw.isActive());
    EXPECT_TRUE(tw.isComplete());
    EXPECT_FALSE(tw.isPlaying());
    tw.restart();
    step(1);
    EXPECT_FLOAT_EQ(t.position().x, 1.0f);
    EXPECT_FALSE(tw.isComplete());
}

TEST_F(TweensTest, UnscaledTweensAndCallsRunAtTimeScaleZero) {
    Time::setTimeScale(0);
    Transform& ui = make("ui");
    Transform& world = make("world");
    bool realFired = false, scaledFired = false;
    Tweens::doMoveX(ui, 1.0f, 1.0f).setUpdate(true);
    Tweens::doMoveX(world, 1.0f, 1.0f);
    Tweens::delayedCall(
        1.0f, [&] { realFired = true; }, true);
    Tweens::delayedCall(1.0f, [&] { scaledFired = true; });
    step(4);
    EXPECT_EQ(ui.position().x, 1.0f);
    EXPECT_EQ(world.position().x, 0.0f);
    EXPECT_TRUE(realFired);
    EXPECT_FALSE(scaledFired);
    Time::setTimeScale(1);
    step(4);
    EXPECT_TRUE(scaledFired);
    EXPECT_EQ(world.position().x, 1.0f);
}

struct Caller : Component {
    std::vector<std::string>* log = nullptr;
    void update() override {
        if (Time::frameCount() == 1)
            Tweens::delayedCall(
                0, [this] { log->push_back("timer " + std::to_string(Time::frameCount())); }, true);
    }
    void lateUpdate() override {
        if (Time::frameCount() == 1)
            Tweens::delayedCall(
                0, [this] { log->push_back("late timer " + std::to_string(Time::frameCount())); });
    }
};

TEST_F(TweensTest, ZeroDelayCallsFireInTheNextTweenUpdate) {
    std::vector<std::string> log;
    scene().createObject("c").addComponent<Caller>().log = &log;
    int outside = 0;
    Tweens::delayedCall(0, [&] { ++outside; });
    EXPECT_EQ(outside, 0);  // never at once
    step(1);
    EXPECT_EQ(outside, 1);
    step(1);
    // Made during update: the same frame's tween update; made after it: the next frame's.
    EXPECT_EQ(log, (std::vector<std::string>{"timer 1", "late timer 2"}));
    step(3);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweensTest, DelayedCallsKilledWithCompletingRunAtOnceAndLinkedCallsDieWithTheirObject) {
    int n = 0;
    Tween call = Tweens::delayedCall(5.0f, [&] { ++n; });
    call.kill(true);
    EXPECT_EQ(n, 1);
    Transform& owner = make("owner");
    Tweens::delayedCall(0.5f, [&] { ++n; }).setLink(owner.sceneObject());
    destroy(owner.sceneObject());
    step(4);
    EXPECT_EQ(n, 1);
}

TEST_F(TweensTest, ADestroyedTargetEndsItsTweensWithoutTouchingIt) {
    Transform& t = make("doomed");
    int callbacks = 0, sets = 0;
    Tweens::doMoveX(t, 4.0f, 1.0f).onComplete([&] { ++callbacks; }).onKill([&] { ++callbacks; });
    float value = 0;
    Tween generic =
        Tweens::to([&] { return value; }, [&](float v) { value = v, ++sets; }, 1.0f, 1.0f, &t.sceneObject());
    step(1);
    EXPECT_EQ(sets, 1);
    destroyImmediate(t.sceneObject());
    step(4);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(generic.isActive());
    EXPECT_EQ(Tweens::activeCount(), 0);

    // The owner of a tween's callbacks, linked to it, ends it too; the transform is left alone.
    Transform& piece = make("piece");
    Transform& owner = make("owner");
    Tweens::doMoveX(piece, 4.0f, 1.0f).setLink(owner.sceneObject()).onComplete([&] { ++callbacks; });
    step(1);
    destroy(owner.sceneObject());  // takes effect at the end of the next frame
    step(4);
    EXPECT_FLOAT_EQ(piece.position().x, 2.0f);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(Tweens::isTweening(piece));
}

TEST_F(TweensTest, OldHandlesNeverReachTheTweenThatReusesTheirPlace) {
    Transform& t = make();
    Tween first = Tweens::doMoveX(t, 1.0f, 0.25f);
    step(1);
    ASSERT_FALSE(first.isActive());
    Tween second = Tweens::doMoveX(t, 5.0f, 1.0f);  // may take the first one's slot
    first.kill();
    first.pause();
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.isPlaying());
    step(4);
    EXPECT_FLOAT_EQ(t.position().x, 5.0f);
}

TEST_F(TweensTest, CallbacksMayChainKillAndFailWithoutBreakingTheUpdate) {
    Transform& piece = make("piece");
    std::vector<std::string> log;
    // Rise, then a punch started from the completion callback (it starts in the next frame).
    Tweens::doMoveY(piece, 1.0f, 0.25f).onComplete([&] {
        log.push_back("risen");
        Tweens::doPunchScale(piece, {0, 0, 0.5f}, 0.5f, 2).onComplete([&] { log.push_back("punched"); });
    });
    // A tween that kills itself from its own update callback.
    Transform& other = make("other");
    Tween self;
    int updates = 0;
    self = Tweens::doMoveX(other, 9.0f, 1.0f).onUpdate([&] {
        ++updates;
        self.kill();
    });
    // A failing callback is logged, and the tween goes on.
    LogCapture logs;
    Transform& third = make("third");
    Tweens::doMoveZ(third, 1.0f, 0.5f).setLoops(2).onStepComplete([] { throw std::runtime_error("boom"); });

    step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"risen"}));
    EXPECT_EQ(updates, 1);
    EXPECT_FLOAT_EQ(other.position().x, 2.25f);
    step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"risen", "punched"}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(third.position().z, 1.0f);
    EXPECT_EQ(logs.countContaining("boom"), 2);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// Values of every size in mid-cycle, a setter that fails there, and a setter that starts more
// tweens while the update walks them.
TEST_F(TweensTest, ValueSettersFailOrStartTweensMidCycleWithoutDisturbingTheOthers) {
    LogCapture logs;
    float f = 0;
    Vector2 v2{0, 0};
    Vector3 v3{0, 0, 0};
    Vector4 v4{0, 0, 0, 0};
    Tweens::to<float>([&] { return f; }, [&](float x) { f = x; }, 4.0f, 1.0f);
    Tweens::to<Vector2>([&] { return v2; }, [&](Vector2 x) { v2 = x; }, {4, 8}, 1.0f);
    Tweens::to<Vector3>([&] { return v3; }, [&](Vector3 x) { v3 = x; }, {4, 8, 12}, 1.0f);
    Tweens::to<Vector4>([&] { return v4; }, [&](Vector4 x) { v4 = x; }, {4, 8, 12, 16}, 1.0f);
    int sets = 0;
    float failing = 0;
    Tween bad = Tweens::to<float>([&] { return failing; },
                                  [&](float x) {
                                      if (++sets == 2) throw std::runtime_error("setter broke");
                                      failing = x;
                                  },
                                  1.0f, 1.0f);
    std::vector<Transform*> spawned;
    float spawner = 0;
    Tweens::to<float>([&] { return spawner; },
                      [&](float x) {
                          spawner = x;
                          // Enough new tweens to move the engine's arrays while it walks them.
                          for (int k = 0; k < 64; ++k) {
                              Transform& t = make("spawned");
                              spawned.push_back(&t);
                              Tweens::doMoveX(t, 1.0f, 0.5f);
                          }
                      },
                      1.0f, 1.0f)
        .setLoops(1);

    step(1);
    step(1);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(v2, Vector2(2, 4));
    EXPECT_EQ(v3, Vector3(2, 4, 6));
    EXPECT_EQ(v4, Vector4(2, 4, 6, 8));
    EXPECT_FALSE(bad.isActive());
    EXPECT_EQ(failing, 0.25f);
    EXPECT_EQ(logs.countContaining("setter broke"), 1);
    EXPECT_EQ(spawned.size(), 128u);
    EXPECT_FLOAT_EQ(spawned[0]->position().x, 0.5f);   // started in the frame after it was made
    EXPECT_FLOAT_EQ(spawned[64]->position().x, 0.0f);  // made in the last update: not started yet
    step(2);
    EXPECT_EQ(f, 4.0f);
    EXPECT_EQ(v4, Vector4(4, 8, 12, 16));
    EXPECT_EQ(sets, 2);
}

TEST_F(TweensTest, PauseStopsTimeForOneTweenAndKillAllEndsEverything) {
    Transform& t = make();
    Tween tw = Tweens::doMoveX(t, 4.0f, 1.0f);
    step(1);
    tw.pause();
    step(4);
    EXPECT_FLOAT_EQ(t.position().x, 1.0f);
    tw.togglePause();
    step(1);
    EXPECT_FLOAT_EQ(t.position().x, 2.0f);

    int calls = 0;
    Tweens::delayedCall(1.0f, [&] { ++calls; });
    Tweens::doScale(t, 2.0f, 1.0f);
    EXPECT_EQ(Tweens::killAll(), 3);
    step(8);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(t.position().x, 2.0f);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

}  // namespace
