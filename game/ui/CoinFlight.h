#pragma once
// Coins flying from a place in the world to the HUD's coin counter. launch() sends a sale's coins
// from the place's screen position, one after another, scattered a little around it; each eases
// along a bent path to `target` (the counter's coin icon, followed as it moves) and on arrival
// hands its share of the amount to the menu manager, which counts the counter up and punches it.
//
//   flight.launch(shop.position(), 4, 20);   // four sprites carrying 20 coins between them
//
// The flight is only a look: the balance has already changed when the coins leave. The sprites
// are pooled (made when first needed, at most maxInFlight, kept hidden between flights); a sale
// that finds every sprite busy adds its coins to the sprite sent last, so they still arrive.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Image;
class RectTransform;
}  // namespace engine

class CoinFlight : public engine::Component {
public:
    engine::Ref<engine::Image> target;  // where coins land; its sprite and colour are the coins' look
    float duration = 0.8f;              // seconds from the place to the counter
    float stagger = 0.1f;               // seconds between two coins of one sale
    float spread = 60.0f;               // canvas units: scatter around the place and bend of the path
    float coinSize = 0.0f;              // canvas units; 0: the target's size
    int coinsPerSale = 5;               // most sprites one launch sends
    int maxInFlight = 24;               // most sprites flying (or about to leave) at once

    // Sends `sprites` coins (at least one, at most coinsPerSale) from `world` carrying `amount`
    // between them. Without a free sprite the amount joins the last one sent; with no sprite at
    // all (maxInFlight 0), or while the flight is switched off, nothing is held back.
    void launch(const engine::Vector3& world, int sprites, std::int32_t amount);

    // Coins sent and not arrived yet.
    [[nodiscard]] std::int64_t inFlight() const noexcept { return inFlight_; }
    // Sprites flying or waiting to leave.
    [[nodiscard]] int flying() const noexcept;
    // Sprites made so far (the pool's size).
    [[nodiscard]] int pooled() const noexcept { return static_cast<int>(coins_.size()); }

    void update() override;
    // Whatever is still on its way arrives at once: the counter never stays short.
    void onDisable() override;

    static void reflect(engine::TypeBuilder<CoinFlight>& t);

private:
    struct Coin {
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 from{0, 0};  // screen pixels
        float bend = 0;              // sideways offset of the path's middle, screen pixels
        float wait = 0;              // seconds before leaving
        float elapsed = 0;
        std::int32_t share = 0;
        bool busy = false;
    };

    // A free sprite of the pool (made when the pool is not full), or -1.
    int freeCoin();
    // Screen position of a world point; off-screen points are brought to the screen's edge.
    [[nodiscard]] engine::Vector2 screenPoint(const engine::Vector3& world) const;
    [[nodiscard]] engine::Vector2 targetPoint() const;
    [[nodiscard]] float canvasScale() const;
    void place(Coin& c) const;
    // Ends coin `index`'s flight and tells the counter.
    void arrive(int index);

    std::vector<Coin> coins_;
    int lastSent_ = -1;
    std::int64_t inFlight_ = 0;
    std::minstd_rand random_{28};
};
