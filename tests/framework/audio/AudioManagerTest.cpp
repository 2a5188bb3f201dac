/*
 * Drives an AudioManager frame by frame on the loopback output and checks the life of its sources:
 * play takes one from the pool and registers it with its asset, and a stop or the per-frame sweep
 * hands it back. Frames stand for time, at 60 a second, so clip lengths and the frames() counts
 * have to be changed together. The tests read the manager's lists as well as the captured samples,
 * because a sound that has ended can still be registered.
 */
#include "framework/audio/AudioManager.h"

#include "framework/core/TelvoConstants.h"
#include "framework/core/TelvoExtensions.h"
#include "tests/framework/audio/AudioFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Telvo;
using audio_test::AudioFixture;

namespace {

class AudioManagerTest : public AudioFixture {
protected:
    // The mixer is ready here because the base constructor runs before this initialiser. The one
    // frame lets the manager start, which the first test needs for the volume it reads.
    AudioManagerTest() : manager(makeManager(mixer)) { frames(1); }
    AudioManager& manager;
};

TEST_F(AudioManagerTest, PooledSourcesRouteToMasterReturnWhenTheirClipEndsAndAreReusedLastReturnedFirst) {
    float db = 0;
    ASSERT_TRUE(mixer->getFloat("MasterVolume", db));
    EXPECT_EQ(db, 10.0f);  // set when the manager starts
    EXPECT_EQ(manager.masterGroup(), mixer->allGroups()[0].get());

    BasicAudioSO& shortSO = sound("Short", {clip("Short", 0.1f)});
    BasicAudioSO& longSO = sound("Long", {clip("Long", 0.3f)});
    manager.play(&shortSO, false);
    manager.play(&longSO, true);
    ASSERT_EQ(manager.inUseAudioSources().size(), 2u);
    // Kept as raw pointers so that later checks can tell which component came back, not merely
    // that one did.
    AudioSource* first = manager.inUseAudioSources()[0].get();
    AudioSource* second = manager.inUseAudioSources()[1].get();
    EXPECT_EQ(&first->sceneObject(), rt->find("Pool"));
    EXPECT_EQ(first->outputAudioMixerGroup.get(), manager.masterGroup());
    EXPECT_EQ(first->spatialBlend, 0.0f);
    EXPECT_EQ(second->spatialBlend, 1.0f);
    EXPECT_EQ(manager.playingAudioElements().size(), 2u);

    // 0.1 s = 6 frames: the short sound is still registered in the frame it ends, gone after.
    frames(6);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(manager.playingAudioElements().size(), 2u);
    frames(1);
    EXPECT_EQ(manager.playingAudioElements().size(), 1u);
    ASSERT_EQ(manager.availableAudioSources().size(), 1u);

    manager.play(&shortSO, false);
    EXPECT_EQ(shortSO.source(), first);  // reused, no new component

    // The stopping order sets the pool's order: second goes in, then first. The long sound played
    // on second before, so getting first now shows that the pool decides, not the asset.
    manager.stop(&longSO);  // second returned last
    manager.stop(&shortSO);
    EXPECT_EQ(manager.availableAudioSources().back().get(), first);
    manager.play(&longSO, false);
    EXPECT_EQ(longSO.source(), first);
    EXPECT_EQ(rt->find("Pool")->getComponents<AudioSource>().size(), 2u);
}

TEST_F(AudioManagerTest, SoundOffStopsEverythingIsSilentAndQueuesNothing) {
    BasicAudioSO& music = sound("Loop", {clip("Loop", 0.2f)});
    music._loop = true;
    manager.play(&music, false);
    EXPECT_GT(audio_test::rms(audio_test::channel(render(5), 0)), 0.01f);

    // Sent through the dispatcher rather than by calling setIsSoundOn, so the manager's
    // subscription is tested too.
    Event<bool> off(TelvoConstants::Events::SETTINGS_SOUND_STATE_CHANED, false);
    Dispatcher::instance()->dispatch(nullptr, off);
    EXPECT_FALSE(manager.isSoundOn());
    EXPECT_FALSE(music.source()->isPlaying());
    frames(1);
    EXPECT_TRUE(manager.playingAudioElements().empty());
    // Counted after the stopped source is back. A play that took a source while the sound is off
    // would lower this number.
    const size_t free = manager.availableAudioSources().size();

    manager.play(&music, false);
    AudioSource& own = scene().createObject("Own").addComponent<AudioSource>();
    manager.play(&music, &own);
    EXPECT_TRUE(manager.playingAudioElements().empty());
    EXPECT_EQ(manager.availableAudioSources().size(), free);
    EXPECT_LT(audio_test::peak(render(5)), 1e-4f);

    manager.setIsSoundOn(true);  // restarts nothing
    EXPECT_LT(audio_test::peak(render(5)), 1e-4f);
    manager.play(&music, &own);
    EXPECT_TRUE(own.isPlaying());
}

TEST_F(AudioManagerTest, TheSameAssetTwiceLeavesTheFirstSourceToTheSweep) {
    BasicAudioSO& so = sound("Twice", {clip("Twice", 0.25f)});
    manager.play(&so, false);
    AudioSource* first = so.source();
    frames(6);
    manager.play(&so, false);
    AudioSource* second = so.source();
    ASSERT_NE(first, second);

    // The asset refers to its latest source, so this reaches second. The first plays on: still in
    // use, but no longer found through the asset.
    manager.stop(&so);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(so.source(), nullptr);
    EXPECT_FALSE(manager.isPlaying(&so));
    EXPECT_EQ(manager.inUseAudioSources().size(), 1u);

    // 6 frames before the second play and 10 here make 16, one more than the clip lasts, which
    // leaves a frame for the sweep.
    frames(10);  // the first ends after 15 frames and is swept
    EXPECT_TRUE(manager.inUseAudioSources().empty());
    EXPECT_EQ(manager.availableAudioSources().size(), 2u);

    // Sound off stops all: the earlier source too, before it goes back to the pool.
    manager.play(&so, false);
    first = so.source();
    manager.play(&so, false);
    ASSERT_NE(so.source(), first);
    manager.setIsSoundOn(false);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(manager.inUseAudioSources().empty());
}

TEST_F(AudioManagerTest, StoppingAnUnregisteredPairStillReturnsAPooledSource) {
    BasicAudioSO& so = sound("S", {clip("S", 0.2f)});
    // Takes a source from the pool without playing, so stop gets a pair that was never registered.
    AudioSource* s = manager.generateAudioSourceIfNeeded(&so);
    manager.stop(&so, s);
    EXPECT_TRUE(manager.inUseAudioSources().empty());
    EXPECT_EQ(manager.availableAudioSources().back().get(), s);
    manager.stop(&so);  // never played: nothing
}

TEST_F(AudioManagerTest, ElementsCompareByIdentityAndNameAssetAndClip) {
    BasicAudioSO& so = sound("Click", {clip("ClickClip", 0.2f)});
    manager.play(&so, false);
    const AudioElement& e = manager.playingAudioElements().at(0);
    EXPECT_EQ(e.ToString(), "AudioSO: 'Click', AudioSource: 'ClickClip'");
    AudioElement same{e.audioSource, e.audioSO};
    // Shares the source and differs in the asset alone, so equality has to look at both.
    AudioElement other{e.audioSource, nullptr};
    EXPECT_EQ(e, same);
    EXPECT_FALSE(e == other);
}

// Starts without a manager, so the test can capture what is logged while its own one wakes.
class AudioManagerWithoutMasterTest : public AudioFixture {};

TEST_F(AudioManagerWithoutMasterTest, LogsAndPlaysThroughTheDefaultOutput) {
    auto& bare = Resources::create<AudioMixer>();
    // Has to exist before makeManager, which sets the object active, and so wakes the manager,
    // before it returns.
    LogCapture log;
    AudioManager& m = makeManager(&bare);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text, "[AudioManager::Awake] could not found 'Master' group in audio mixer!");
    BasicAudioSO& so = sound("S", {clip("S", 0.2f)});
    m.play(&so, false);
    EXPECT_EQ(so.source()->outputAudioMixerGroup.get(), nullptr);
    EXPECT_GT(audio_test::rms(audio_test::channel(render(4), 0)), 0.01f);
}

}  // namespace
