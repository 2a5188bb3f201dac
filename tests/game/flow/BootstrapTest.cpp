/*
 * Loads build scene 0 and checks that it brings up a persistent Dispatcher and
 * ApplicationInitializer, with analytics logged ahead of the start message. The same scene is then
 * loaded again, and the first two instances must remain the sole ones, with no error or warning in
 * the log.
 */
#include "engine/assets/Scenes.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/ApplicationInitializer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Telvo::Dispatcher;
using testing_support::RuntimeTest;

namespace bootstrap_test {

using BootstrapTest = RuntimeTest;

std::size_t indexOf(const std::vector<std::string>& texts, const std::string& part) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i].find(part) != std::string::npos) return i;
    // The size stands for no match, so it sorts after each real index.
    return texts.size();
}

TEST_F(BootstrapTest, SceneZeroStartsTheApplicationAndSurvivesBeingLoadedAgain) {
    engine::LogCapture log;
    ASSERT_GE(engine::Scenes::sceneCountInBuildSettings(), 1);
    auto op = engine::Scenes::load(0);
    frames(1);
    ASSERT_TRUE(op->isDone()) << op->error();
    ASSERT_TRUE(op->error().empty()) << op->error();

    Dispatcher* dispatcher = Dispatcher::instance();
    ApplicationInitializer* init = ApplicationInitializer::instance();
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(dispatcher->sceneObject().isPersistent());
    EXPECT_TRUE(init->sceneObject().isPersistent());
    EXPECT_TRUE(engine::Analytics::isInitialized());

    frames(1);  // start steps
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    const auto texts = log.texts();
    const auto analytics = indexOf(texts, "[Analytics::initialize]");
    const auto started = indexOf(texts, "[ApplicationInitializer::applicationDidStart]");
    // Both bounds come first because the order alone proves little: a missing start message yields
    // texts.size(), which is greater than the index of a found analytics entry.
    EXPECT_LT(analytics, texts.size());
    EXPECT_LT(started, texts.size());
    EXPECT_LT(analytics, started);

    engine::Scenes::load(0);
    frames(2);
    EXPECT_EQ(Dispatcher::instance(), dispatcher);
    EXPECT_EQ(ApplicationInitializer::instance(), init);
    // instance() returns one object and would not show a duplicate left by the second load, hence
    // the count.
    EXPECT_EQ(rt->findObjectsOfType<Dispatcher>().size(), 1u);
    EXPECT_EQ(rt->findObjectsOfType<ApplicationInitializer>().size(), 1u);
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty());
}

}  // namespace bootstrap_test
