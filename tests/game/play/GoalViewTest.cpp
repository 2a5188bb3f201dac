// The play view of level 1 while the player has somewhere to go: what the game picks as the next
// goal, and over a scripted drive the view keeping the vehicle in view at every frame, the goal
// in view or the arrow beside the vehicle pointing at it, never standing in a collider, never
// turning, and gliding rather than jumping.

#include "tests/game/play/LevelPlay.h"

#include "engine/math/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/TelvoExtensions.h"
#include "game/cameras/CloseUpFraming.h"
#include "game/cameras/GoalFraming.h"
#include "game/economy/BarberShopController.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/BuildController.h"
#include "game/economy/PieceController.h"
#include "game/economy/PlayGoal.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/harvest/HairCut.h"
#include "game/harvest/StackController.h"
#include "game/ui/PointSellBuilding.h"

#include <cmath>
#include <limits>

using engine::Vector2;
using engine::Vector3;
namespace math = engine::math;

namespace level_play {
namespace {

float groundDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

engine::CameraPose shownPose() {
    const engine::Camera* cam = engine::Camera::main();
    return {cam->transform().position(), cam->transform().rotation(), cam->fieldOfView};
}

bool inView(const engine::CameraPose& pose, const engine::Bounds& b) {
    const engine::Camera* cam = engine::Camera::main();
    return CloseUpFraming::shows(pose, CloseUpFraming::viewAspect(), cam->nearClipPlane, b);
}

class GoalViewTest : public LevelPlay {
protected:
    void SetUp() override {
        loadLevel(1);
        // Tufts would fill the stack on the way and change the goal under the test.
        for (HairCut* t : rt->findObjectsOfType<HairCut>(true)) engine::destroyImmediate(t->sceneObject());
        untilReleased();
        goal = rt->findObjectOfType<PlayGoal>();
        ASSERT_NE(goal, nullptr);
        framing = goal->framing.get();
        pointer = goal->pointer.get();
        ASSERT_NE(framing, nullptr);
        ASSERT_NE(pointer, nullptr);
        stack = vehicle->getComponentInChildren<StackController>();
        ASSERT_NE(stack, nullptr);
        engine::CameraBrain* brain = engine::Camera::main()->getComponent<engine::CameraBrain>();
        for (int i = 0; i < 600 && brain->isBlending(); ++i) frames(1);
        ASSERT_FALSE(brain->isBlending());
        ASSERT_EQ(brain->activeVirtualCamera(), framing->getComponent<engine::VirtualCamera>());
    }
    void giveCoins(std::int32_t amount) {
        Telvo::Event<std::int32_t> e(Events::UPDATE_COIN, amount);
        Telvo::TelvoExtensions::dispatchEvent(*goal, e);
    }

    PlayGoal* goal = nullptr;
    GoalFraming* framing = nullptr;
    PointSellBuilding* pointer = nullptr;
    StackController* stack = nullptr;
};

TEST_F(GoalViewTest, TheGoalIsTheNearestShopOrSiteWhileCarryingAndAnAffordablePayPointOtherwise) {
    const Vector3 at = vehicle->transform().position();
    // The nearest of a kind, by hand.
    const auto nearestZone = [&](auto list, auto wanted) {
        float best = std::numeric_limits<float>::infinity();
        Vector3 centre(0);
        for (auto* c : list)
            if (c->sceneObject().activeInHierarchy() && wanted(*c))
                if (const float d = groundDistance(c->template getComponent<engine::Collider>()->bounds().center, at); d < best) {
                    best = d;
                    centre = c->template getComponent<engine::Collider>()->bounds().center;
                }
        return std::pair{best, centre};
    };
    const auto all = [](const auto&) { return true; };

    // Empty-handed and penniless: the hair around is the goal, nothing is pointed at.
    ASSERT_EQ(stack->currentCapacity, 0);
    ASSERT_EQ(GameManager::instance()->currentCoin, 0);
    EXPECT_EQ(goal->choose().kind, PlayGoal::Kind::None);

    // With coins: the nearest pay point whose whole remaining price they cover.
    std::int32_t cheapest = std::numeric_limits<std::int32_t>::max();
    for (PieceController* p : rt->findObjectsOfType<PieceController>())
        if (p->sceneObject().activeInHierarchy() && p->bodyPart) cheapest = std::min(cheapest, p->bodyPart->cost);
    ASSERT_LT(cheapest, std::numeric_limits<std::int32_t>::max()) << "no pay point around the start";
    giveCoins(cheapest - 1);
    frames(1);
    EXPECT_EQ(goal->choose().kind, PlayGoal::Kind::None) << "a pay point it cannot pay is no goal";
    giveCoins(1);
    frames(1);
    const auto affordable = [&](const PieceController& p) {
        return p.bodyPart && p.bodyPart->cost <= GameManager::instance()->currentCoin;
    };
    PlayGoal::Goal g = goal->choose();
    EXPECT_EQ(g.kind, PlayGoal::Kind::PayPoint);
    EXPECT_EQ(g.zone.center, nearestZone(rt->findObjectsOfType<PieceController>(), affordable).second);

    // Carrying hair, coins or not: the nearest place that takes it, shop or building site.
    stack->currentCapacity = 1;
    g = goal->choose();
    const auto shop = nearestZone(rt->findObjectsOfType<BarberShopController>(), all);
    const auto site = nearestZone(rt->findObjectsOfType<BuildController>(),
                                  [](const BuildController& b) { return b.buildingInfo.buildingCurrentCost > 0; });
    ASSERT_TRUE(std::isfinite(shop.first));
    EXPECT_EQ(g.kind, shop.first <= site.first ? PlayGoal::Kind::Shop : PlayGoal::Kind::BuildingSite);
    EXPECT_EQ(g.zone.center, shop.first <= site.first ? shop.second : site.second);
    stack->currentCapacity = 0;
}

TEST_F(GoalViewTest, OverADriveTheViewKeepsTheVehicleAndShowsOrPointsAtTheGoal) {
    giveCoins(100000);
    frames(1);
    ASSERT_EQ(goal->choose().kind, PlayGoal::Kind::PayPoint);
    engine::VirtualCamera* play = framing->getComponent<engine::VirtualCamera>();
    const Vector3 plainOffset = play->followOffset;

    // Around the start pieces and back, with pauses: the goal changes as pay points are reached
    // and paid, and the view follows.
    struct Leg {
        Vector2 dir;
        int frames;
    };
    const Leg legs[] = {{{0, 0}, 90},   {{1, 0}, 100}, {{0, 1}, 120}, {{-1, 0}, 200}, {{0, -1}, 150},
                        {{0, 0}, 60},   {{1, 1}, 90},  {{-1, -1}, 90}, {{0, 0}, 60}};
    const engine::CameraBrain* brain = engine::Camera::main()->getComponent<engine::CameraBrain>();
    int leaning = 0, pointing = 0, missed = 0, closeUp = 0, frame = 0;
    Vector3 lastRelative = shownPose().position - vehicle->transform().position();
    for (const Leg& leg : legs) {
        if (leg.dir == Vector2(0)) {
            release();
        } else {
            steer(glm::normalize(leg.dir));
        }
        for (int f = 0; f < leg.frames; ++f, ++frame) {
            const engine::Bounds before = goal->current().zone;
            const PlayGoal::Kind kindBefore = goal->current().kind;
            const engine::CameraPose shownBefore = shownPose();
            frames(1);
            const engine::CameraPose pose = shownPose();
            const Vector3 car = vehicle->transform().position();
            // A building's close-up, and the blends to and from it, are another test's.
            if (brain->activeVirtualCamera() != play || brain->isBlending()) {
                ++closeUp;
                lastRelative = pose.position - car;
                continue;
            }
            ASSERT_TRUE(inView(pose, engine::Bounds(car, Vector3(2.2f, 1.0f, 3.0f))))
                << "the vehicle left the view at frame " << frame;
            ASSERT_FALSE(CloseUpFraming::blocked(pose.position)) << "the view stands in a collider at frame " << frame;
            // Panned, never turned: up on the screen stays world -Z, the way the joystick steers.
            ASSERT_NEAR((pose.rotation * Vector3(0, 0, 1)).x, 0.0f, 1e-3f) << "the view turned at frame " << frame;
            // A glide, never a jump: the view moves with the vehicle plus at most a little.
            const Vector3 relative = pose.position - car;
            ASSERT_LT(math::distance(relative, lastRelative), 0.6f) << "the view jumped at frame " << frame;
            lastRelative = relative;
            // The arrow is decided on the last frame's view: the goal as it was then is on that
            // view, or the arrow is up now.
            if (kindBefore == PlayGoal::Kind::None || goal->current().zone.center != before.center) continue;
            const bool shown = inView(shownBefore, engine::Bounds(before.center, Vector3(0.5f)));
            if (pointer->pointing()) ++pointing;
            if (!shown && !pointer->pointing()) ++missed;
            // Shown only thanks to the lean: the plain follow view would not show it.
            const engine::CameraPose plain = framing->poseAt(car, plainOffset, Vector3(0));
            if (shown && framing->framesGoal() && !inView(plain, engine::Bounds(before.center, Vector3(0.5f))))
                ++leaning;
        }
    }
    release();
    EXPECT_EQ(missed, 0) << "frames with the goal neither in view nor pointed at";
    EXPECT_GT(leaning, 30) << "the view never had to lean to show the goal";
    RecordProperty("leaning", leaning);
    RecordProperty("pointing", pointing);
    EXPECT_LT(closeUp, frame / 2) << "the drive was spent in close-ups";
}

}  // namespace
}  // namespace level_play
