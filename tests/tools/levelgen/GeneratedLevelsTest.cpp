#include "engine/assets/ContentCheck.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StartCam.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace generated_levels_test {

using GeneratedLevels = testing_support::RuntimeTest;

// Every level of the build list loads without a complaint, carries its controller and start
// camera, and keeps one set of start-up objects however many levels were loaded before.
TEST_F(GeneratedLevels, EveryLevelLoadsCleanlyWithOneSetOfStartUpObjects) {
    engine::LogCapture log;
    const int count = engine::Scenes::sceneCountInBuildSettings();
    ASSERT_EQ(count, 5);
    Telvo::Dispatcher* first = nullptr;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        auto op = engine::Scenes::load(i);
        frames(3);
        ASSERT_TRUE(op->isDone());
        ASSERT_TRUE(op->error().empty()) << op->error();
        EXPECT_EQ(engine::Scenes::activeScene()->buildIndex(), i);
        if (!first) first = Telvo::Dispatcher::instance();
        EXPECT_EQ(Telvo::Dispatcher::instance(), first);
        EXPECT_EQ(rt->findObjectsOfType<Telvo::Dispatcher>().size(), 1u);
        EXPECT_EQ(rt->findObjectsOfType<Telvo::BaseDatabase>().size(), 1u);
        ASSERT_NE(GameManager::instance(), nullptr);
        ASSERT_NE(LevelManager::instance(), nullptr);
        StartCam* cam = GameManager::instance()->startCam();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->virtualCamera()->priority(), StartCam::kStartPriority);
        // The saved level follows the scene, so the next level's start step does not switch back.
        if (i + 1 < count) LevelManager::instance()->LoadNextLevel();
        frames(1);
    }
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty()) << log.texts(engine::LogLevel::Error).front();
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty()) << log.texts(engine::LogLevel::Warning).front();
}

// Every scene, template and data asset that ships loads without an error or a content warning
// (a field no component has, a reference to the wrong kind of object).
TEST_F(GeneratedLevels, TheShippedContentReadsWithoutAWarning) {
    const std::vector<std::string> problems = engine::checkContent();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace generated_levels_test
