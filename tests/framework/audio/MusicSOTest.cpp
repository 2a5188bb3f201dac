/*
 * Checks how a music asset drives an AudioSource that the caller owns: play copies clip, volume,
 * pitch and looping onto it, fades move its volume over the following frames, and a track can be
 * loaded by name on the first play. The asset and the source are shared by the tests through the
 * fixture, and fades advance just when frames() runs. The last test covers the asset's own source
 * field, passed through the reflection layer.
 */
#include "framework/audio/MusicSO.h"

#include "engine/reflect/TypeRegistry.h"
#include "tests/framework/audio/AudioFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Telvo;
using audio_test::AudioFixture;

namespace {

class MusicSOTest : public AudioFixture {
protected:
    // Members are initialised before the body runs, so music can be filled in here. The volume of
    // 0.5 is the level that a fade-in has to end at.
    MusicSOTest() : src(scene().createObject("Music").addComponent<AudioSource>()) {
        music._music = clip("Theme", 2.0f);
        music._volume = 0.5f;
    }
    // rfind with position 0 can match at the start of the text alone, so this counts lines that
    // begin with the prefix. The comparison adds 1 or 0.
    int countLines(const LogCapture& log, const std::string& prefix) {
        int n = 0;
        for (const LogEntry& e : log.entries()) n += e.text.rfind(prefix, 0) == 0;
        return n;
    }
    MusicSO& music = Resources::create<MusicSO>();
    AudioSource& src;
};

TEST_F(MusicSOTest, PlaySetsTheSourceFromTheAssetAndPauseResumes) {
    music._pitch = 1.5f;
    music.play(&src);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(src.clip.get(), music._music.get());
    EXPECT_EQ(src.volume, 0.5f);
    EXPECT_EQ(src.pitch, 1.5f);
    EXPECT_TRUE(src.loop);
    frames(10);
    music.pause(&src);
    EXPECT_FALSE(src.isPlaying());
    const float pausedAt = src.time();
    // 10 frames are about 0.17 s, or 0.25 s of clip at pitch 1.5, so the bound leaves room.
    EXPECT_GT(pausedAt, 0.1f);
    music.resume(&src);  // a plain play resumes a paused source
    EXPECT_TRUE(src.isPlaying());
    // Exact equality holds because no frame runs between the pause and the resume.
    EXPECT_EQ(src.time(), pausedAt);
    music.stop(&src);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(MusicSOTest, FadeInRisesToTheAssetVolumeWithItsTraceAndFadeOutStops) {
    music.play(&src);
    src.volume = 0.8f;  // above the asset's volume: the trace runs the whole fade
    LogCapture log;
    bool done = false;
    music.fadeIn(0.5f, &src, [&] { done = true; });
    EXPECT_EQ(src.volume, 0.0f);
    // Half of the fade's 30 frames. InExpo is about 1/32 there, so the volume is near 0.016, far
    // below a linear 0.25.
    frames(15);
    EXPECT_GT(src.volume, 0.0f);
    EXPECT_LT(src.volume, 0.5f);  // InExpo: slow at first
    frames(20);
    EXPECT_TRUE(done);
    EXPECT_EQ(src.volume, 0.5f);
    EXPECT_GE(countLines(log, "************ FadeIn Volume: "), 30);
    EXPECT_EQ(countLines(log, "************ FadeIn Completed"), 0);

    // A capture of its own keeps the fade-in's lines out, so entry 0 belongs to the fade-out. The
    // call itself writes that line, while the source still plays at 0.5.
    LogCapture outLog;
    bool outDone = false;
    music.fadeOut(0.25f, &src, [&] { outDone = true; });
    ASSERT_GE(outLog.entries().size(), 1u);
    EXPECT_EQ(outLog.entries()[0].text, "************ FadeOut Completed music: Theme Volume: 0.5");
    EXPECT_TRUE(src.isPlaying());
    frames(20);
    EXPECT_TRUE(outDone);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.volume, 0.0f);
}

TEST_F(MusicSOTest, LoadsItsTrackByNameAndLogsAMissingOne) {
    MusicSO& fromFile = Resources::create<MusicSO>();
    fromFile._assetName = "Music_Loop";
    EXPECT_EQ(fromFile.assetFullPath(), "Audio/Music_Loop");
    fromFile.play(&src);
    ASSERT_NE(fromFile._music.get(), nullptr);
    EXPECT_GT(fromFile._music->length(), 1.0f);
    EXPECT_TRUE(src.isPlaying());

    MusicSO& missing = Resources::create<MusicSO>();
    missing._assetName = "NoSuchTrack";
    LogCapture log;
    // The source is still playing the track loaded above, so the last check also shows that a
    // failed load ends the previous music.
    missing.play(&src);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_NE(log.entries()[0].text.find("'Audio/NoSuchTrack'"), std::string::npos);
    EXPECT_FALSE(src.isPlaying());
}

// An authored source is a field like the others: written and read back, not dropped. (Scene
// content names it by a file-local id; the two contexts stand in for one file.)
TEST_F(MusicSOTest, TheAuthoredSourceRoundTripsThroughItsFields) {
    // Writer turns the source into id 7 and Reader turns 7 back into it. The number is arbitrary,
    // but both sides must agree on it.
    struct Writer : WriteContext {
        const Object* named = nullptr;
        std::optional<std::int64_t> localIdOf(const Object* o) override {
            return o == named ? std::optional<std::int64_t>(7) : std::nullopt;
        }
    } writer;
    struct Reader : ReadContext {
        Object* named = nullptr;
        Object* resolveLocal(std::int64_t id) override { return id == 7 ? named : nullptr; }
    } reader;
    writer.named = &src;
    reader.named = &src;
    music._audioSource = &src;
    const Value written = writeFields(music, writer);
    MusicSO& copy = Resources::create<MusicSO>();
    readFields(copy, written, reader);
    EXPECT_EQ(copy._audioSource.get(), &src);
    EXPECT_EQ(copy._volume, music._volume);
}

}  // namespace
