#include "tools/levelgen/LevelDescription.h"
#include "tools/levelgen/LevelScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace levelgen_test {

using levelgen::Cell;

const char* kValid = R"({
  "level": 2, "title": "Test", "seed": 7,
  "grid": {"columns": 4, "rows": 3, "pieceSize": 10},
  "startPieces": [[1, 0]],
  "prices": {"base": 50, "step": 30},
  "tufts": {"perPiece": [20, 30], "regrowShare": 0.25, "kinds": [{"cutSeconds": 0.3, "size": 0.6}]},
  "shops": [{"piece": [1, 0], "price": 4, "interval": 1.0}],
  "buildingSites": [{"piece": [0, 1], "blocks": 12}],
  "upgrades": {"piece": [2, 0], "blade": {"basePrice": 60, "step": 40}, "carriage": {"basePrice": 50, "step": 35},
               "speed": {"basePrice": 70, "step": 45}},
  "palette": {"skin": "#E8B796", "hair": "#3B2A22", "water": "#3C8DD9", "roof": "#D9483B", "vehicle": "#F2C232"}
})";

std::string with(const std::string& pointer, const nlohmann::json& value) {
    nlohmann::json doc = nlohmann::json::parse(kValid);
    if (value.is_discarded())
        doc.erase(pointer.substr(1));
    else
        doc[nlohmann::json::json_pointer(pointer)] = value;
    return doc.dump();
}

TEST(LevelDescription, ReadsEveryFieldAndPricesGrowOutward) {
    const auto d = levelgen::parse(kValid, "levels/L.json");
    EXPECT_EQ(d.number, 2);
    EXPECT_EQ(d.columns, 4);
    EXPECT_EQ(d.rows, 3);
    ASSERT_EQ(d.shops.size(), 1u);
    EXPECT_EQ(d.buildingSites[0].blocks, 12);
    EXPECT_EQ(d.speed.step, 45);
    EXPECT_EQ(d.priceOf({1, 0}), 0);   // a start piece
    EXPECT_EQ(d.priceOf({2, 1}), 50);  // next ring
    EXPECT_EQ(d.priceOf({3, 2}), 80);  // two rings out
}

TEST(LevelDescription, BadFieldsNameTheFileAndTheField) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"{not json", "levels/L.json: not valid JSON"},
        {with("/grid/columns", 0), "levels/L.json: grid.columns: must be between 1 and 8, not 0"},
        {with("/grid/rows", "three"), "levels/L.json: grid.rows: must be a whole number"},
        {with("/title", nlohmann::json::value_t::discarded), "levels/L.json: title: is missing"},
        {with("/startPieces/0", nlohmann::json::array({4, 0})),
         "levels/L.json: startPieces[0]: [4, 0] is outside the 4 x 3 grid"},
        {with("/shops/0/piece", nlohmann::json::array({1})), "levels/L.json: shops[0].piece: must be [column, row]"},
        {with("/tufts/perPiece", nlohmann::json::array({30, 20})), "levels/L.json: tufts.perPiece: must be [fewest, most]"},
        {with("/upgrades/speed/step", -1), "levels/L.json: upgrades.speed.step: must be between 0 and 1000000"},
        {with("/palette/skin", "pink"), "levels/L.json: palette.skin: must be a colour"},
        {with("/colour", 1), "levels/L.json: colour: is not a field of a level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            levelgen::parse(c.text, "levels/L.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(LevelScene, TheSameDescriptionGivesTheSameBytesAndTheSeedMovesTheTufts) {
    const auto d = levelgen::parse(kValid, "levels/L.json");
    const auto a = levelgen::generateLevel(d);
    const auto b = levelgen::generateLevel(d);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].text, b[i].text) << a[i].path;
    EXPECT_EQ(a[0].path, "scenes/Level2.json");
    // One mesh per piece, and the giant around them.
    size_t meshes = 0, giant = 0;
    for (const auto& f : a) {
        meshes += f.path.rfind("meshes/Level2/Piece_", 0) == 0;
        giant += f.path.rfind("meshes/Level2/Giant_", 0) == 0;
    }
    EXPECT_EQ(meshes, 12u);
    EXPECT_EQ(giant, 4u);

    auto reseeded = levelgen::parse(with("/seed", 8), "levels/L.json");
    EXPECT_NE(levelgen::generateLevel(reseeded)[0].text, a[0].text);
}

}  // namespace levelgen_test
