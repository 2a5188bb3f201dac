/*
 * Exercises the helpers through which components send and hear events by way of a Dispatcher.
 * Coins listens for as long as it is enabled and writes down what arrives, while Shop sends a
 * price as the payload. The tests follow one event from sender to listener, sideways and up the
 * parent chain, and then take away what delivery needs: the listener's enabling, the dispatcher,
 * or a runtime that is not quitting.
 */
#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoConstants.h"
#include "framework/core/TelvoExtensions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::TelvoExtensions;
using testing_support::RuntimeTest;

namespace extensions_test {

struct Coins : engine::Component {
    std::vector<std::string> seen;
    void onEnable() override { TelvoExtensions::addListener(*this, "UPDATE_COIN", &Coins::onCoin); }
    // Registered with the method pointer, removed with the compile-time form: the two are equal.
    void onDisable() override { TelvoExtensions::removeListener<&Coins::onCoin>(*this, "UPDATE_COIN"); }
    // A null sender is written as "null"; a sale of 5 from the object Shop becomes "Shop:5".
    void onCoin(engine::Object* sender, Event<int>& e) {
        seen.push_back((sender ? sender->name() : "null") + ":" + std::to_string(e.data()));
    }
};

struct Shop : engine::Component {
    void sell(int price) {
        Event<int> e("UPDATE_COIN", price);
        TelvoExtensions::dispatchEvent(*this, e);
    }
};

using TelvoExtensionsTest = RuntimeTest;

TEST_F(TelvoExtensionsTest, ListenersUseTheSceneObjectAsKeyAndSenderAndFollowEnabling) {
    auto& d = scene().createObject("Dispatcher").addComponent<Dispatcher>();
    auto& coins = scene().createObject("Counter").addComponent<Coins>();
    auto& shop = scene().createObject("Shop").addComponent<Shop>();
    EXPECT_TRUE(d.hasListener("UPDATE_COIN", coins.sceneObject()));

    shop.sell(5);
    EXPECT_EQ(coins.seen, (std::vector<std::string>{"Shop:5"}));

    // Coins is the sole listener, so its onDisable() removes the event name altogether and the
    // sale at 6 reaches nobody.
    coins.setEnabled(false);
    EXPECT_FALSE(d.hasEvent("UPDATE_COIN"));
    shop.sell(6);
    coins.setEnabled(true);
    // Switching off and on again must leave a single registration; a leftover one would log
    // "Shop:7" twice.
    coins.setEnabled(false);
    coins.setEnabled(true);
    shop.sell(7);
    EXPECT_EQ(coins.seen, (std::vector<std::string>{"Shop:5", "Shop:7"}));
}

TEST_F(TelvoExtensionsTest, PropagateEventStartsAtTheComponentsObject) {
    scene().createObject("Dispatcher").addComponent<Dispatcher>();
    auto& root = scene().createObject("Root").addComponent<Coins>();
    auto& child = scene().createObject("Child");
    child.transform().setParent(&root.transform());
    auto& sender = child.addComponent<Shop>();
    Event<int> e("UPDATE_COIN", 2);
    // Child has no Coins of its own, so the event has to climb to Root, yet the sender reported
    // there is still Child.
    TelvoExtensions::propagateEvent(sender, e);
    EXPECT_EQ(root.seen, (std::vector<std::string>{"Child:2"}));
}

TEST_F(TelvoExtensionsTest, EverythingIsSilentWithoutADispatcherOrWhileQuitting) {
    auto& coins = scene().createObject("Counter").addComponent<Coins>();  // registers nowhere
    auto& shop = scene().createObject("Shop").addComponent<Shop>();
    engine::LogCapture log;
    shop.sell(1);
    Event<int> e("UPDATE_COIN", 1);
    TelvoExtensions::propagateEvent(shop, e);
    coins.setEnabled(false);
    EXPECT_TRUE(coins.seen.empty());

    // Coins is enabled again only once a dispatcher exists, which gives it a real registration for
    // the quitting checks below.
    auto& d = scene().createObject("Dispatcher").addComponent<Dispatcher>();
    coins.setEnabled(true);
    rt->quit();
    shop.sell(2);
    // During quitting the removal does nothing, so the listener is still registered afterwards.
    TelvoExtensions::removeListener(coins, "UPDATE_COIN", &Coins::onCoin);
    EXPECT_TRUE(coins.seen.empty());
    EXPECT_TRUE(d.hasListener("UPDATE_COIN", coins.sceneObject()));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(TelvoExtensionsTest, GetOrAddComponentAddsOnlyWhenMissing) {
    auto& shop = scene().createObject("Shop").addComponent<Shop>();
    Coins& added = TelvoExtensions::GetOrAddComponent<Coins>(shop);
    EXPECT_EQ(&TelvoExtensions::GetOrAddComponent<Coins>(shop), &added);
    EXPECT_EQ(shop.sceneObject().getComponents<Coins>().size(), 1u);
    // The lookup covers the whole scene object: starting from the Coins component it finds the
    // Shop beside it.
    EXPECT_EQ(&TelvoExtensions::GetOrAddComponent<Shop>(added), &shop);
}

TEST(TelvoConstantsTest, EventNamesEqualTheirConstantNames) {
    EXPECT_STREQ(Telvo::TelvoConstants::Events::SETTINGS_SOUND_STATE_CHANED, "SETTINGS_SOUND_STATE_CHANED");
    EXPECT_STREQ(Telvo::TelvoConstants::Events::ON_JOB_SCENE_CHANGE, "ON_JOB_SCENE_CHANGE");
}

}  // namespace extensions_test
