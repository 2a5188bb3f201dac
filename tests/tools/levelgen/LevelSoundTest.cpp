// The first level's sounds, measured in its mix on the loopback device: a cut, coins and a piece
// opening are heard at the frames they happen and not before, the music loops once play begins,
// and with the saved `sound` flag off nothing is heard at all.

#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/Events.h"
#include "game/harvest/HairCut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace level_sound_test {

using Telvo::AudioFX;

class LevelSound : public testing_support::RuntimeTest {
protected:
    void launch() {
        relaunch();
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
        engine::AudioOutput::current().setCapture(true);
        engine::Scenes::load(0);
        frames(2);
    }
    // The loudness (RMS) of what was mixed over the next `n` frames.
    float loudness(int n) {
        (void)engine::AudioOutput::current().takeCapture();
        frames(n);
        const std::vector<float> mix = engine::AudioOutput::current().takeCapture();
        double sum = 0;
        for (float v : mix) sum += static_cast<double>(v) * v;
        return mix.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(mix.size())));
    }
    template <class T>
    void dispatch(const char* name, T payload) {
        Telvo::Event<T> e(name, payload);
        Telvo::Dispatcher::instance()->dispatch(nullptr, e);
    }

    struct Heard {
        float music, quiet, cut, coin, piece;
    };
    // Plays the level's opening, then stops the music and makes each event in silence.
    Heard play() {
        frames(400);  // the start sequence and the opening of the first pieces
        Heard h{};
        h.music = loudness(30);
        Telvo::AudioPlayer::StopSFX(AudioFX::Music);
        frames(2);
        h.quiet = loudness(20);

        // A cut: the blade enters a standing tuft; the sound comes with the frame the cut completes.
        engine::Collider* blade = nullptr;
        for (engine::Collider* c : engine::findObjectsOfType<engine::Collider>())
            if (c->sceneObject().name() == "Blade") blade = c;
        HairCut* tuft = nullptr;
        for (HairCut* t : engine::findObjectsOfType<HairCut>())
            if (auto* r = t->getComponent<engine::MeshRenderer>(); r && r->enabled() && !t->isCutting()) tuft = t;
        EXPECT_TRUE(blade && tuft);
        if (!blade || !tuft) return h;
        tuft->onTriggerEnter(*blade);
        auto* renderer = tuft->getComponent<engine::MeshRenderer>();
        int waited = 0;
        while (renderer->enabled() && waited < 120) {
            EXPECT_LT(loudness(1), h.quiet + 0.002f) << "heard before the cut completed";
            ++waited;
        }
        EXPECT_LT(waited, 120) << "the cut never completed";
        h.cut = loudness(3);
        frames(60);

        dispatch<std::int32_t>(Events::UPDATE_COIN, 4);  // a block sold
        h.coin = loudness(3);
        frames(60);

        engine::SceneObject* closed = engine::Runtime::current().find("Piece_0_2");
        EXPECT_NE(closed, nullptr);
        if (closed) dispatch<engine::SceneObject*>(Events::OPEN_PIECE, closed);
        h.piece = loudness(3);
        return h;
    }
};

TEST_F(LevelSound, CutCoinAndPieceOpenAreHeardAtTheirFramesAndNothingWithSoundOff) {
    launch();
    ASSERT_NE(Telvo::AudioManager::instance(), nullptr);
    ASSERT_TRUE(Telvo::AudioManager::instance()->isSoundOn());
    const Heard on = play();
    EXPECT_GT(on.music, 0.01f);
    EXPECT_LT(on.quiet, 0.002f);
    EXPECT_GT(on.cut, 0.02f);
    EXPECT_GT(on.coin, 0.02f);
    EXPECT_GT(on.piece, 0.02f);

    // The player turns the sound off; at the next launch the saved flag keeps everything silent.
    Telvo::AudioManager::instance()->setIsSoundOn(false);
    frames(1);
    launch();
    ASSERT_NE(Telvo::AudioManager::instance(), nullptr);
    EXPECT_FALSE(Telvo::AudioManager::instance()->isSoundOn());
    const Heard off = play();
    EXPECT_LT(off.music, 1e-4f);
    EXPECT_LT(off.cut, 1e-4f);
    EXPECT_LT(off.coin, 1e-4f);
    EXPECT_LT(off.piece, 1e-4f);
}

}  // namespace level_sound_test
