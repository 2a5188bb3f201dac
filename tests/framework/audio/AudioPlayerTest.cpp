/*
 * Checks the static sound calls of an enum-keyed audio player against a real AudioManager. The
 * fixture adds an FxPlayer component and fills its rows, and the static calls look their enum
 * value up in those rows. Tests that need sound make a manager first, and results are read from
 * its sources in use and from the captured log.
 */
#include "framework/audio/AudioPlayer.h"

#include "tests/framework/audio/AudioFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Telvo;
using audio_test::AudioFixture;

namespace test_fx {
enum class Fx { Pop, Ding, Missing };
// Kept in the namespace of Fx so that an unqualified call from a template finds it by
// argument-dependent lookup.
const char* audioTypeName(Fx v) { return v == Fx::Pop ? "Pop" : v == Fx::Ding ? "Ding" : "Missing"; }
class FxPlayer : public BaseAudioPlayer<Fx> {};
}  // namespace test_fx

namespace {

using test_fx::Fx;
using Player = BaseAudioPlayer<Fx>;

class AudioPlayerTest : public AudioFixture {
protected:
    AudioPlayerTest() {
        pop._clips.emplace_back(clip("PopClip", 0.2f));
        ding._clips.emplace_back(clip("DingClip", 0.2f));
        auto& p = rt->createObject("Player").addComponent<test_fx::FxPlayer>();
        // Pop has two rows and Missing has none, which sets up the duplicate lookup and the failed
        // lookup tested below.
        p._audioList = {{Fx::Pop, &pop}, {Fx::Ding, &ding}, {Fx::Pop, &ding}};
    }
    // Initialised before the constructor body runs, so the body can already add clips to both.
    BasicAudioSO& pop = sound("Pop", {});
    BasicAudioSO& ding = sound("Ding", {});
};

TEST_F(AudioPlayerTest, OnlyOncePlaysOnceWhileTheFirstIsAudible) {
    AudioManager& m = makeManager(mixer);
    Player::PlaySFX(Fx::Pop, false, true);
    Player::PlaySFX(Fx::Pop, false, true);
    EXPECT_EQ(m.inUseAudioSources().size(), 1u);
    EXPECT_TRUE(Player::IsPlaying(Fx::Pop));
    EXPECT_FALSE(Player::IsPlaying(Fx::Ding));

    // With the last argument false, a second source starts although the first is still audible.
    // The middle argument makes it fully spatial.
    Player::PlaySFX(Fx::Pop, true, false);
    EXPECT_EQ(m.inUseAudioSources().size(), 2u);
    EXPECT_EQ(pop.source()->spatialBlend, 1.0f);
    EXPECT_EQ(Player::BringAuidoSO(Fx::Pop), &pop);  // the first row wins

    Player::StopSFX(Fx::Pop);
    EXPECT_FALSE(Player::IsPlaying(Fx::Pop));
    Player::PlaySFX(Fx::Ding, false, false);
    Player::StopAllSFX();
    EXPECT_FALSE(Player::IsPlaying(Fx::Ding));
    frames(15);
    EXPECT_TRUE(m.inUseAudioSources().empty());
}

TEST_F(AudioPlayerTest, UnknownValuesAreLoggedAndSoundOffIsSilent) {
    AudioManager& m = makeManager(mixer);
    LogCapture log;
    Player::PlaySFX(Fx::Missing, false, false);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text, "[AudioPlayer::playerSFX] Could not found SFX: 'Missing'");
    EXPECT_FALSE(Player::IsPlaying(Fx::Missing));
    EXPECT_EQ(Player::BringAuidoSO(Fx::Missing), nullptr);

    m.setIsSoundOn(false);
    // Sound being off is not an error: the log stays at the one entry from the missing value.
    Player::PlaySFX(Fx::Pop, false, false);
    EXPECT_FALSE(Player::IsPlaying(Fx::Pop));
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(AudioPlayerTest, WithoutAnAudioManagerEverythingIsSilent) {
    LogCapture log;
    Player::PlaySFX(Fx::Pop, false, false);
    Player::StopSFX(Fx::Pop);
    Player::StopAllSFX();
    EXPECT_FALSE(Player::IsPlaying(Fx::Pop));
    EXPECT_TRUE(log.entries().empty());
}

TEST(AudioFXTest, TheGamePlayerNamesItsOnlyValue) {
    EXPECT_EQ(std::string(audioTypeName(AudioFX::NoSound)), "NoSound");
    EXPECT_EQ(static_cast<int>(AudioFX::NoSound), 0);
}

}  // namespace
