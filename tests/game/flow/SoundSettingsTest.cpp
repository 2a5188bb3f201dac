#include "game/flow/SoundSettings.h"

#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "framework/audio/AudioManager.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using Telvo::AudioManager;

namespace {

// A scene holding only an audio manager, loaded on top of the start-up scene.
const char* kAudioScene =
    R"({"objects":[{"id":1,"name":"Audio","components":[{"type":"AudioManager","id":2}]}]})";

class SoundSettingsTest : public testing_support::RuntimeTest {
protected:
    void launch() {
        relaunch();
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
        engine::Scenes::load(0);
        frames(2);
        engine::Scenes::loadFromText(kAudioScene, "scenes/Audio", engine::LoadSceneMode::Additive);
        frames(1);
    }
    AudioManager* manager() { return AudioManager::instance(); }
};

TEST_F(SoundSettingsTest, ThePlayersSwitchIsSavedAndRestoredAtTheNextLaunch) {
    launch();
    ASSERT_NE(manager(), nullptr);
    ASSERT_NE(SoundSettings::instance(), nullptr);
    EXPECT_EQ(SoundSettings::instance()->audioManager(), manager());
    EXPECT_TRUE(manager()->isSoundOn());  // the first launch: sound on

    manager()->setIsSoundOn(false);
    frames(1);
    EXPECT_FALSE(Telvo::BaseDatabase::instance()->getDatabaseSO().sound);

    launch();  // a relaunch reads the saved flag
    ASSERT_NE(manager(), nullptr);
    EXPECT_FALSE(manager()->isSoundOn());

    // The event that flips the switch is written back as well.
    Telvo::Event<bool> on("SETTINGS_SOUND_STATE_CHANED", true);
    Telvo::Dispatcher::instance()->dispatch(nullptr, on);
    frames(1);
    launch();
    EXPECT_TRUE(manager()->isSoundOn());
}

}  // namespace
