/*
 * Checks how a JSON level description is read and what is generated from it, starting from one
 * small valid document. The refusal tests edit a parsed copy of that document or append raw text
 * to it, then expect a std::runtime_error whose message points at the fault. Another test hands
 * paths instead of text to parseFile, and the last one passes parsed descriptions to generateLevel
 * and compares the returned texts. The tests share nothing but the constant document, so their
 * order does not matter.
 */
#include "tools/levelgen/LevelDescription.h"
#include "tools/levelgen/LevelScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace levelgen_test {

using levelgen::Cell;

// The tests below rely on these numbers: a 4 x 3 grid, the start piece and the shop both on [1,
// 0], the building site on [0, 1] and the upgrades on [2, 0]. Row 2 holds nothing. Changing a
// value here means changing the expected prices, messages and mesh counts too.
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

// Returns the valid document with one value replaced, or added if the pointer names a new field,
// as "/colour" does. A discarded value asks for removal instead; that branch strips the leading
// slash and uses the rest as a plain key, so it works for top-level fields only.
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
    // [2, 1] touches the start piece [1, 0] only at a corner and still costs just the base price,
    // so a diagonal step counts as one ring. [3, 2] is two such steps away: 50 + 30 = 80.
    EXPECT_EQ(d.priceOf({2, 1}), 50);  // next ring
    EXPECT_EQ(d.priceOf({3, 2}), 80);  // two rings out
}

TEST(LevelDescription, BadFieldsNameTheFileAndTheField) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Each edited entry breaks a single field, so the expected message cannot be hidden by another
    // error. Columns run from 0 to 3, which makes [4, 0] the first one outside.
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
            // Only the start of the message is compared, so the parser may add detail after it. An
            // exception straight from the JSON library is not a std::runtime_error and would fail
            // the test.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// Text that is not exactly one document, and placements no level can have: refused with the file
// and the entry, before anything is generated.
TEST(LevelDescription, JunkAfterTheDocumentAndDoubledPiecesAreRefused) {
    nlohmann::json doc = nlohmann::json::parse(kValid);
    auto twoShops = doc;
    twoShops["shops"].push_back({{"piece", {1, 0}}, {"price", 4}, {"interval", 1.0}});
    auto siteOnShop = doc;
    siteOnShop["buildingSites"].push_back({{"piece", {1, 0}}, {"blocks", 5}});
    auto twoSites = doc;
    twoSites["buildingSites"].push_back(twoSites["buildingSites"][0]);
    auto shopBesideUpgrades = doc;
    shopBesideUpgrades["shops"][0]["piece"] = doc["upgrades"]["piece"];
    // The NUL is appended as a one-character std::string because a literal starting with it would
    // count as empty and add nothing.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string(kValid) + std::string(1, '\0') + "junk", "levels/L.json: not valid JSON: levels/L.json: malformed JSON: a NUL byte"},
        {std::string(kValid) + "{}", "levels/L.json: not valid JSON"},
        {twoShops.dump(), "levels/L.json: shops[1].piece: [1, 0] already holds shops[0]; a piece holds one shop"},
        {siteOnShop.dump(), "levels/L.json: buildingSites[1].piece: [1, 0] already holds shops[0]"},
        {twoSites.dump(), "levels/L.json: buildingSites[1].piece: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            levelgen::parse(c.text, "levels/L.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // The upgrade building has a corner of its own beside a shop.
    EXPECT_NO_THROW(levelgen::parse(shopBesideUpgrades.dump(), "levels/L.json"));
    // A byte-order mark in front is no fault.
    EXPECT_EQ(levelgen::parse("\xEF\xBB\xBF" + std::string(kValid), "levels/L.json").number, 2);
}

// However many shops a description lists, reading it stops at the first piece that holds two:
// 100,000 shops are refused at once rather than read (and generated) in square time.
TEST(LevelDescription, AHugeListOfShopsIsRefusedAtTheFirstDoubledPiece) {
    nlohmann::json doc = nlohmann::json::parse(kValid);
    doc["shops"] = nlohmann::json::array();
    // The columns cycle through 0 to 3 in row 2, so shops 0 to 3 get different pieces and shop 4
    // is the first repeat, on [0, 2].
    for (int i = 0; i < 100000; ++i) doc["shops"].push_back({{"piece", {i % 4, 2}}, {"price", 4}, {"interval", 1.0}});
    try {
        levelgen::parse(doc.dump(), "levels/L.json");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("shops[4].piece: [0, 2] already holds shops[0]"), std::string::npos)
            << e.what();
    }
}

// The file is read the guarded way: a FIFO or a device in its place is refused at once.
TEST(LevelDescription, AFileThatIsNotARegularFileIsRefusedWithoutBlocking) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("levelgen-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "Level1.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a plain
    // read would hang here rather than fail.
    for (const std::string path : {fifo.string(), std::string("/dev/zero")}) {
        try {
            levelgen::parseFile(path);
            ADD_FAILURE() << path << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(LevelScene, TheSameDescriptionGivesTheSameBytesAndTheSeedMovesTheTufts) {
    const auto d = levelgen::parse(kValid, "levels/L.json");
    const auto a = levelgen::generateLevel(d);
    const auto b = levelgen::generateLevel(d);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].text, b[i].text) << a[i].path;
    // The scene comes first in the list; the seed check at the end relies on that index.
    EXPECT_EQ(a[0].path, "scenes/Level2.json");
    // One mesh per piece, and the giant around them.
    size_t meshes = 0, giant = 0;
    for (const auto& f : a) {
        meshes += f.path.rfind("meshes/Level2/Piece_", 0) == 0;
        giant += f.path.rfind("meshes/Level2/Giant_", 0) == 0;
    }
    // 4 columns x 3 rows = 12 pieces.
    EXPECT_EQ(meshes, 12u);
    EXPECT_EQ(giant, 4u);

    auto reseeded = levelgen::parse(with("/seed", 8), "levels/L.json");
    // The two descriptions differ only in the seed, 7 against 8, so a difference in the scene text
    // must come from it.
    EXPECT_NE(levelgen::generateLevel(reseeded)[0].text, a[0].text);
}

}  // namespace levelgen_test
