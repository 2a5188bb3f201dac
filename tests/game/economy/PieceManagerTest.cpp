#include "game/economy/PieceManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/Prefs.h"
#include "engine/render/WorldText.h"
#include "engine/ui/MethodRegistry.h"
#include "framework/core/TelvoExtensions.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/PieceController.h"
#include "game/economy/PieceData.h"
#include "game/economy/RayPoint.h"
#include "game/economy/TriggerAreaPlaceInfo.h"
#include "game/flow/Database.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/LayerMasks.h"
#include "game/player/PlayerController.h"
#include "tests/game/economy/EconomyWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace economy_test {
namespace {

// Three pieces, all authored 2 units low: A at the origin and C to its right (+X) are the start
// pieces, B ahead of A (+Z) is closed and costs 100. A has pay points toward B and toward C, B one
// toward A, C one toward A.
class PieceManagerTest : public EconomyWorld {
protected:
    // Height at which the pieces are built. An open piece is expected at 0 after its rise and a
    // closed one still here; the water is expected to climb the same 2 units, from -3 to -1.
    static constexpr float kLow = -2.0f;

    engine::SceneObject& piece(const char* name, std::int32_t id, std::int32_t cost, float x, float z) {
        engine::SceneObject& p = make(name, &body->transform());
        p.transform().setPosition({x, kLow, z});
        p.setLayer(LayerMasks::GROUND);
        p.addComponent<engine::BoxCollider>().setSize({30, 1, 30});
        auto& info = p.addComponent<BodyPartInfo>();
        // The id is what pieceData->parts lists for an open piece, so the ids must differ from
        // each other.
        info.id = id;
        // This is the amount still owed, not a fixed price: it counts down while the player pays,
        // and 0 means nothing is left to pay.
        info.cost = cost;
        make("RayPoint", &p.transform()).addComponent<RayPoint>();
        // Hidden at first and looked up by name later: the tests take its appearance as the mark
        // that a piece has finished opening.
        make("Tufts", &p.transform()).setActive(false);
        return p;
    }
    // A pay point on `owner`'s `side`, facing away from it.
    engine::SceneObject& payPoint(engine::SceneObject& owner, TriggerAreaPlace side, float yaw, float dx, float dz) {
        engine::SceneObject& a = make(std::string(owner.name()) + "-pay-" + std::to_string(int(side)), &owner.transform());
        a.transform().setLocalPosition({dx, 0.5f, dz});
        a.transform().setLocalEulerAngles({0, yaw, 0});
        a.addComponent<TriggerAreaPlaceInfo>().place = side;
        auto& box = a.addComponent<engine::BoxCollider>();
        box.setSize({4, 4, 4});
        box.setIsTrigger(true);
        box.setEnabled(false);
        // Creation order matters here. signOf() reads child 0 and the payment test reads child 1,
        // so the sign has to come before the marker.
        make("Sign", &a.transform()).addComponent<engine::WorldText>();
        make("Marker", &a.transform());
        a.addComponent<PieceController>();
        a.setActive(false);
        // The point is listed by the piece it stands on, not by the piece it opens: the point that
        // pays for B is in A's list.
        owner.getComponent<BodyPartInfo>()->areas.emplace_back(&a);
        return a;
    }

    // The builder captures only the fixture, so beforeStart is read when the launch runs it, not
    // when level() is called.
    std::function<void()> level() {
        return [this] {
            body = &make("body");
            a = &piece("A", 1, 0, 0, 0);
            // The spacing of 30 equals the width of a piece, so neighbours touch: A covers z from
            // -15 to 15 and B from 15 to 45.
            b = &piece("B", 2, 100, 0, 30);
            c = &piece("C", 3, 0, 30, 0);
            // With its centre 14 out and a box 4 wide, the trigger reaches from 12 to 16 and so
            // straddles the border at 15.
            towardB.reset(&payPoint(*a, TriggerAreaPlace::front, 0, 0, 14));
            towardC.reset(&payPoint(*a, TriggerAreaPlace::right, 90, 14, 0));
            bTowardA.reset(&payPoint(*b, TriggerAreaPlace::back, 180, 0, -14));
            cTowardA.reset(&payPoint(*c, TriggerAreaPlace::left, -90, -14, 0));
            water = &make("water");
            water->transform().setPosition({0, -3, 0});
            fake.reset(&make("fakeBody"));
            // At -1 the vehicle sits one unit above the centre of A, which is still low at this
            // moment.
            vehicle->transform().setPosition({0, kLow + 1, 0});
            managerObject = &make("Pieces");
            manager = &managerObject->addComponent<PieceManager>();
            manager->start_Pieces = {&a->transform(), &c->transform()};
            manager->player.reset(&vehicle->transform());
            manager->water.reset(&water->transform());
            manager->pieceData.reset(pieceData);
            manager->body.reset(body);
            manager->fakeBody = fake;
            // Last on purpose: the manager is wired by now but has not been started, so changed
            // data is seen by the first frame and by initalize.
            if (beforeStart) beforeStart();
        };
    }
    // One launch up to the end of the opening animation, the manager started as the game
    // controller does.
    void play(std::int32_t coin) {
        launch(coin, level());
        frames(1);
        // By name, as the game controller reaches it.
        const auto* initalize = engine::MethodRegistry::instance().find(*manager, "initalize");
        // Fatal, so that a failed lookup is never dereferenced by the call below.
        ASSERT_NE(initalize, nullptr);
        (*initalize)(*manager, engine::Value());
        // Covers the one-second wait before the rise plus the rise itself, as timed in the fresh
        // start test.
        seconds(2.1f);
    }
    BodyPartInfo& partB() { return *b->getComponent<BodyPartInfo>(); }
    std::string signOf(const engine::Ref<engine::SceneObject>& point) {
        return point->transform().getChild(0)->getComponent<engine::WorldText>()->getText();
    }
    // The pay point that opens B, standing on A.
    void standAtPayPoint() {
        // Read at the time of the call, because the opening lifts A and moves the point under the
        // manager. It needs towardB to exist, so it cannot be used once B has opened.
        const engine::Vector3 p = towardB->transform().position();
        driveTo(p.x, p.y, p.z);
    }

    std::function<void()> beforeStart;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* a = nullptr;
    engine::SceneObject* b = nullptr;
    engine::SceneObject* c = nullptr;
    // References, since several of them are destroyed on the way.
    engine::Ref<engine::SceneObject> towardB, towardC, bTowardA, cTowardA, fake;
    engine::SceneObject* water = nullptr;
    engine::SceneObject* managerObject = nullptr;
    PieceManager* manager = nullptr;
};

TEST_F(PieceManagerTest, AFreshStartRaisesTheStartPiecesThenReleasesTheVehicleWithPayPointsOnlyTowardClosedPieces) {
    launch(0, level());
    frames(1);
    // Called directly instead of through play(), since this test has to look at the heights
    // halfway through the opening.
    manager->initalize();
    // The ids of A and C, in the order of start_Pieces.
    EXPECT_EQ(pieceData->parts, (std::vector<std::int32_t>{1, 3}));
    EXPECT_FALSE(pieceData->gameStartedFirstTime);
    EXPECT_TRUE(std::filesystem::exists(Telvo::BaseDatabase::saveFolder() + "PieceData_1.sdata"));

    seconds(1.0f);  // the rise waits a second
    EXPECT_NEAR(a->transform().position().y, kLow, 1e-4f);
    seconds(1.1f);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(c->transform().position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(b->transform().position().y, kLow, 1e-4f);
    EXPECT_NEAR(water->transform().position().y, -1.0f, 1e-4f);
    EXPECT_EQ(c->transform().parent(), &body->transform());
    EXPECT_EQ(water->transform().parent(), &root->transform());
    EXPECT_EQ(vehicle->transform().parent(), nullptr);
    EXPECT_TRUE(driver->enabled());
    EXPECT_EQ(fake.get(), nullptr);
    EXPECT_TRUE(a->transform().find("Tufts")->sceneObject().activeSelf());
    EXPECT_FALSE(b->transform().find("Tufts")->sceneObject().activeSelf());

    // A keeps only its pay point toward the closed piece; C's toward A is gone.
    EXPECT_TRUE(towardB.get() != nullptr);
    EXPECT_TRUE(towardB->activeInHierarchy());
    // The surviving point now hangs under the manager although A still lists it.
    EXPECT_EQ(towardB->transform().parent(), &managerObject->transform());
    EXPECT_EQ(towardC.get(), nullptr);
    EXPECT_EQ(cTowardA.get(), nullptr);
    EXPECT_FALSE(bTowardA->activeSelf());
    EXPECT_EQ(signOf(towardB), "100");
}

TEST_F(PieceManagerTest, APiecePricedOneHundredIsPaidInOneHundredFramesThenRisesBouncesAndCompletesTheLevelOnce) {
    play(1000);
    standAtPayPoint();
    int paidFrames = 0;
    // The limit of 200 frames ends the loop if the cost stops falling, so a broken payment fails
    // the checks below instead of hanging.
    while (partB().cost > 0 && paidFrames < 200) {
        frames(1);
        ++paidFrames;
    }
    // About one coin goes per frame, so 100 coins take about 100 frames; the tolerance leaves room
    // for the frame in which the trigger is entered.
    EXPECT_NEAR(paidFrames, 100, 2);
    EXPECT_EQ(balance(), 900);
    EXPECT_EQ(sent(Events::UPDATE_COIN), 100);
    // The default of -1 tells a stored 0 apart from a missing key.
    EXPECT_EQ(engine::Prefs::getInt(partB().costKey(), -1), 0);
    EXPECT_FALSE(towardB->transform().getChild(1)->sceneObject().activeSelf());  // marker hidden

    // Together with the next step this brackets the delay between last coin and opening: no event
    // after 0.45 seconds, one event after 0.55.
    seconds(0.45f);
    EXPECT_EQ(sent(Events::OPEN_PIECE), 0);
    seconds(0.1f);
    EXPECT_EQ(sent(Events::OPEN_PIECE), 1);
    EXPECT_EQ(pieceData->parts, (std::vector<std::int32_t>{1, 3, 2}));

    seconds(0.22f);  // risen; now bouncing along Z
    EXPECT_NEAR(b->transform().position().y, 0.0f, 1e-4f);
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 0);
    // Six frames land inside the bounce, where the Z scale is off 1 and neither the tufts nor the
    // completion event may have come yet.
    frames(6);
    EXPECT_GT(std::abs(b->transform().localScale().z - 1.0f), 1e-3f);
    EXPECT_FALSE(b->transform().find("Tufts")->sceneObject().activeSelf());
    seconds(0.5f);
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 1);
    EXPECT_NEAR(b->transform().localScale().z, 1.0f, 1e-4f);
    EXPECT_TRUE(b->transform().find("Tufts")->sceneObject().activeSelf());
    // Every pay point toward B is gone, and so is B's own toward the open A.
    EXPECT_EQ(towardB.get(), nullptr);
    EXPECT_EQ(bTowardA.get(), nullptr);

    // Nothing else completes the level a second time.
    Telvo::Event<engine::Object*> check(Events::CHECK_LEVEL_COPMLETE, game);
    // The check is requested by hand after the level is complete, and three more seconds leave
    // time for a late second completion to show up.
    Telvo::TelvoExtensions::dispatchEvent(*game, check);
    seconds(3.0f);
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 1);
}

TEST_F(PieceManagerTest, APartialPaymentSurvivesLeavingAndARelaunchAndLevelResetDiscardsIt) {
    play(30);
    standAtPayPoint();
    // Long enough for the 30 coins to run out, which leaves 100 - 30 = 70 owed.
    seconds(1.0f);
    EXPECT_EQ(partB().cost, 70);
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(signOf(towardB), "70");
    driveTo(0, 0, 0);
    seconds(0.2f);
    EXPECT_EQ(sent(Events::OPEN_PIECE), 0);

    relaunch(0, level());
    frames(1);
    // The remaining cost is back after one frame, before initalize has been called.
    EXPECT_EQ(partB().cost, 70);
    EXPECT_EQ(pieceData->parts, (std::vector<std::int32_t>{1, 3}));  // loaded, not rebuilt
    manager->initalize();
    seconds(2.1f);
    EXPECT_EQ(signOf(towardB), "70");

    // With this key set, the next launch drops the stored 70 and writes the authored 100 back
    // under the cost key.
    engine::Prefs::setInt(BodyPartInfo::kLevelResetKey, 1);  // a level change happened
    relaunch(0, level());
    frames(1);
    EXPECT_EQ(partB().cost, 100);
    EXPECT_EQ(engine::Prefs::getInt(partB().costKey()), 100);
}

TEST_F(PieceManagerTest, SavedPiecesCoveringTheBodyCompleteTheLevelAtTheGameStartCheck) {
    beforeStart = [this] {
        // The three ids cover the whole body, so B counts as open although its authored cost is
        // 100.
        pieceData->parts = {1, 3, 2};
        pieceData->gameStartedFirstTime = false;
    };
    engine::LogCapture log;
    play(0);
    // play() starts only the manager, so the check made at game start is dispatched here by hand.
    Telvo::Event<engine::Object*> check(Events::CHECK_LEVEL_COPMLETE, game);
    Telvo::TelvoExtensions::dispatchEvent(*game, check);
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 1);
    EXPECT_EQ(log.count("Can go next level"), 1);
    EXPECT_NEAR(b->transform().position().y, 0.0f, 1e-4f);  // rose with the other open pieces
}

TEST_F(PieceManagerTest, ResettingThePieceDataClearsEveryPreferenceKey) {
    play(50);
    // Without this the later absence of the key would prove nothing.
    ASSERT_TRUE(engine::Prefs::hasKey(partB().costKey()));
    db->reset();
    EXPECT_FALSE(engine::Prefs::hasKey("COIN_DATA"));
    EXPECT_FALSE(engine::Prefs::hasKey(partB().costKey()));
    EXPECT_FALSE(engine::Prefs::hasKey(BodyPartInfo::kLevelResetKey));
    EXPECT_TRUE(pieceData->parts.empty());
    EXPECT_TRUE(pieceData->gameStartedFirstTime);
}

// Every pay point of a piece may report it paid, and an open piece may be reported again: each
// piece rises once and is listed once.
TEST_F(PieceManagerTest, APieceReportedOpenTwiceOrAlreadyOpenRisesOnce) {
    play(0);
    auto open = [this](engine::SceneObject* piece) {
        Telvo::Event<engine::SceneObject*> e(Events::OPEN_PIECE, piece);
        Telvo::TelvoExtensions::dispatchEvent(*game, e);
    };
    const float aY = a->transform().position().y;
    open(b);
    open(b);
    open(a);  // a start piece, open since the start
    seconds(0.3f);
    open(b);  // while it rises
    seconds(2.0f);
    EXPECT_NEAR(b->transform().position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(a->transform().position().y, aY, 1e-4f);
    EXPECT_EQ(pieceData->parts, (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 1);
}

TEST_F(PieceManagerTest, AfterALevelChangeThePricesStartAuthoredOnceAndAPartialPaymentThenSurvivesARelaunch) {
    // As the last level left them: its price for id 2 paid off, and the reset asked for.
    beforeStart = [] {
        engine::Prefs::setInt("Body_Part_Cost2", 0);
        engine::Prefs::setInt(BodyPartInfo::kLevelResetKey, 1);
    };
    play(30);
    EXPECT_EQ(signOf(towardB), "100");
    EXPECT_EQ(engine::Prefs::getInt(BodyPartInfo::kLevelResetKey), 0);
    standAtPayPoint();
    seconds(1.0f);
    EXPECT_EQ(partB().cost, 70);

    beforeStart = nullptr;
    relaunch(0, level());
    frames(1);
    EXPECT_EQ(partB().cost, 70);  // not charged again from 100
}

TEST_F(PieceManagerTest, ASavedListNamingAPieceTwiceDoesNotCompleteTheLevel) {
    beforeStart = [this] {
        pieceData->parts = {1, 3, 3};  // as many entries as the body has pieces, B still closed
        pieceData->gameStartedFirstTime = false;
    };
    engine::LogCapture log;
    play(0);
    Telvo::Event<engine::Object*> check(Events::CHECK_LEVEL_COPMLETE, game);
    Telvo::TelvoExtensions::dispatchEvent(*game, check);
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 0);
    EXPECT_EQ(pieceData->parts, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(log.countContaining("parts lists piece 3 more than once"), 1);
    EXPECT_NEAR(b->transform().position().y, kLow, 1e-4f);
}

TEST_F(PieceManagerTest, APiecePaidJustBeforeTheEndOfARunOpensAtTheNextStart) {
    play(100);
    standAtPayPoint();
    while (partB().cost > 0) frames(1);
    frames(5);  // paid; its opening waits half a second, and the run ends first
    EXPECT_EQ(sent(Events::OPEN_PIECE), 0);

    relaunch(0, level());
    frames(1);
    manager->initalize();
    seconds(2.1f + 0.2f + 0.6f);  // the opening, the rise, the bounce
    EXPECT_EQ(pieceData->parts, (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_NEAR(b->transform().position().y, 0.0f, 1e-4f);
    EXPECT_EQ(sent(Events::LEVEL_COMPLETED), 1);
}

// Drawn pieces: the closed skin on all three as authored, the open one given by the manager.
TEST_F(PieceManagerTest, OpenPiecesLookOpenFromTheFirstFrameAndEachSettledPieceIsDrawnByItsSkinsBatch) {
    const std::shared_ptr<engine::Mesh> cube = engine::Mesh::cube(30.0f);
    const std::shared_ptr<engine::Material> closedSkin = engine::Material::create(),
                                            openSkin = engine::Material::create();
    beforeStart = [&] {
        for (engine::SceneObject* p : {a, b, c}) {
            p->addComponent<engine::MeshFilter>().setSharedMesh(cube);
            p->addComponent<engine::MeshRenderer>().setSharedMaterial(closedSkin.get());
        }
        manager->openSkin.reset(openSkin.get());
    };
    const auto own = [](engine::SceneObject* p) { return p->getComponent<engine::MeshRenderer>(); };
    const auto batchOf = [&](const engine::Material* skin) -> engine::MeshRenderer* {
        for (engine::SceneObject* o : manager->batches().batchObjects())
            if (auto* r = o->getComponent<engine::MeshRenderer>(); r->sharedMaterial() == skin) return r;
        return nullptr;
    };
    // As the scene is made, before anything starts (the frame drawn right after a scene load).
    launch(1000, level());
    EXPECT_EQ(own(a)->sharedMaterial(), openSkin.get());
    EXPECT_EQ(own(c)->sharedMaterial(), openSkin.get());
    EXPECT_TRUE(own(a)->enabled() && own(c)->enabled()) << "the rising start pieces draw themselves";
    EXPECT_FALSE(own(b)->enabled());
    ASSERT_NE(batchOf(closedSkin.get()), nullptr);
    EXPECT_TRUE(batchOf(closedSkin.get())->enabled());

    frames(1);
    manager->initalize();
    seconds(2.1f);
    EXPECT_FALSE(own(a)->enabled() || own(c)->enabled()) << "settled after the opening";
    ASSERT_NE(batchOf(openSkin.get()), nullptr);
    EXPECT_EQ(batchOf(openSkin.get())->sharedMaterial(), openSkin.get());
    EXPECT_EQ(batchOf(openSkin.get())->getComponent<engine::MeshFilter>()->sharedMesh()->vertexCount(),
              2 * cube->vertexCount());

    standAtPayPoint();
    while (partB().cost > 0) frames(1);
    seconds(0.6f);  // paid, and rising
    EXPECT_TRUE(own(b)->enabled());
    EXPECT_EQ(own(b)->sharedMaterial(), openSkin.get());
    EXPECT_FALSE(batchOf(closedSkin.get())->enabled()) << "no closed piece left to draw";
    seconds(0.8f);  // risen and bounced
    EXPECT_FALSE(own(b)->enabled());
    EXPECT_TRUE(manager->batches().settled(b->transform()));
    // B joined where it stands now: the batch's top is the risen pieces' top.
    EXPECT_NEAR(batchOf(openSkin.get())->bounds().min().y, b->getComponent<engine::MeshRenderer>()->bounds().min().y,
                1e-3f);
    EXPECT_EQ(batchOf(openSkin.get())->getComponent<engine::MeshFilter>()->sharedMesh()->vertexCount(),
              3 * cube->vertexCount());
}

}  // namespace
}  // namespace economy_test
