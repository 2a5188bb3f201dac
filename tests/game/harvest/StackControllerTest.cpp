// The stack on the field's carriage, fed pieces directly as the pick-up area would.

#include "tests/game/harvest/HarvestField.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/harvest/GroundTouchCheck.h"
#include "game/harvest/HairData.h"
#include "game/harvest/HairDataManager.h"

#include <gtest/gtest.h>

using engine::SceneObject;
using engine::Vector3;
using harvest_test::HarvestField;

namespace {

// Each test gets a freshly loaded field, so the stack starts empty with its scene settings.
// `stack` is only a shortcut to the component that the field found.
class StackControllerTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        field.load(*rt);
        stack = field.stack;
    }
    // A collectable piece lying near the vehicle; parentID 0 comes from a regrowing tuft.
    SceneObject& piece(int parentID = 0) {
        SceneObject& p = rt->createObject("Piece");
        p.transform().setPosition(field.vehicle->transform().position() + Vector3(0.5f, 0.2f, 0));
        p.addComponent<engine::BoxCollider>();
        p.addComponent<engine::MeshRenderer>();
        auto& touch = p.addComponent<GroundTouchCheck>();
        // Set by hand so the piece can be stacked at once, without ground to fall on or a settle
        // time to wait for.
        touch.isTouchedGround = true;
        touch.parentID = parentID;
        return p;
    }
    // Offers n pieces and lets their jumps land.
    void stackPieces(int n) {
        for (int i = 0; i < n; ++i) stack->StackHair(piece());
        // 40 frames are about 0.67 s. The blocks must have finished their jumps before slotOf
        // reads their positions.
        frames(40);
    }
    // Works back from a block's local position to its slot: distance from the first slot divided
    // by the spacing, with lines counted from 1. The tenth block (k = 9) lies three columns and
    // one line away from the first, which gives {3, 2}. Rounding absorbs small tween errors.
    std::pair<int, int> slotOf(size_t k) const {
        const Vector3 local = stack->stackedHair.at(k)->transform().localPosition();
        const Vector3 first = stack->stackFirstPos->localPosition();
        return {static_cast<int>(std::lround((local.x - first.x) / stack->offsetx)),
                static_cast<int>(std::lround((local.y - first.y) / stack->offsety)) + 1};
    }
    bool outlineShown() const { return stack->outLine->sceneObject().activeSelf(); }

    HarvestField field;
    StackController* stack = nullptr;
};

TEST_F(StackControllerTest, BlocksFillLinesOfSixAndTheHighestSlotIsFreedFirst) {
    stackPieces(10);
    ASSERT_EQ(stack->stackedHair.size(), 10u);
    // {column, line} of pieces 1, 6, 7 and 10.
    EXPECT_EQ(slotOf(0), std::make_pair(0, 1));
    EXPECT_EQ(slotOf(5), std::make_pair(5, 1));
    EXPECT_EQ(slotOf(6), std::make_pair(0, 2));
    EXPECT_EQ(slotOf(9), std::make_pair(3, 2));

    SceneObject& shop = rt->createObject("Shop");
    shop.transform().setPosition({10, 0, 0});
    // Taken before the throw, because the block leaves stackedHair while the test still has to
    // follow it.
    engine::Ref<SceneObject> top(stack->stackedHair.back().get());
    stack->UnStackHair(shop.transform());
    EXPECT_EQ(stack->current.get(), top.get());
    EXPECT_EQ(top->tag(), "DropedHair");
    EXPECT_EQ(top->transform().parent(), nullptr);
    EXPECT_EQ(stack->currentCapacity, 9);
    frames(70);  // the throw lands on the shop
    testing_support::expectNear(top->transform().position(), shop.transform().position(), 1e-3f);

    stackPieces(1);
    EXPECT_EQ(slotOf(9), std::make_pair(3, 2));  // back into the slot just freed

    // Nine blocks were left and one was added, so ten calls empty the stack exactly.
    for (int i = 0; i < 10; ++i) stack->UnStactToBuilding(shop.transform());
    EXPECT_TRUE(stack->stackedHair.empty());
    EXPECT_EQ(stack->currentCapacity, 0);
    stackPieces(1);
    EXPECT_EQ(slotOf(0), std::make_pair(0, 1));
}

TEST_F(StackControllerTest, AFullStackLeavesThePieceAndPulsesUntilThereIsRoomAgain) {
    stackPieces(stack->capacity);
    SceneObject& extra = piece();
    engine::Material& pulse =
        stack->outLine->getChild(0)->sceneObject().getComponent<engine::MeshRenderer>()->material();
    const engine::Color start = pulse.color();
    for (int step = 0; step < 5; ++step) stack->StackHair(extra);  // offered on every physics step
    EXPECT_EQ(stack->currentCapacity, stack->capacity);
    EXPECT_EQ(extra.transform().parent(), nullptr);  // left where it lies
    EXPECT_TRUE(outlineShown());
    EXPECT_FALSE(stack->startOutline);
    EXPECT_EQ(engine::Tweens::activeCount(), 1);  // one pulse, not one per offer
    frames(15);
    EXPECT_NE(pulse.color(), start);
    stack->CheckCapacity();  // still no room: the alarm goes on
    EXPECT_TRUE(outlineShown());
    EXPECT_EQ(engine::Tweens::activeCount(), 1);

    stack->capacity += 2;  // the carriage upgrade
    stack->CheckCapacity();
    EXPECT_FALSE(outlineShown());
    EXPECT_TRUE(stack->startOutline);
    EXPECT_EQ(pulse.color(), start);
    EXPECT_EQ(engine::Tweens::activeCount(), 0);
    stack->StackHair(extra);
    EXPECT_EQ(stack->currentCapacity, stack->capacity - 1);
}

// idList is not matched to the blocks by index. Pieces with parentID 0 add no id, so four blocks
// give only {11, 22}, and a sale takes the last id whichever block is on top.
TEST_F(StackControllerTest, SellingReleasesTheMostRecentOneShotTuftWhicheverBlockIsThrown) {
    stack->StackHair(piece(11));
    stack->StackHair(piece(0));
    stack->StackHair(piece(22));
    stack->StackHair(piece(0));
    frames(40);
    EXPECT_EQ(stack->idList, (std::vector<std::int32_t>{11, 22}));
    HairDataManager* manager = HairDataManager::instance();
    ASSERT_NE(manager, nullptr);
    // 33 belongs to no stacked block, so it shows that a sale removes just the released id from
    // the saved list.
    manager->hairData->currentHairs = {11, 22, 33};

    SceneObject& shop = rt->createObject("Shop");
    stack->UnStackHair(shop.transform());  // the top block came from a regrowing tuft
    EXPECT_EQ(stack->idList, (std::vector<std::int32_t>{11}));
    EXPECT_EQ(manager->hairData->currentHairs, (std::vector<std::int32_t>{11, 33}));
    // The top block is now the one that came from tuft 22, yet the list keeps 11: only UnStackHair
    // takes ids out.
    stack->UnStactToBuilding(shop.transform());  // buildings release nothing
    EXPECT_EQ(stack->idList, (std::vector<std::int32_t>{11}));
}

// A piece is offered on every physics step, possibly by several pick-up colliders: it is taken
// once, into one slot.
TEST_F(StackControllerTest, APieceOfferedAgainOnItsWayToTheCarriageIsTakenOnce) {
    SceneObject& p = piece();
    for (int step = 0; step < 4; ++step) {
        stack->StackHair(p);
        frames(1);
    }
    frames(40);
    EXPECT_EQ(stack->currentCapacity, 1);
    ASSERT_EQ(stack->stackedHair.size(), 1u);
    EXPECT_EQ(slotOf(0), std::make_pair(0, 1));
    stack->StackHair(p);  // and not again once it has landed
    EXPECT_EQ(stack->currentCapacity, 1);
}

}  // namespace
