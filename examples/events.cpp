// Events: components talk through the Dispatcher instead of holding pointers to each other.
//
//   - CoinDropper broadcasts "CoinCollected" (an Event<int>) every half second;
//   - CoinCounter and CoinSound listen while they are enabled: they register in onEnable and
//     remove themselves in onDisable, so a disabled or destroyed component is never called;
//   - a "Hit" propagated from a hand climbs hand -> arm -> player until a handler sets
//     stopPropagate (a raised shield on the arm).

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/Event.h"
#include "framework/core/TelvoExtensions.h"

#include <cstdio>

using Telvo::Event;
using Telvo::TelvoExtensions;

// Event names are plain strings; keep them in one place.
namespace Events {
constexpr const char* COIN_COLLECTED = "CoinCollected";
constexpr const char* HIT = "Hit";
}  // namespace Events

// Sends a coin every 0.5 s of game time. It knows nothing about who listens.
class CoinDropper : public engine::Component {
public:
    void start() override { startRoutine(drop()); }

private:
    engine::Routine drop() {
        for (int amount = 5;; amount += 5) {
            co_await engine::seconds(0.5f);
            std::printf("[t=%.1f] dropper: broadcast %s(%d)\n", engine::Time::time(), Events::COIN_COLLECTED,
                        amount);
            Event<int> e(Events::COIN_COLLECTED, amount);
            TelvoExtensions::dispatchEvent(*this, e);  // to every listener of the name
        }
    }
};

class CoinCounter : public engine::Component {
public:
    int total = 0;

    void onEnable() override {
        TelvoExtensions::addListener(*this, Events::COIN_COLLECTED, &CoinCounter::onCoin);
    }
    void onDisable() override {
        TelvoExtensions::removeListener(*this, Events::COIN_COLLECTED, &CoinCounter::onCoin);
    }

private:
    // Handlers get the sender (the broadcasting component's scene object) and the event.
    void onCoin(engine::Object* sender, Event<int>& e) {
        total += e.data();
        std::printf("  counter: +%d from %s, total %d\n", e.data(), sender->name().c_str(), total);
    }
};

class CoinSound : public engine::Component {
public:
    void onEnable() override {
        TelvoExtensions::addListener(*this, Events::COIN_COLLECTED, &CoinSound::onCoin);
    }
    void onDisable() override {
        TelvoExtensions::removeListener(*this, Events::COIN_COLLECTED, &CoinSound::onCoin);
    }

private:
    void onCoin(engine::Object*, Event<int>&) { std::printf("  sound: *cling*\n"); }
};

// Hears hits that come up from its own object or its children. A shield ends the climb.
class HitReceiver : public engine::Component {
public:
    bool shieldRaised = false;
    int hitsFelt = 0;

    void onEnable() override { TelvoExtensions::addListener(*this, Events::HIT, &HitReceiver::onHit); }
    void onDisable() override { TelvoExtensions::removeListener(*this, Events::HIT, &HitReceiver::onHit); }

private:
    void onHit(engine::Object* sender, Event<int>& e) {
        ++hitsFelt;
        std::printf("  %s feels %d damage (sent by %s)%s\n", sceneObject().name().c_str(), e.data(),
                    sender->name().c_str(), shieldRaised ? ", the shield stops it" : "");
        if (shieldRaised) e.setStopPropagate(true);
    }
};

int main() {
    {
        engine::Runtime rt;
        engine::Scene& scene = rt.createScene("Events");

        // The dispatcher is a persistent singleton: one per run, found by the helpers above.
        scene.createObject("Dispatcher").addComponent<Telvo::Dispatcher>();

        scene.createObject("Dropper").addComponent<CoinDropper>();
        engine::SceneObject& hud = scene.createObject("HUD");
        CoinCounter& counter = hud.addComponent<CoinCounter>();
        CoinSound& sound = hud.addComponent<CoinSound>();

        rt.step(40, 1.0f / 60.0f);  // the first coin: both listeners hear it
        std::printf("sound disabled\n");
        sound.setEnabled(false);    // onDisable removes its handler
        rt.step(30, 1.0f / 60.0f);  // the second coin reaches only the counter

        // Player > Arm > Hand, each with a receiver.
        engine::SceneObject& player = scene.createObject("Player");
        engine::SceneObject& arm = scene.createObject("Arm");
        engine::SceneObject& hand = scene.createObject("Hand");
        arm.transform().setParent(&player.transform());
        hand.transform().setParent(&arm.transform());
        for (engine::SceneObject* o : {&player, &arm, &hand}) o->addComponent<HitReceiver>();

        std::printf("propagate Hit(10) from the hand\n");
        Event<int> hit(Events::HIT, 10);
        TelvoExtensions::propagateEvent(*hand.getComponent<HitReceiver>(), hit);

        std::printf("propagate Hit(20) with the arm's shield raised\n");
        arm.getComponent<HitReceiver>()->shieldRaised = true;
        Event<int> blocked(Events::HIT, 20);
        TelvoExtensions::propagateEvent(*hand.getComponent<HitReceiver>(), blocked);

        std::printf("events: done, %d coins counted, the player felt %d of 2 hits\n", counter.total,
                    player.getComponent<HitReceiver>()->hitsFelt);
    }
    return 0;
}
