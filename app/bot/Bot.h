#pragma once
// The autoplay bot: plays the levels through the real input path only. It looks at the scene the
// way a player looks at the screen and answers with touches: a finger held on the floating
// joystick, deflected toward where it wants to go, or a tap on a button.
//
// What it reads. Where things are and whether they show (the vehicle, the standing tufts, the
// shops, the building sites, the pay points, the upgrade building, the buttons) comes from the
// scene view (SceneView.h). Every other figure is read in one place, Bot::look(), and is what the
// screen shows: the balance is the HUD's coin counter, a pay point's price its sign, a building
// site's need its counter ("delivered/needed"), the load the blocks lying on the carriage, the
// upgrade building's rows the panel's buy buttons (greyed while not affordable; the bot remembers
// them, as a player does, while the panel is closed), "inside the upgrade building" the panel
// being open. Three figures are the game's own state, read there and nowhere else: the stack's
// capacity (a player learns it from the "FULL" warning), whether the opening animation has ended
// and the vehicle is free, and the number of open pieces (both from the map's PieceManager). It
// never calls into a game object.
//
// Driving: from piece to piece over open ones (PieceMap.h), never straight across a closed piece,
// which the vehicle could not climb out of.
//
// Priorities, the first that applies: the level is complete -> tap next; inside the upgrade
// building with an affordable row -> tap it; on the way to a pay point -> go on (the blade fills
// the stack on a long way: turning back each time it is full, the bot would never get there);
// the stack is full, or no standing tuft is near -> unload it until it is empty: at the nearest
// building site that needs blocks, else at the nearest barber shop; the balance covers a pay
// point's remaining price -> drive there; the balance buys an upgrade and fewer upgrades than
// opened pieces were bought -> drive to the upgrade building; otherwise -> drive to the nearest
// standing tuft.
//
// Never stuck: the bot watches its progress toward each target (a block picked up for a tuft,
// blocks taken and coins paid by a shop or a site, coins taken and a piece opened by a pay point,
// the panel opened by the upgrade building, and for all of them coming closer than ever before).
// A target that has seen none for kStallSeconds, summed over the times it was chased, or that the
// vehicle drives at for kWedgeSeconds without moving, is given up: the trace names it, it rests
// (kTargetRestSeconds for a tuft, with the tufts around it; kServingRestSeconds for a shop, a
// site or a pay point; longer each time in a row), the whole goal rests kGoalRestSeconds when the
// same goal is given up twice in a row, and the bot picks another. When the vehicle has hardly
// moved, or stands at its target, it first drives away for a moment: toward the middle of the
// open piece it is on. A shop, a site or a pay point serves only a vehicle that drives in, so at
// one the first time the bot comes back to it instead of resting it.

#include "app/bot/PieceMap.h"
#include "app/bot/SceneView.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

class StackController;

namespace bot {

struct LevelReport {
    int level = 0;
    long long frames = 0;
    long long coinsEarned = 0;
    int piecesOpened = 0;
    double gameSeconds = 0;
    int blocksToSites = 0;  // blocks the building sites took (their counters' rise)
};

// One frame's figures (see the header's "What it reads").
struct Sight {
    bool free = false;        // the opening animation has ended and the vehicle can be steered
    int coins = 0;            // the HUD's coin counter
    int carried = 0;          // blocks on the carriage
    int capacity = 0;         // the stack's capacity
    int openPieces = 0;       // pieces open on the map
    bool upgradePanel = false;  // the upgrade panel is open: the vehicle is inside the building
    engine::Vector3 at{0};    // where the vehicle is
};

class Bot {
public:
    // Seen within this distance, a standing tuft is "near".
    static constexpr float kNearTuft = 30.0f;
    // No progress for this long: the goal is abandoned.
    static constexpr float kStallSeconds = 15.0f;
    // An abandoned target is left alone this long, its goal this long.
    static constexpr float kTargetRestSeconds = 90.0f;
    static constexpr float kServingRestSeconds = 30.0f;  // a shop, a building site, a pay point
    static constexpr float kGoalRestSeconds = 20.0f;
    // Frames from a piece opening to the walk that finds what came with it.
    static constexpr long long kSettleFrames = 60;
    // A target no way over open pieces leads to is left alone this long.
    static constexpr float kUnreachableRestSeconds = 20.0f;
    // Closer than this counts as progress toward the target.
    static constexpr float kCloserBy = 0.5f;
    // A vehicle that moved less than this over a stall is wedged, one within this of its target
    // is at it: either drives away for kBackOutSeconds.
    static constexpr float kWedged = 2.0f;
    static constexpr float kLeaveRadius = 6.0f;
    static constexpr float kBackOutSeconds = 2.0f;
    // Driving for this long without moving kWedged: the target is given up at once.
    static constexpr float kWedgeSeconds = 4.0f;
    // Tufts this close to an abandoned one rest with it.
    static constexpr float kPatchRadius = 6.0f;

    // Pushes this frame's input. Call before each tick of the runtime.
    void feed();

    // Told once per finished level, when next is tapped.
    std::function<void(const LevelReport&)> onLevelCleared;
    // Told each time a goal is abandoned, with the trace line (the runner logs it).
    std::function<void(const std::string&)> onGiveUp;

    [[nodiscard]] int levelsCleared() const noexcept { return levelsCleared_; }
    [[nodiscard]] int taps() const noexcept { return taps_; }
    [[nodiscard]] int giveUps() const noexcept { return giveUps_; }
    [[nodiscard]] const char* lastGoal() const noexcept { return goal_; }
    [[nodiscard]] const SceneView& view() const noexcept { return view_; }
    // One line about what the bot sees and wants (for --bot-trace).
    [[nodiscard]] std::string describe() const;

    // The joystick deflection (screen pixels from the base, y up) that steers toward the world
    // direction (dx, dz): up on the screen is world -Z, right is world -X.
    [[nodiscard]] static engine::Vector2 deflectionFor(float dx, float dz, float radius);

private:
    // A place to drive to and why.
    struct Goal {
        const char* name = "idle";
        engine::InstanceId target = 0;
        engine::Vector3 at{0};
        float arriveRadius = 0;
        engine::Vector3 via{0};  // where to steer now on the way there
        std::string label;  // the target's object name, for the trace
        // A building's or a pay point's trigger zone: there on touching it, short of its walls.
        std::optional<engine::Bounds> zone;
    };

    // The steps of feed(), in order.
    void beginLevelIfNew();
    void look();
    bool finishTap();
    bool pressNextIfComplete();
    bool buyUpgradeIfInside();
    [[nodiscard]] Goal chooseGoal();  // with its waypoint
    // Aims `goal` at a building or pay point: there on touching its trigger zone.
    static void aimAtZone(Goal& goal, const char* name, const engine::Component& place);
    void watchProgress(const Goal& goal);
    void steer(const Goal& goal);

    // The choices of chooseGoal().
    bool unloadGoal(Goal& goal);
    bool payGoal(Goal& goal);
    bool upgradeGoal(Goal& goal);
    bool cutGoal(Goal& goal);
    [[nodiscard]] bool affordableUpgradeRow() const;
    void findNearestTuft();
    // At the goal: within its arrive radius, or the vehicle's trigger touches the goal's zone.
    [[nodiscard]] bool arrived(const Goal& goal) const;
    // Where to steer from `from` toward `to` so as to pass the buildings' walls (other than the
    // goal's own): `to` when the way is clear, else a corner of the first wall in the way.
    [[nodiscard]] engine::Vector3 aroundWalls(const engine::Vector3& from, const engine::Vector3& to,
                                              engine::InstanceId target) const;

    void hold(engine::Vector2 deflection);
    void release();
    // Taps the button: press this frame, lift in the next.
    void tap(engine::Button& button);
    [[nodiscard]] bool resting(engine::InstanceId what) const;
    [[nodiscard]] bool goalResting(const char* name) const;
    void giveUp(const Goal& goal, const std::string& why, bool wedged);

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
    int giveUps_ = 0;
    bool reported_ = false;
    bool selling_ = false;
    bool paying_ = false;
    bool newLevel_ = true;
    long long walkAgainAt_ = -1;  // frame of the walk a moment after a piece opened

    Sight sight_;
    engine::Ref<StackController> stack_;  // found again at each walk of the view
    std::vector<engine::Ref<engine::Button>> rowButtons_;  // the upgrade panel's buy buttons, likewise

    // The progress watch: what was last seen moving, and when.
    // Per target: the closest it was come to, the seconds chased without progress, and whether
    // it served (took blocks, paid, opened) during its last visit.
    struct Watch {
        float best = 0;
        double stalled = 0;
        bool served = false;
    };
    std::map<engine::InstanceId, Watch> watches_;
    engine::InstanceId lastTarget_ = 0;
    engine::Vector3 stallFrom_{0};
    engine::Vector3 wedgeFrom_{0};
    double wedgeSince_ = 0;
    long long watchCoins_ = 0;
    int watchSpent_ = 0;
    int watchCarried_ = 0;
    int watchPieces_ = 0;
    int spent_ = 0;  // coins spent this level
    // Each building site's delivered count when the bot first saw it.
    std::map<engine::InstanceId, int> siteDelivered_;
    // Backing out of a wedge until this time, toward this world direction.
    double backOutUntil_ = -1;
    engine::Vector3 backOutDir_{0};
    // The goal abandoned last, until progress is seen again.
    const char* lastGiveUpGoal_ = nullptr;
    // How often each target was given up in a row (since it last saw progress).
    std::map<engine::InstanceId, int> givenUpTimes_;
    // The last goal's target, for the trace.
    std::string goalLabel_;
    engine::Vector3 goalAt_{0};

    // Targets and goals abandoned, until when.
    std::map<engine::InstanceId, double> resting_;
    std::map<std::string, double, std::less<>> goalResting_;

    // The nearest standing tuft (an index into the view's tufts), found again at each walk or
    // when it stops standing; npos: none.
    static constexpr size_t npos = static_cast<size_t>(-1);
    size_t nearestTuft_ = npos;

    SceneView view_;
    PieceMap map_;
    std::vector<engine::Vector3> pieceCentres_;
};

}  // namespace bot
