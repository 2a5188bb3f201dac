#pragma once
// The autoplay bot: plays the levels through the real input path only. Each frame it looks at the
// scene the way a player looks at the screen (where the vehicle, the tufts, the shops and the pay
// points are, what the stack holds, what the balance is) and answers with touches: a finger held
// on the floating joystick, deflected toward where it wants to go, or a tap on a button. It never
// calls into a game object.
//
// Priorities, the first that applies: the level is complete -> tap next; inside the upgrade
// building with an affordable row -> tap it; the stack is full, or no standing tuft is near ->
// unload it until it is empty: at the nearest building site that needs blocks, else at the
// nearest barber shop; the balance covers a pay point's remaining price -> drive there; the
// balance buys an upgrade and fewer upgrades than opened pieces were bought -> drive to the
// upgrade building; otherwise -> drive to the nearest standing tuft.

#include "app/bot/SceneView.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace bot {

struct LevelReport {
    int level = 0;
    long long frames = 0;
    long long coinsEarned = 0;
    int piecesOpened = 0;
    double gameSeconds = 0;
};

class Bot {
public:
    // Seen within this distance, a standing tuft is "near".
    static constexpr float kNearTuft = 30.0f;
    // A target not reached in this many seconds is left alone for a while.
    static constexpr float kGiveUpSeconds = 25.0f;

    // Pushes this frame's input. Call before each tick of the runtime.
    void feed();

    // Told once per finished level, when next is tapped.
    std::function<void(const LevelReport&)> onLevelCleared;

    [[nodiscard]] int levelsCleared() const noexcept { return levelsCleared_; }
    [[nodiscard]] int taps() const noexcept { return taps_; }
    [[nodiscard]] const char* lastGoal() const noexcept { return goal_; }
    // One line about what the bot sees and wants (for --bot-trace).
    [[nodiscard]] std::string describe() const;

    // The joystick deflection (screen pixels from the base, y up) that steers toward the world
    // direction (dx, dz): up on the screen is world -Z, right is world -X.
    [[nodiscard]] static engine::Vector2 deflectionFor(float dx, float dz, float radius);

private:
    void beginLevelIfNew();
    void hold(engine::Vector2 deflection);
    void release();
    // Taps the button: press this frame, lift in the next.
    void tap(engine::Button& button);
    bool driveTo(const engine::Vector3& target, float arriveRadius, engine::InstanceId what);
    [[nodiscard]] bool givenUp(engine::InstanceId what) const;

    bool fingerDown_ = false;
    engine::Vector2 base_{0, 0};
    int tapPhase_ = 0;  // 1: pressed, lift next frame
    engine::Vector2 tapAt_{0, 0};
    int cooldown_ = 0;  // frames to wait after a tap
    const char* goal_ = "none";

    // Progress of the level being played.
    engine::InstanceId gameManager_ = 0;
    long long levelStartFrame_ = 0;
    double levelStartTime_ = 0;
    long long coinsEarned_ = 0;
    int lastCoins_ = 0;
    int startPieces_ = 0;
    int upgradesBought_ = 0;
    int levelsCleared_ = 0;
    int taps_ = 0;
    bool reported_ = false;
    bool selling_ = false;

    // The current target and since when it is chased; targets given up on, until when.
    engine::InstanceId target_ = 0;
    double targetSince_ = 0;
    std::map<engine::InstanceId, double> givenUp_;

    // This frame's look at the scene (kept between frames only to reuse its storage).
    SceneView view_;
};

}  // namespace bot
