/*
 * Writes two templates and one config asset into a temporary folder, loads the config through a
 * runtime and checks which entry its lookups return for a type, then how a template reference is
 * written as text.
 */
#include "game/flow/ConfigSO.h"

#include "engine/assets/Resources.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace config_test {

TEST(ConfigSOTest, LookupsReturnTheFirstEntryOfTheTypeOrNothing) {
    testing_support::TempDir assets, data;
    assets.write("templates/Brown.json", R"({"objects":[{"id":1,"name":"Brown"}]})");
    assets.write("templates/Blue.json", R"({"objects":[{"id":1,"name":"Blue"}]})");
    assets.write("data/ConfigSO.json",
                 R"({"type":"ConfigSO","fields":{"type":1,"skyboxType":1,"followCameraType":2,
        "infos":[{"type":0,"characterPrefab":{"$asset":"templates/Brown"}},
                 {"type":1,"characterPrefab":{"$asset":"templates/Blue"}},
                 {"type":1,"characterPrefab":null}],
        "skyboxInfos":[{"type":0,"fogColor":"#FF0000","cloudColor":[0,0,1,1]}]}})");
    engine::RuntimeOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    engine::Runtime rt(o);
    auto* config = engine::Resources::load<ConfigSO>("data/ConfigSO");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->followCameraType, FollowCameraType::FarAway);

    ASSERT_NE(config->bringCharacter(), nullptr);
    // Without an argument the lookup uses the config's own type, 1. Both infos[1] and infos[2]
    // have it, so comparing addresses shows that the first one wins.
    EXPECT_EQ(config->bringCharacter(), &config->infos[1]);
    EXPECT_EQ(config->bringCharacter()->characterPrefab->name(), "Blue");
    EXPECT_EQ(config->bringCharacter(CharacterType::CharacterBrown), &config->infos[0]);
    EXPECT_EQ(config->bringSkyboxInfo(), nullptr);
    // The selected skybox type 1 had no entry; this one matches the single entry, of type 0.
    config->skyboxType = SkyboxType::SkyboxPurple;
    ASSERT_EQ(config->bringSkyboxInfo(), &config->skyboxInfos[0]);
    EXPECT_EQ(config->bringSkyboxInfo()->fogColor, engine::Color::red());
    // Removes the one entry of type 0 and shifts the others down, so earlier pointers into infos
    // no longer hold.
    config->infos.erase(config->infos.begin());
    EXPECT_EQ(config->bringCharacter(CharacterType::CharacterBrown), nullptr);

    // References to templates are written by path.
    EXPECT_NE(config->toText().find(R"({"type":1,"characterPrefab":{"$asset":"templates/Blue"}})"),
              std::string::npos)
        << config->toText();
}

}  // namespace config_test
