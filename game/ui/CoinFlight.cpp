/*
 * Sends coin sprites flying from a point in the world to a target icon on the canvas and keeps
 * count of the money still on its way. A launch splits the amount over several sprites taken from
 * a pool that grows on demand, and the per-frame update waits out each one's delay, moves it along
 * a curve and hands it to arrival. The running total equals the sum of the busy coins' shares, so
 * every path that ends a flight must clear the share and adjust the total before UIManager is
 * told.
 */
#include "game/ui/CoinFlight.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Size of a coin along its flight: it pops out bigger than the icon and shrinks into it.
float coinScale(float progress) {
    // Grows from 0.6 to 1.2 over the first 15% of the flight, then shrinks to 0.9 at the end; both
    // branches give 1.2 at the joint, so the size does not jump.
    constexpr float kPop = 0.15f;
    if (progress < kPop) return 0.6f + 0.6f * (progress / kPop);
    return 1.2f - 0.3f * ((progress - kPop) / (1.0f - kPop));
}

}  // namespace

// Counts coins still waiting for their turn too, as well as those whose share is 0.
int CoinFlight::flying() const noexcept {
    return static_cast<int>(std::count_if(coins_.begin(), coins_.end(), [](const Coin& c) { return c.busy; }));
}

// Turns canvas units into screen pixels; 1 when there is no canvas above.
float CoinFlight::canvasScale() const {
    const engine::Canvas* canvas = engine::Canvas::findFor(sceneObject());
    const engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    return root ? root->scaleFactor() : 1.0f;
}

engine::Vector2 CoinFlight::screenPoint(const engine::Vector3& world) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return {w * 0.5f, h * 0.5f};
    const engine::Vector3 s = cam->worldToScreenPoint(world);
    // Behind the camera the projection mirrors: such coins come up from the bottom edge.
    if (s.z <= 0) return {w * 0.5f, 0.0f};
    // A point off screen starts at the nearest edge: x = -50 becomes 0.
    return {std::clamp(s.x, 0.0f, w), std::clamp(s.y, 0.0f, h)};
}

engine::Vector2 CoinFlight::targetPoint() const {
    const engine::Image* icon = target.get();
    if (!icon) return {static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height())};
    const engine::Vector3 p = icon->transform().position();
    return {p.x, p.y};
}

// Returns an index, not a reference, because adding a coin may move the vector's storage. The
// result is -1 when all slots are busy and the pool is at maxInFlight.
int CoinFlight::freeCoin() {
    for (int i = 0; i < static_cast<int>(coins_.size()); ++i) {
        Coin& c = coins_[i];
        if (c.busy) continue;
        if (c.rect) return i;
        // Its sprite was destroyed from outside: the slot gets a new one below.
        coins_.erase(coins_.begin() + i);
        // Erasing shifts the later slots down by one, so the remembered index follows: with slot 2
        // erased, 4 becomes 3.
        if (lastSent_ == i)
            lastSent_ = -1;
        else if (lastSent_ > i)
            --lastSent_;
        // The next slot has moved into this index and must be looked at as well.
        --i;
    }
    if (static_cast<int>(coins_.size()) >= maxInFlight) return -1;
    const std::string name = "FlyingCoin" + std::to_string(coins_.size());
    engine::Scene* scene = sceneObject().scene();
    engine::SceneObject& o = scene ? scene->createObject(name) : engine::createObject(name);
    auto& rect = engine::RectTransform::ensure(o);
    rect.setParent(&transform(), false);
    auto& image = o.addComponent<engine::Image>();
    // The flying coins must not catch touches meant for the buttons under them.
    image.raycastTarget = false;
    image.preserveAspect = true;
    o.setActive(false);
    Coin c;
    c.rect.reset(&rect);
    coins_.push_back(c);
    return static_cast<int>(coins_.size()) - 1;
}

void CoinFlight::launch(const engine::Vector3& world, int sprites, std::int32_t amount) {
    // Switched off it would hold the coins back until switched on again.
    if (!isActiveAndEnabled()) return;
    amount = std::max(amount, 0);
    // The inner max keeps the upper bound at 1 or more, as clamp needs a range that is not
    // reversed.
    sprites = std::clamp(sprites, 1, std::max(coinsPerSale, 1));
    const engine::Vector2 from = screenPoint(world);
    const float scatter = spread * canvasScale();
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const engine::Image* look = target.get();
    for (int k = 0; k < sprites; ++k) {
        // The remainder goes to the first sprites, so no coin is lost to rounding: 11 over 4 gives
        // 3, 3, 3, 2.
        const std::int32_t share = amount / sprites + (k < amount % sprites ? 1 : 0);
        const int i = freeCoin();
        if (i < 0) {
            // Every sprite is busy: the coins ride with the last one sent. Without any sprite
            // they are not in flight at all: the counter shows them at once.
            if (lastSent_ >= 0 && coins_[lastSent_].busy) {
                coins_[lastSent_].share += share;
                inFlight_ += share;
            }
            continue;
        }
        Coin& c = coins_[i];
        c.busy = true;
        c.share = share;
        c.from = from + engine::Vector2{unit(random_), unit(random_)} * scatter;
        c.bend = unit(random_) * scatter * 2.5f;
        // Coins of one launch leave one after another; the first has no delay.
        c.wait = stagger * static_cast<float>(k);
        c.elapsed = 0;
        inFlight_ += share;
        lastSent_ = i;
        engine::RectTransform& rect = *c.rect;
        if (auto* image = rect.sceneObject().getComponent<engine::Image>(); image && look) {
            image->setSprite(look->sprite());
            image->color = look->color;
        }
        const engine::Vector2 iconSize =
            look && look->rectTransform() ? look->rectTransform()->rect().size() : engine::Vector2{64, 64};
        rect.setSizeDelta(coinSize > 0 ? engine::Vector2{coinSize, coinSize} : iconSize);
    }
}

void CoinFlight::place(Coin& c) const {
    const float p = std::min(c.elapsed / std::max(duration, 1e-3f), 1.0f);
    // Only the position is eased; the size follows the plain progress. Halfway through the time, t
    // is already 0.75.
    const float t = engine::Ease::evaluate(engine::Ease::OutQuad, p);
    // Read anew on each call, so the coin still lands on an icon that moves during the flight.
    const engine::Vector2 to = targetPoint();
    // A quadratic curve through a middle point pushed sideways by the coin's bend.
    const engine::Vector2 along = to - c.from;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    const engine::Vector2 side = length > 1e-3f ? engine::Vector2{-along.y, along.x} / length : engine::Vector2{0, 0};
    const engine::Vector2 middle = (c.from + to) * 0.5f + side * c.bend;
    const float u = 1.0f - t;
    // The middle point weighs at most one half (at t = 0.5), so the coin strays from the straight
    // line by half its bend.
    const engine::Vector2 at = c.from * (u * u) + middle * (2.0f * u * t) + to * (t * t);
    engine::RectTransform& rect = *c.rect;
    rect.setPosition({at.x, at.y, rect.position().z});
    const float s = coinScale(p);
    rect.setLocalScale({s, s, 1.0f});
}

void CoinFlight::update() {
    const float dt = engine::Time::deltaTime();
    // By index: the counter may send more coins from its arrival (the vector may grow).
    for (int i = 0; i < static_cast<int>(coins_.size()); ++i) {
        Coin& c = coins_[i];
        if (!c.busy) continue;
        if (!c.rect) {
            // The sprite is gone, but its share must still leave the total.
            arrive(i);
            continue;
        }
        // An inactive sprite marks a coin that is still waiting to start.
        if (!c.rect->sceneObject().activeSelf()) {
            c.wait -= dt;
            if (c.wait > 0) continue;
            // It shows first where it comes from, however long the frames.
            c.wait = 0;
            c.elapsed = 0;
            c.rect->sceneObject().setActive(true);
            place(c);
            continue;
        }
        c.elapsed += dt;
        if (c.elapsed >= duration) {
            arrive(i);
            continue;
        }
        place(c);
    }
}

void CoinFlight::arrive(int index) {
    Coin& c = coins_[index];
    // The slot is released before the call below, so a launch made from it finds this coin free
    // and the total already reduced.
    inFlight_ -= c.share;
    c.busy = false;
    c.share = 0;
    if (engine::RectTransform* r = c.rect.get()) r->sceneObject().setActive(false);
    if (UIManager* ui = UIManager::instance()) ui->coinArrived(true);
}

void CoinFlight::onDisable() {
    // Both tests are needed: coins with a share of 0 can be flying while the total is 0.
    if (inFlight_ == 0 && flying() == 0) return;
    for (Coin& c : coins_) {
        c.busy = false;
        c.share = 0;
        if (engine::RectTransform* r = c.rect.get()) r->sceneObject().setActive(false);
    }
    inFlight_ = 0;
    // No punch: the HUD may be on its way out with its scene.
    if (UIManager* ui = UIManager::instance()) ui->coinArrived(false);
}

void CoinFlight::reflect(engine::TypeBuilder<CoinFlight>& t) {
    t.field("target", &CoinFlight::target)
        .field("duration", &CoinFlight::duration)
        .field("stagger", &CoinFlight::stagger)
        .field("spread", &CoinFlight::spread)
        .field("coinSize", &CoinFlight::coinSize)
        .field("coinsPerSale", &CoinFlight::coinsPerSale)
        .field("maxInFlight", &CoinFlight::maxInFlight);
}

ENGINE_TYPE(CoinFlight, engine::Component)
