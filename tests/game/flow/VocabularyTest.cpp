/*
 * Pins event names, layer values and tags to literal values, so that changing a constant fails
 * here. It also checks through the type registry that a GameManager field is registered by name.
 */
#include "engine/reflect/TypeRegistry.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/LayerMasks.h"
#include "game/flow/Tags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(VocabularyTest, EventNamesAreDistinctAndEqualTheirConstantNames) {
// The # operator turns the constant's own spelling into text, so EVENT(UPGRADE) becomes {
// "UPGRADE", Events::UPGRADE }.
#define EVENT(name) \
    { #name, Events::name }
    const std::pair<std::string, std::string> events[] = {
        EVENT(ON_COLLISION_ENTER),  EVENT(ON_COLLISION_EXIT),    EVENT(ON_TRIGGER_ENTER),
        EVENT(ON_TRIGGER_EXIT),     EVENT(LEVEL_LOADED),         EVENT(LEVEL_FAILED),
        EVENT(LEVEL_COMPLETED),     EVENT(CHECK_LEVEL_COPMLETE), EVENT(SAVE_BUILDING_DATA),
        EVENT(OPEN_PIECE),          EVENT(STOP_PLAYER),          EVENT(MOVE_PLAYER),
        EVENT(STACK_HAIR),          EVENT(CHECK_STACK_CAPACITY), EVENT(UPGRADE),
        EVENT(UPGRADE_GEAR),        EVENT(UPDATE_COIN),          EVENT(START_GAME),
        EVENT(POINT_SELL_BUILDING),
    };
#undef EVENT
    std::set<std::string> distinct;
    for (const auto& [constant, text] : events) {
        EXPECT_EQ(text, constant);
        distinct.insert(text);
    }
    // A set drops duplicates, so a smaller size means that two constants share one text.
    EXPECT_EQ(distinct.size(), std::size(events));
}

TEST(VocabularyTest, LayersAndTagsKeepTheirValues) {
    // The first three are bit masks, the next three plain layer numbers. TERRAIN is 1 << 14, or
    // 16384, while GROUND is 14, so the two kinds cannot be swapped.
    EXPECT_EQ(LayerMasks::PLAYER, 1 << 9);
    EXPECT_EQ(LayerMasks::TERRAIN, 1 << 14);
    EXPECT_EQ(LayerMasks::BORDER, 1 << 13);
    EXPECT_EQ(LayerMasks::SAW, 10);
    EXPECT_EQ(LayerMasks::DROPEDHAIR, 12);
    EXPECT_EQ(LayerMasks::GROUND, 14);
    EXPECT_STREQ(Tags::PLAYER, "Player");
    EXPECT_STREQ(Tags::DROPED_HAIR, "DropedHair");
    EXPECT_STREQ(Tags::STACKED_HAIR, "StackedHair");
    EXPECT_STREQ(Tags::NOT_WALKABLE, "NotWalkable");
}

TEST(VocabularyTest, GameManagerCarriesCurrentCoinAsAField) {
    const engine::TypeInfo* info = engine::TypeRegistry::instance().find("GameManager");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->findField("currentCoin"), nullptr);
    EXPECT_EQ(GameManager().currentCoin, 0);
}
