/*
 * Plays a level by pushing touches, with one decision for each feed() call. feed() first updates
 * the level's counts and refreshes view_, then goes through a fixed list of goals and stops at the
 * first that applies. driveTo() turns a world position into a held joystick finger, and tap()
 * presses a button that the next feed() lets go. Driving and tapping share one finger, so
 * fingerDown_, tapPhase_ and cooldown_ carry a gesture from frame to frame. Targets chased for too
 * long go into givenUp_, which the searches consult so that the bot moves on to something else.
 */
#include "app/bot/Bot.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/BarberShopController.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/BuildController.h"
#include "game/economy/PieceController.h"
#include "game/economy/PieceManager.h"
#include "game/economy/UpgradeBuildingController.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/harvest/HairCut.h"
#include "game/harvest/StackController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeButtonType.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace bot {

namespace {

// Steering and tapping both use this touch id, so the steering finger has to be lifted before a
// button is pressed.
constexpr int kFinger = 0;
// Counted down after the lift: a tap in frame 100 is lifted in 101, frames 102 to 121 wait, and
// the next decision falls in frame 122.
constexpr int kTapCooldownFrames = 20;

// Height is left out, so a target above or below the vehicle still counts as reached.
float flatDistance(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Null counts as not visible, so callers need no check of their own.
bool visible(const engine::Component* c) { return c && c->enabled() && c->sceneObject().activeInHierarchy(); }

// A button of the right name that is hidden or not interactable is passed over and the search goes
// on; null means none can be tapped now.
engine::Button* activeButtonNamed(const std::vector<engine::Button*>& buttons, const char* name) {
    for (engine::Button* b : buttons)
        if (b->sceneObject().name() == name && b->sceneObject().activeInHierarchy() && b->isInteractable()) return b;
    return nullptr;
}

// Corners 0 and 2 are taken as a diagonal, whose midpoint is the centre: (100, 40) and (300, 120)
// give (200, 80). A component without a RectTransform yields (0, 0).
engine::Vector2 centreOf(const engine::Component& c) {
    const auto* r = dynamic_cast<const engine::RectTransform*>(&c.transform());
    if (!r) return {0, 0};
    const auto corners = r->worldCorners();
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

}  // namespace

// Both axes change sign because the camera looks along the world axes reversed: (3, 4) with radius
// 10 has length 5 and gives (-6, -8).
engine::Vector2 Bot::deflectionFor(float dx, float dz, float radius) {
    const float len = std::sqrt(dx * dx + dz * dz);
    // Avoids dividing by a length of almost zero when the vehicle stands on the target.
    if (len < 1e-5f) return {0, 0};
    return {-dx / len * radius, -dz / len * radius};
}

// The first call presses at the base and ignores the deflection; later calls move the finger
// relative to that base. Steering therefore starts one frame after the press.
void Bot::hold(engine::Vector2 deflection) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (!fingerDown_) {
        // Low on the screen, clear of the title, the banners and the buttons.
        base_ = {w * 0.5f, h * 0.22f};
        engine::Input::pushTouch(kFinger, engine::TouchPhase::Began, base_);
        fingerDown_ = true;
        return;
    }
    engine::Input::pushTouch(kFinger, engine::TouchPhase::Moved, base_ + deflection);
}

// Does nothing when the finger is already up, so callers may use it without checking.
void Bot::release() {
    if (!fingerDown_) return;
    engine::Input::pushTouch(kFinger, engine::TouchPhase::Ended, base_);
    fingerDown_ = false;
}

void Bot::tap(engine::Button& button) {
    // Ends a held joystick touch first, since the press below reuses the same finger id.
    release();
    tapAt_ = centreOf(button);
    engine::Input::pushTouch(kFinger, engine::TouchPhase::Began, tapAt_);
    // Makes the next feed() push the matching end of the touch at tapAt_, before it considers any
    // goal.
    tapPhase_ = 1;
    cooldown_ = kTapCooldownFrames;
    ++taps_;
}

// An expired entry stays in the map but no longer counts; a new level clears them all.
bool Bot::givenUp(engine::InstanceId what) const {
    auto it = givenUp_.find(what);
    return it != givenUp_.end() && it->second > engine::Time::time();
}

// Steers toward the target; true once within arriveRadius (the finger is then lifted).
bool Bot::driveTo(const engine::Vector3& target, float arriveRadius, engine::InstanceId what) {
    engine::SceneObject* player = view_.player;
    if (!player) return false;
    const double now = engine::Time::time();
    // The clock restarts when the target changes, not on arrival, so time spent standing at the
    // same target counts too.
    if (what != target_) {
        target_ = what;
        targetSince_ = now;
    } else if (now - targetSince_ > kGiveUpSeconds) {
        // Twice the chase time: a target chased since second 10 and dropped at second 36 is left
        // alone until second 86. This call still steers; the next search skips it.
        givenUp_[what] = now + 2 * kGiveUpSeconds;
        target_ = 0;
    }
    const engine::Vector3 p = player->transform().position();
    if (flatDistance(p, target) <= arriveRadius) {
        release();
        return true;
    }
    const float h = static_cast<float>(engine::Screen::height());
    // The finger moves 8 percent of the screen height from its base, for example 80 pixels on a
    // screen 1000 high.
    hold(deflectionFor(target.x - p.x, target.z - p.z, h * 0.08f));
    return false;
}

void Bot::beginLevelIfNew() {
    GameManager* gm = GameManager::instance();
    // A different GameManager id marks a new level. While the id stays the same, the counts below
    // keep running.
    if (!gm || gm->instanceId() == gameManager_) return;
    gameManager_ = gm->instanceId();
    levelStartFrame_ = engine::Time::frameCount();
    levelStartTime_ = engine::Time::time();
    coinsEarned_ = 0;
    // Starting from the current balance keeps coins brought into the level out of coinsEarned_.
    lastCoins_ = gm->currentCoin;
    // -1 means the starting count is not known yet; feed() fills it in once the piece manager
    // reports that it has opened.
    startPieces_ = -1;
    upgradesBought_ = 0;
    reported_ = false;
    target_ = 0;
    givenUp_.clear();
    fingerDown_ = false;  // the new scene's joystick has never seen this finger
}

void Bot::feed() {
    beginLevelIfNew();
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    // Adds up rises in the balance and ignores falls: 100, 130, 80, 90 counts 30 + 10 = 40 earned.
    if (gm->currentCoin > lastCoins_) coinsEarned_ += gm->currentCoin - lastCoins_;
    lastCoins_ = gm->currentCoin;
    // Nothing below changes the scene (touches are queued for the next frame), so one look serves
    // the whole decision.
    view_.refresh(engine::Runtime::current());
    PieceManager* pieces = view_.pieceManager;
    if (pieces && startPieces_ < 0 && pieces->opened()) startPieces_ = static_cast<int>(pieces->pieceID.size());

    // Comes before the goals so that a press gets its release in the next frame, whatever the
    // scene shows by then.
    if (tapPhase_ == 1) {
        engine::Input::pushTouch(kFinger, engine::TouchPhase::Ended, tapAt_);
        tapPhase_ = 0;
        return;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }

    // 1. The level is complete: next.
    if (engine::Button* next = activeButtonNamed(view_.buttons, "NextButton")) {
        goal_ = "next";
        // The button may still be there after the cooldown and be tapped again; the flag keeps the
        // level from being counted and reported twice.
        if (!reported_) {
            reported_ = true;
            ++levelsCleared_;
            LevelReport r;
            r.level = LevelManager::instance() ? LevelManager::instance()->level() : 0;
            r.frames = engine::Time::frameCount() - levelStartFrame_;
            r.coinsEarned = coinsEarned_;
            // A starting count that was never taken is -1 and is treated as 0 here.
            r.piecesOpened = pieces ? static_cast<int>(pieces->pieceID.size()) - std::max(startPieces_, 0) : 0;
            r.gameSeconds = engine::Time::time() - levelStartTime_;
            if (onLevelCleared) onLevelCleared(r);
        }
        tap(*next);
        return;
    }
    // Before the vehicle is released and while the joystick is hidden there is nothing to steer:
    // a finger that went down then would not be the joystick's.
    engine::Joystick* stick = view_.joystick;
    if (!pieces || !pieces->opened() || !stick) {
        release();
        return;
    }
    engine::SceneObject* player = view_.player;
    if (!player) return;
    const engine::Vector3 at = player->transform().position();
    const int coins = gm->currentCoin;
    StackController* stack = player->getComponentInChildren<StackController>(true);
    const int carried = stack ? stack->currentCapacity : 0;
    const bool full = stack && carried >= stack->capacity;

    // 2. Inside the upgrade building with an affordable row.
    UpgradeBuildingController* upgrade = view_.upgradeBuilding;
    if (upgrade && upgrade->onBuilding) {
        if (UIManager* ui = UIManager::instance()) {
            // The rows on screen and the upgrade data are separate lists, matched by upgradeType.
            // A row is tapped when its entry is below the maximum level and costs no more than the
            // balance.
            for (const auto& ref : ui->upgrades) {
                engine::SceneObject* row = ref.get();
                if (!row || !row->activeInHierarchy()) continue;
                const auto* kind = row->getComponent<UpgradeButtonType>();
                engine::Button* button = row->getComponent<engine::Button>();
                if (!kind || !button) continue;
                for (const UpgradeUI& u : upgrade->upgradeUI)
                    if (u.upgradeType == kind->upgradeType && u.currentLevel < u.maxUpgrade && u.upgradeCost <= coins) {
                        goal_ = "upgrade";
                        ++upgradesBought_;
                        tap(*button);
                        return;
                    }
            }
        }
    }

    // Standing tufts, nearest first.
    HairCut* nearestTuft = nullptr;
    // Stays at the maximum when no tuft qualifies, which makes the "nothing near" test below true
    // and sends a partly filled stack to be unloaded.
    float tuftDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < view_.tufts.size(); ++i) {
        HairCut* t = view_.tufts[i];
        const engine::Collider* c = view_.tuftColliders[i];
        // A missing or disabled collider means the tuft is not standing. Tufts and colliders share
        // an index in view_.
        if (!visible(t) || !c || !c->enabled() || givenUp(t->instanceId())) continue;
        const float d = flatDistance(at, t->transform().position());
        if (d < tuftDistance) {
            tuftDistance = d;
            nearestTuft = t;
        }
    }

    // 3. Full, or nothing near to cut: unload, and stay until the stack is empty. A building site
    // that still needs blocks takes them first; otherwise the nearest barber shop buys them.
    if (carried == 0) selling_ = false;
    if (carried > 0 && (selling_ || full || tuftDistance > kNearTuft)) {
        engine::Component* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (BuildController* b : view_.buildSites) {
            if (!visible(b) || b->buildingInfo.buildingCurrentCost <= 0 || givenUp(b->instanceId())) continue;
            const float d = flatDistance(at, b->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = b;
            }
        }
        // Shops are searched when no site was found, so bestDistance is still at its maximum here.
        if (!best)
            for (BarberShopController* s : view_.shops) {
                if (!visible(s) || givenUp(s->instanceId())) continue;
                const float d = flatDistance(at, s->transform().position());
                if (d < bestDistance) {
                    bestDistance = d;
                    best = s;
                }
            }
        // With no place to unload, control falls through to the goals below.
        if (best) {
            goal_ = dynamic_cast<BuildController*>(best) ? "build" : "sell";
            selling_ = true;
            driveTo(best->transform().position(), 0.8f, best->instanceId());
            return;
        }
    }

    // 4. A pay point the balance covers.
    {
        PieceController* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (PieceController* p : view_.payPoints) {
            const BodyPartInfo* part = p->bodyPart.get();
            // Skips points already opened, with nothing left to pay, or costing more than the
            // balance.
            if (!visible(p) || !part || p->pieceOpened || part->cost <= 0 || part->cost > coins) continue;
            if (givenUp(p->instanceId())) continue;
            const float d = flatDistance(at, p->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        if (best) {
            goal_ = "pay";
            driveTo(best->transform().position(), 0.8f, best->instanceId());
            return;
        }
    }

    // 5. An affordable upgrade, no more often than pieces get opened.
    const int opened = startPieces_ >= 0 ? static_cast<int>(pieces->pieceID.size()) - startPieces_ : 0;
    // With 3 pieces opened and 2 upgrades tapped the bot goes; after the third tap it waits for
    // another piece.
    if (upgrade && visible(upgrade) && upgradesBought_ < opened && !givenUp(upgrade->instanceId())) {
        for (const UpgradeUI& u : upgrade->upgradeUI)
            if (u.currentLevel < u.maxUpgrade && u.upgradeCost <= coins) {
                goal_ = "to-upgrade";
                // Arriving without onBuilding being set would hold the bot here, so the building
                // is put aside for a while and the next frame can choose another goal.
                if (driveTo(upgrade->transform().position(), 1.0f, upgrade->instanceId()) && !upgrade->onBuilding)
                    givenUp_[upgrade->instanceId()] = engine::Time::time() + kGiveUpSeconds;
                return;
            }
    }

    // 6. Cut.
    if (nearestTuft) {
        goal_ = "cut";
        driveTo(nearestTuft->transform().position(), 0.3f, nearestTuft->instanceId());
        return;
    }
    goal_ = "idle";
    release();
}

// Looks everything up afresh instead of using view_, so it does not depend on the last feed().
// Whatever is absent prints as zero.
std::string Bot::describe() const {
    const engine::SceneObject* player = engine::Runtime::current().findWithTag("Player");
    const engine::Vector3 p = player ? player->transform().position() : engine::Vector3(0);
    const StackController* stack = player ? player->getComponentInChildren<StackController>(true) : nullptr;
    const GameManager* gm = GameManager::instance();
    const PieceManager* pieces = engine::findObjectOfType<PieceManager>();
    return fmt::format("[Autoplay] frame {0}: {1}, at ({2:.1f}, {3:.1f}), stack {4}/{5}, coins {6}, open pieces {7}",
                       engine::Time::frameCount(), goal_, p.x, p.z, stack ? stack->currentCapacity : 0,
                       stack ? stack->capacity : 0, gm ? gm->currentCoin : 0,
                       pieces ? pieces->pieceID.size() : 0u);
}

}  // namespace bot
