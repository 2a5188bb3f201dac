#include "app/bot/Bot.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/BarberShopController.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/BuildController.h"
#include "game/economy/PieceController.h"
#include "game/economy/PieceManager.h"
#include "game/economy/TriggerZone.h"
#include "game/economy/UpgradeBuildingController.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/harvest/HairCut.h"
#include "game/harvest/StackController.h"
#include "game/ui/UIManager.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace bot {

namespace {

constexpr int kFinger = 0;
constexpr int kTapCooldownFrames = 20;
// Rests given to the upgrade building when arriving there opens no panel.
constexpr float kUpgradeRestSeconds = 25.0f;

// Height is left out, so a target above or below the vehicle still counts as reached.
float flatDistance(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Null counts as not visible, so callers need no check of their own.
bool visible(const engine::Component* c) { return c && c->enabled() && c->sceneObject().activeInHierarchy(); }

// The trigger zone on a building's or a pay point's object, if it has one.
std::optional<engine::Bounds> zoneOf(const engine::Component& c) {
    const engine::Collider* col = c.sceneObject().getComponent<engine::Collider>();
    if (!col || !col->isTrigger() || !col->enabled()) return std::nullopt;
    return col->bounds();
}

// Whether the segment a -> b over the ground passes through `box` grown by `grow` (X and Z).
bool crosses(const engine::Vector3& a, const engine::Vector3& b, const engine::Bounds& box, float grow) {
    float lo = 0, hi = 1;
    for (const int axis : {0, 2}) {
        const float mn = box.min()[axis] - grow, mx = box.max()[axis] + grow, d = b[axis] - a[axis];
        if (std::fabs(d) < 1e-6f) {
            if (a[axis] < mn || a[axis] > mx) return false;
            continue;
        }
        float t0 = (mn - a[axis]) / d, t1 = (mx - a[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

// Clearances around a wall: the vehicle's half width and a little (a way that does not come
// closer is clear), and the corners steered for.
constexpr float kWallClear = 1.3f;
constexpr float kWallCorner = 2.4f;

// The leading number of a text ("125", "3/10" gives 3); `fallback` when there is none.
int numberIn(std::string_view text, int fallback) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() ? value : fallback;
}

// Blocks a building site still needs, read from its counter ("delivered/needed"); 0 when the
// counter is hidden (the building is complete) or unreadable.
int siteNeed(const BuildController& site) {
    const engine::WorldText* counter = site.buildingUI.get();
    if (!counter || !counter->sceneObject().activeInHierarchy()) return 0;
    const std::string& text = counter->getText();
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return 0;
    const int delivered = numberIn(text, -1);
    const int needed = numberIn(std::string_view(text).substr(slash + 1), -1);
    return delivered >= 0 && needed > delivered ? needed - delivered : 0;
}

// Blocks a building site has taken, as its counter shows ("delivered/needed"), hidden or not.
int siteDelivered(const BuildController& site) {
    const engine::WorldText* counter = site.buildingUI.get();
    return counter ? std::max(numberIn(counter->getText(), 0), 0) : 0;
}

// A pay point's price as its sign shows it; 0 when there is no sign to read.
int signPrice(const PieceController& p) {
    const engine::WorldText* sign = p.signText.get();
    return sign ? numberIn(sign->getText(), 0) : 0;
}

engine::Button* activeButtonNamed(const std::vector<engine::Ref<engine::Button>>& buttons, const char* name) {
    for (const auto& ref : buttons) {
        engine::Button* b = ref.get();
        if (b && b->sceneObject().name() == name && b->sceneObject().activeInHierarchy() && b->isInteractable())
            return b;
    }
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

// The buy button of an upgrade panel row.
engine::Button* rowButton(const engine::Ref<engine::SceneObject>& ref) {
    engine::SceneObject* row = ref.get();
    return row ? row->getComponentInChildren<engine::Button>(true) : nullptr;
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

// --- Touches ---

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

// --- Rests ---

bool Bot::resting(engine::InstanceId what) const {
    auto it = resting_.find(what);
    return it != resting_.end() && it->second > engine::Time::time();
}

bool Bot::goalResting(const char* name) const {
    auto it = goalResting_.find(std::string_view(name));
    return it != goalResting_.end() && it->second > engine::Time::time();
}

// --- One frame ---

void Bot::feed() {
    beginLevelIfNew();
    if (!GameManager::instance()) return;
    // Nothing below changes the scene (touches are queued for the next frame), so one look serves
    // the whole decision.
    look();
    if (finishTap() || pressNextIfComplete()) return;
    // Before the vehicle is released and while the joystick is hidden there is nothing to steer:
    // a finger that went down then would not be the joystick's.
    if (!sight_.free || !view_.joystick.get()) {
        release();
        return;
    }
    if (!view_.player.get()) return;
    if (buyUpgradeIfInside()) return;
    const Goal goal = chooseGoal();
    goal_ = goal.name;
    goalLabel_ = goal.label;
    goalAt_ = goal.at;
    watchProgress(goal);
    steer(goal);
}

void Bot::beginLevelIfNew() {
    GameManager* gm = GameManager::instance();
    if (!gm || gm->instanceId() == gameManager_) return;
    gameManager_ = gm->instanceId();
    levelStartFrame_ = engine::Time::frameCount();
    levelStartTime_ = engine::Time::time();
    coinsEarned_ = 0;
    spent_ = 0;
    siteDelivered_.clear();
    lastCoins_ = -1;
    startPieces_ = -1;
    upgradesBought_ = 0;
    reported_ = false;
    selling_ = false;
    newLevel_ = true;
    walkAgainAt_ = -1;
    resting_.clear();
    goalResting_.clear();
    watches_.clear();
    lastTarget_ = 0;
    paying_ = false;
    backOutUntil_ = -1;
    lastGiveUpGoal_ = nullptr;
    givenUpTimes_.clear();
    goalLabel_.clear();
    fingerDown_ = false;  // the new scene's joystick has never seen this finger
}

// The one place that reads figures (see the header).
void Bot::look() {
    // The view is walked again when what a player would notice changes: a new level is up, the
    // vehicle is released, a piece opens (and once more a moment later, when its pay points, tufts
    // and buildings are in place), and twice a second once every piece is open (for the next
    // button); otherwise only every SceneView::kRefreshFrames frames.
    const long long frame = engine::Time::frameCount();
    const PieceManager* before = view_.pieceManager.get();
    const bool freeNow = before && before->opened();
    const int openNow = before ? static_cast<int>(before->pieceID.size()) : 0;
    bool walk = newLevel_;
    if (freeNow != sight_.free || openNow != sight_.openPieces) {
        walk = true;
        walkAgainAt_ = frame + kSettleFrames;
    }
    if (walkAgainAt_ >= 0 && frame >= walkAgainAt_) {
        walk = true;
        walkAgainAt_ = -1;
    }
    if (openNow > 0 && openNow >= static_cast<int>(view_.pieces.size()) && frame % (kSettleFrames / 2) == 0) walk = true;
    if (view_.refreshIfDue(engine::Runtime::current(), frame, walk)) {
        engine::SceneObject* player = view_.player.get();
        stack_.reset(player ? player->getComponentInChildren<StackController>(true) : nullptr);
        nearestTuft_ = npos;
        pieceCentres_.clear();
        for (const auto& ref : view_.pieces)
            if (const BodyPartInfo* piece = ref.get()) pieceCentres_.push_back(piece->transform().position());
        map_.update(pieceCentres_);
        for (const auto& ref : view_.buildSites)
            if (const BuildController* b = ref.get()) siteDelivered_.try_emplace(b->instanceId(), siteDelivered(*b));
        rowButtons_.clear();
        if (UIManager* ui = UIManager::instance())
            for (const auto& row : ui->upgrades) rowButtons_.emplace_back(rowButton(row));
    }
    newLevel_ = false;

    Sight s;
    // The game's own state: the end of the opening animation and the open pieces.
    if (const PieceManager* pieces = view_.pieceManager.get()) {
        s.free = pieces->opened();
        s.openPieces = static_cast<int>(pieces->pieceID.size());
    }
    s.coins = sight_.coins;
    if (UIManager* ui = UIManager::instance()) {
        if (const engine::Text* counter = ui->coinUI.get()) s.coins = numberIn(counter->text(), s.coins);
        const engine::SceneObject* panel = ui->upgradeUIPanel.get();
        s.upgradePanel = panel && panel->activeInHierarchy();
    }
    if (const StackController* stack = stack_.get()) {
        s.carried = static_cast<int>(stack->stackedHair.size());
        s.capacity = stack->capacity;  // the game's own state
    }
    if (const engine::SceneObject* player = view_.player.get()) s.at = player->transform().position();
    sight_ = s;

    if (lastCoins_ >= 0 && s.coins > lastCoins_) coinsEarned_ += s.coins - lastCoins_;
    if (lastCoins_ >= 0 && s.coins < lastCoins_) spent_ += lastCoins_ - s.coins;
    lastCoins_ = s.coins;
    if (startPieces_ < 0 && s.free) startPieces_ = s.openPieces;
}

bool Bot::finishTap() {
    if (tapPhase_ == 1) {
        engine::Input::pushTouch(kFinger, engine::TouchPhase::Ended, tapAt_);
        tapPhase_ = 0;
        return true;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return true;
    }
    return false;
}

bool Bot::pressNextIfComplete() {
    engine::Button* next = activeButtonNamed(view_.buttons, "NextButton");
    if (!next) return false;
    goal_ = "next";
    if (!reported_) {
        reported_ = true;
        ++levelsCleared_;
        LevelReport r;
        r.level = LevelManager::instance() ? LevelManager::instance()->level() : 0;
        r.frames = engine::Time::frameCount() - levelStartFrame_;
        r.coinsEarned = coinsEarned_;
        r.piecesOpened = sight_.openPieces - std::max(startPieces_, 0);
        r.gameSeconds = engine::Time::time() - levelStartTime_;
        for (const auto& ref : view_.buildSites)
            if (const BuildController* b = ref.get())
                if (auto it = siteDelivered_.find(b->instanceId()); it != siteDelivered_.end())
                    r.blocksToSites += siteDelivered(*b) - it->second;
        if (onLevelCleared) onLevelCleared(r);
    }
    tap(*next);
    return true;
}

bool Bot::buyUpgradeIfInside() {
    if (!sight_.upgradePanel) return false;
    for (const auto& ref : rowButtons_) {
        engine::Button* button = ref.get();
        if (!button || !button->sceneObject().activeInHierarchy() || !button->isInteractable()) continue;
        goal_ = "upgrade";
        ++upgradesBought_;
        tap(*button);
        return true;
    }
    return false;
}

bool Bot::affordableUpgradeRow() const {
    for (const auto& ref : rowButtons_)
        if (const engine::Button* button = ref.get(); button && button->isInteractable()) return true;
    return false;
}

// --- Goals ---

void Bot::findNearestTuft() {
    if (nearestTuft_ != npos) {
        const HairCut* t = view_.tufts[nearestTuft_].get();
        const engine::Collider* c = view_.tuftColliders[nearestTuft_].get();
        if (visible(t) && c && c->enabled() && !resting(t->instanceId())) return;
    }
    nearestTuft_ = npos;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < view_.tufts.size(); ++i) {
        const float d = flatDistance(sight_.at, view_.tuftPositions[i]);
        if (d >= best) continue;
        const HairCut* t = view_.tufts[i].get();
        const engine::Collider* c = view_.tuftColliders[i].get();
        if (!visible(t) || !c || !c->enabled() || resting(t->instanceId())) continue;
        best = d;
        nearestTuft_ = i;
    }
}

Bot::Goal Bot::chooseGoal() {
    findNearestTuft();
    Goal goal;
    // A trip to pay is finished before anything else: on a long way the blade fills the stack,
    // and turning back to sell each time the stack is full, the bot would never get there.
    const bool chosen = (paying_ && payGoal(goal)) || unloadGoal(goal) || payGoal(goal) || upgradeGoal(goal) ||
                        cutGoal(goal);
    paying_ = chosen && goal.name == std::string_view("pay");
    if (!chosen) return {};
    bool noWay = false;
    goal.via = map_.waypoint(sight_.at, goal.at, &noWay);
    if (!noWay) goal.via = aroundWalls(sight_.at, goal.via, goal.target);
    if (noWay) {
        // Out of reach for now (only across a closed piece): left alone for a while.
        resting_[goal.target] = engine::Time::time() + kUnreachableRestSeconds;
        if (goal.name == std::string_view("cut")) nearestTuft_ = npos;
        return {};
    }
    return goal;
}

// Full, or nothing near to cut: unload, and stay until the stack is empty. A building site that
// still needs blocks takes them first; otherwise the nearest barber shop buys them.
bool Bot::unloadGoal(Goal& goal) {
    const int carried = sight_.carried;
    if (carried == 0) selling_ = false;
    const bool full = sight_.capacity > 0 && carried >= sight_.capacity;
    const float tuftDistance =
        nearestTuft_ == npos ? std::numeric_limits<float>::max()
                             : flatDistance(sight_.at, view_.tuftPositions[nearestTuft_]);
    if (carried == 0 || !(selling_ || full || tuftDistance > kNearTuft)) return false;
    const engine::Component* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    auto consider = [&](const engine::Component* c) {
        const float d = flatDistance(sight_.at, c->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    };
    if (!goalResting("build"))
        for (const auto& ref : view_.buildSites)
            if (const BuildController* b = ref.get(); visible(b) && !resting(b->instanceId()) && siteNeed(*b) > 0)
                consider(b);
    const bool toSite = best != nullptr;
    if (!best && !goalResting("sell"))
        for (const auto& ref : view_.shops)
            if (const BarberShopController* s = ref.get(); visible(s) && !resting(s->instanceId())) consider(s);
    if (!best) return false;
    selling_ = true;
    aimAtZone(goal, toSite ? "build" : "sell", *best);
    return true;
}

void Bot::aimAtZone(Goal& goal, const char* name, const engine::Component& place) {
    goal.name = name;
    goal.target = place.instanceId();
    goal.at = place.transform().position();
    goal.arriveRadius = 0.8f;
    goal.zone = zoneOf(place);
    goal.label = place.sceneObject().name();
}

// A pay point whose price the balance covers.
bool Bot::payGoal(Goal& goal) {
    if (goalResting("pay")) return false;
    const PieceController* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& ref : view_.payPoints) {
        const PieceController* p = ref.get();
        if (!visible(p) || resting(p->instanceId())) continue;
        const int price = signPrice(*p);
        if (price <= 0 || price > sight_.coins) continue;
        const float d = flatDistance(sight_.at, p->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    if (!best) return false;
    aimAtZone(goal, "pay", *best);
    return true;
}

// An affordable upgrade, no more often than pieces get opened.
bool Bot::upgradeGoal(Goal& goal) {
    if (goalResting("to-upgrade")) return false;
    const UpgradeBuildingController* upgrade = view_.upgradeBuilding.get();
    const int opened = startPieces_ >= 0 ? sight_.openPieces - startPieces_ : 0;
    if (!visible(upgrade) || upgradesBought_ >= opened || resting(upgrade->instanceId()) || !affordableUpgradeRow())
        return false;
    goal.name = "to-upgrade";
    goal.target = upgrade->instanceId();
    goal.at = upgrade->transform().position();
    goal.arriveRadius = 1.0f;
    goal.label = upgrade->sceneObject().name();
    return true;
}

bool Bot::cutGoal(Goal& goal) {
    if (nearestTuft_ == npos || goalResting("cut")) return false;
    const HairCut* t = view_.tufts[nearestTuft_].get();
    goal.name = "cut";
    goal.target = t->instanceId();
    goal.at = view_.tuftPositions[nearestTuft_];
    goal.arriveRadius = 0.3f;
    goal.label = t->sceneObject().name();
    return true;
}

// --- Progress ---

// Progress is what the goal is for: a cut tuft adds a block, a shop or a site takes blocks (and a
// shop pays), a pay point takes coins and opens its piece, the upgrade building opens its panel;
// getting closer to the target counts for every goal. Time without progress is kept per target
// and across visits, so a bot that switches between two targets that both get nowhere gives both
// up in turn, and progress elsewhere (coins from blocks thrown earlier) hides no stall.
void Bot::watchProgress(const Goal& goal) {
    const std::string_view name = goal.name;
    bool moved = false;
    if (name == "cut") moved = sight_.carried > watchCarried_;
    else if (name == "sell") moved = sight_.carried < watchCarried_ || coinsEarned_ > watchCoins_;
    else if (name == "build") moved = sight_.carried < watchCarried_;
    else if (name == "pay") moved = spent_ > watchSpent_ || sight_.openPieces > watchPieces_;
    else if (name == "to-upgrade") moved = sight_.upgradePanel;
    watchCoins_ = coinsEarned_;
    watchSpent_ = spent_;
    watchCarried_ = sight_.carried;
    watchPieces_ = sight_.openPieces;
    if (goal.target == 0) return;  // nothing to chase: idle is no stall (rests run out)
    // Along the way over open pieces: to the next waypoint, then on to the target.
    const float distance = flatDistance(sight_.at, goal.via) + flatDistance(goal.via, goal.at);
    // The best distance is kept over visits too: coming back again and again without ever
    // getting closer than before (turned away each time by something that comes first) is no
    // progress either. A visit in which the target served starts the next one afresh.
    auto [it, fresh] = watches_.try_emplace(goal.target, Watch{distance, 0, false});
    Watch& w = it->second;
    if (goal.target != lastTarget_ && w.served) w = Watch{distance, 0, false};
    lastTarget_ = goal.target;
    if (moved) {
        w.served = true;
    } else if (distance < w.best - kCloserBy) {
        w.best = distance;
        moved = true;
    }
    if (moved) {
        w.stalled = 0;
        givenUpTimes_.erase(goal.target);
        stallFrom_ = sight_.at;
        // Served standing still (at a wall, in the zone) is no wedge either.
        wedgeFrom_ = sight_.at;
        wedgeSince_ = engine::Time::time();
        lastGiveUpGoal_ = nullptr;
        return;
    }
    // Driving and hardly moving (against a wall, at a shore where the ground ends): wedged.
    const double now = engine::Time::time();
    const bool driving = !arrived(goal) && now >= backOutUntil_;
    if (!driving || flatDistance(sight_.at, wedgeFrom_) > kWedged) {
        wedgeFrom_ = sight_.at;
        wedgeSince_ = now;
    } else if (now - wedgeSince_ >= kWedgeSeconds) {
        giveUp(goal, fmt::format("wedged for {0:.0f} s", now - wedgeSince_), true);
        return;
    }
    w.stalled += engine::Time::deltaTime();
    if (w.stalled >= kStallSeconds)
        giveUp(goal, fmt::format("no progress for {0:.0f} s", w.stalled), flatDistance(sight_.at, stallFrom_) < kWedged);
}

void Bot::giveUp(const Goal& goal, const std::string& why, bool wedged) {
    const double now = engine::Time::time();
    ++giveUps_;
    const float distance = flatDistance(sight_.at, goal.at);
    // Shops, building sites and pay points serve a vehicle that drives in: one standing in their
    // trigger since before it had anything to give (it cut tufts there) is not served. At the
    // target, the first time, the bot leaves and comes back; the same target again rests.
    const std::string_view name = goal.name;
    const bool serves = name == "sell" || name == "build" || name == "pay";
    const bool atTarget = distance <= goal.arriveRadius + kLeaveRadius;
    const int times = ++givenUpTimes_[goal.target];
    const bool comeBack = serves && atTarget && times == 1;
    // Each give-up of the same target in a row rests it longer; a shop, a site or a pay point
    // for a shorter while than a tuft (there are few of them, and they are needed).
    const float rest = serves ? kServingRestSeconds : kTargetRestSeconds;
    if (!comeBack) resting_[goal.target] = now + rest * static_cast<float>(std::min(times, 4));
    // The same goal abandoned twice without progress in between: the goal itself rests.
    const bool again = lastGiveUpGoal_ && std::string_view(lastGiveUpGoal_) == goal.name;
    if (again) goalResting_[goal.name] = now + kGoalRestSeconds;
    lastGiveUpGoal_ = goal.name;
    // Wedged (it hardly moved) or at the target: drive away for a moment, toward the middle of the
    // open piece it stands on, else away from the target, or back the way the vehicle faces when
    // it stands on it.
    const char* leaving = "";
    if (wedged || atTarget) {
        engine::Vector3 away{sight_.at.x - goal.at.x, 0, sight_.at.z - goal.at.z};
        engine::Vector3 centre{0};
        if (map_.openPieceCentre(sight_.at, centre) && flatDistance(sight_.at, centre) > kWedged)
            away = {centre.x - sight_.at.x, 0, centre.z - sight_.at.z};
        else if (distance < 0.5f)
            if (const engine::SceneObject* player = view_.player.get()) {
                const engine::Vector3 forward = player->transform().forward();
                away = {-forward.x, 0, -forward.z};
            }
        backOutDir_ = away;
        backOutUntil_ = now + kBackOutSeconds;
        leaving = comeBack ? ", leaves to come back" : ", backs out";
    }
    // Tufts stand in patches: the ones around an abandoned tuft are behind the same obstacle.
    int around = 0;
    if (name == "cut") {
        nearestTuft_ = npos;
        for (size_t i = 0; i < view_.tufts.size(); ++i) {
            const HairCut* t = view_.tufts[i].get();
            if (!t || t->instanceId() == goal.target || flatDistance(view_.tuftPositions[i], goal.at) > kPatchRadius)
                continue;
            resting_[t->instanceId()] = std::max(resting_[t->instanceId()], now + kTargetRestSeconds * times);
            ++around;
        }
    }
    if (onGiveUp)
        onGiveUp(fmt::format("[Autoplay] frame {0}: {1}, gives up {2} '{3}' at ({4:.1f}, {5:.1f}) from ({6:.1f}, "
                             "{7:.1f}){8}{9}{10}",
                             engine::Time::frameCount(), why, goal.name, goal.label, goal.at.x, goal.at.z, sight_.at.x,
                             sight_.at.z, around ? fmt::format(" and {0} tufts around it", around) : "", leaving,
                             again ? fmt::format(", no {0} for {1:.0f} s", goal.name, kGoalRestSeconds) : ""));
    stallFrom_ = sight_.at;
    wedgeFrom_ = sight_.at;
    wedgeSince_ = now;
    watches_.erase(goal.target);
    lastTarget_ = 0;
}

// --- Steering ---

void Bot::steer(const Goal& goal) {
    const float radius = static_cast<float>(engine::Screen::height()) * 0.08f;
    if (engine::Time::time() < backOutUntil_) {
        hold(deflectionFor(backOutDir_.x, backOutDir_.z, radius));
        return;
    }
    if (goal.target == 0) {
        release();
        return;
    }
    if (arrived(goal)) {
        release();
        // Arrived at the upgrade building and no panel opened: leave it alone for a while.
        if (goal.name == std::string_view("to-upgrade") && !sight_.upgradePanel)
            resting_[goal.target] = engine::Time::time() + kUpgradeRestSeconds;
        return;
    }
    hold(deflectionFor(goal.via.x - sight_.at.x, goal.via.z - sight_.at.z, radius));
}

bool Bot::arrived(const Goal& goal) const {
    if (flatDistance(sight_.at, goal.at) <= goal.arriveRadius) return true;
    if (!goal.zone) return false;
    const engine::SceneObject* player = view_.player.get();
    const engine::Collider* body = player ? player->getComponent<engine::Collider>() : nullptr;
    if (!body) return false;
    // Well inside the zone's edge, so that the trigger (a turned box) surely touches it.
    constexpr float kInside = 0.3f;
    const engine::Bounds b = body->bounds(), &z = *goal.zone;
    return b.max().x > z.min().x + kInside && b.min().x < z.max().x - kInside && b.max().z > z.min().z + kInside &&
           b.min().z < z.max().z - kInside;
}

engine::Vector3 Bot::aroundWalls(const engine::Vector3& from, const engine::Vector3& to,
                                 engine::InstanceId target) const {
    std::vector<engine::Bounds> walls;
    const auto add = [&](const engine::Component* c) {
        if (!visible(c) || c->instanceId() == target) return;
        if (const engine::Transform* w = c->transform().find(TriggerZone::kWallName))
            if (const engine::Collider* col = w->sceneObject().getComponent<engine::Collider>(); col && col->enabled())
                walls.push_back(col->bounds());
    };
    for (const auto& ref : view_.shops) add(ref.get());
    for (const auto& ref : view_.buildSites) add(ref.get());
    add(view_.upgradeBuilding.get());
    // The first wall in the way, by how near its middle is.
    const engine::Bounds* first = nullptr;
    for (const engine::Bounds& w : walls)
        if (crosses(from, to, w, kWallClear) && (!first || flatDistance(from, w.center) < flatDistance(from, first->center)))
            first = &w;
    if (!first) return to;
    // Round it by the corner that makes the shorter way, one the vehicle can drive to straight.
    engine::Vector3 best = to;
    float bestLength = std::numeric_limits<float>::max();
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) {
            const engine::Vector3 c(first->center.x + sx * (first->extents.x + kWallCorner), from.y,
                                    first->center.z + sz * (first->extents.z + kWallCorner));
            const float length = flatDistance(from, c) + flatDistance(c, to);
            if (crosses(from, c, *first, kWallClear - 0.3f)) continue;
            if (length < bestLength) {
                bestLength = length;
                best = c;
            }
        }
    if (bestLength == std::numeric_limits<float>::max()) {
        // Hugging the wall: the nearest corner first.
        for (const float sx : {-1.0f, 1.0f})
            for (const float sz : {-1.0f, 1.0f}) {
                const engine::Vector3 c(first->center.x + sx * (first->extents.x + kWallCorner), from.y,
                                        first->center.z + sz * (first->extents.z + kWallCorner));
                if (const float d = flatDistance(from, c); d < bestLength) {
                    bestLength = d;
                    best = c;
                }
            }
    }
    return best;
}

std::string Bot::describe() const {
    const std::string target =
        goalLabel_.empty() ? "" : fmt::format(" '{0}' at ({1:.1f}, {2:.1f})", goalLabel_, goalAt_.x, goalAt_.z);
    return fmt::format("[Autoplay] frame {0}: {1}, at ({2:.1f}, {3:.1f}), stack {4}/{5}, coins {6}, open pieces {7}{8}",
                       engine::Time::frameCount(), goal_, sight_.at.x, sight_.at.z, sight_.carried, sight_.capacity,
                       sight_.coins, sight_.openPieces, target.empty() ? "" : ", target" + target);
}

}  // namespace bot
