// CollisionListener: contacts of its object travel upward as events, until a handler stops them.

#include "game/player/CollisionListener.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Telvo::Event;
using Telvo::TelvoExtensions;

namespace {

// Hears the four relayed events: "<event> from <sender>: <other object>[ <contact count>]".
struct Relay : Component {
    // Written into the event on each delivery, so a test can set it after the component has been
    // added.
    bool stop = false;  // ends the propagation here
    std::vector<std::string> log;
    // Copies of the whole records, since the text in log cannot show the collider, body or
    // velocity. Entry i belongs to log entry i only while no trigger event has been logged.
    std::vector<Collision> collisions;

    // One handler serves both enter and exit; the event name at the start of each log entry tells
    // them apart. Every registration here needs its counterpart in onDisable.
    void onEnable() override {
        TelvoExtensions::addListener(*this, Events::ON_TRIGGER_ENTER, &Relay::onTrigger);
        TelvoExtensions::addListener(*this, Events::ON_TRIGGER_EXIT, &Relay::onTrigger);
        TelvoExtensions::addListener(*this, Events::ON_COLLISION_ENTER, &Relay::onCollision);
        TelvoExtensions::addListener(*this, Events::ON_COLLISION_EXIT, &Relay::onCollision);
    }
    void onDisable() override {
        TelvoExtensions::removeListener(*this, Events::ON_TRIGGER_ENTER, &Relay::onTrigger);
        TelvoExtensions::removeListener(*this, Events::ON_TRIGGER_EXIT, &Relay::onTrigger);
        TelvoExtensions::removeListener(*this, Events::ON_COLLISION_ENTER, &Relay::onCollision);
        TelvoExtensions::removeListener(*this, Events::ON_COLLISION_EXIT, &Relay::onCollision);
    }
    // The payload is the other object's collider, while the sender stays the object where the
    // contact arose: relays on the parent and grandparent also log "from Sensor".
    void onTrigger(Object* sender, Event<Collider*>& e) {
        log.push_back(e.eventName() + " from " + sender->name() + ": " + e.data()->sceneObject().name());
        // Set after logging, so a relay that stops the event still records it and only the
        // ancestors above miss it.
        e.setStopPropagate(stop);
    }
    void onCollision(Object* sender, Event<Collision>& e) {
        log.push_back(e.eventName() + " from " + sender->name() + ": " + e.data().sceneObject->name() + " " +
                      std::to_string(e.data().contactCount()));
        collisions.push_back(e.data());
        e.setStopPropagate(stop);
    }
};

// Grand > Parent > Sensor, the sensor carrying a collider and the listener.
class CollisionListenerTest : public testing_support::RuntimeTest {
protected:
    CollisionListenerTest() {
        scene().createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
        grand = &scene().createObject("Grand");
        parent = &scene().createObject("Parent");
        parent->transform().setParent(&grand->transform(), false);
        sensor = &scene().createObject("Sensor");
        sensor->transform().setParent(&parent->transform(), false);
    }
    // Each step lasts exactly one fixed time step, so n counts rounds of physics and not rendered
    // frames.
    void steps(int n) { rt->step(n, Time::fixedDeltaTime()); }

    SceneObject* grand = nullptr;
    SceneObject* parent = nullptr;
    SceneObject* sensor = nullptr;
};

// The parameter says whether the relay on the parent stops the events.
class TriggerRelayTest : public CollisionListenerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TriggerRelayTest, TriggerContactsGoUpToEachAncestorUntilOneStops) {
    const bool stopAtParent = GetParam();
    sensor->addComponent<BoxCollider>().setIsTrigger(true);
    sensor->addComponent<CollisionListener>();
    auto& own = sensor->addComponent<Relay>();
    auto& up = parent->addComponent<Relay>();
    up.stop = stopAtParent;
    auto& top = grand->addComponent<Relay>();

    SceneObject& mover = scene().createObject("Mover");
    mover.addComponent<BoxCollider>();
    mover.addComponent<Rigidbody>().setIsKinematic(true);
    // At -0.5 and 0.5 the mover overlaps the sensor, at -3 and 3 it is clear of it. Two
    // overlapping steps in a row must still give a single enter, and leaving gives a single exit.
    for (float x : {-3.0f, -0.5f, 0.5f, 3.0f}) {
        mover.transform().setPosition({x, 0, 0});
        steps(1);
    }
    const std::vector<std::string> expected{"ON_TRIGGER_ENTER from Sensor: Mover",
                                            "ON_TRIGGER_EXIT from Sensor: Mover"};
    EXPECT_EQ(own.log, expected);
    EXPECT_EQ(up.log, expected);
    EXPECT_EQ(top.log, stopAtParent ? std::vector<std::string>{} : expected);
}

INSTANTIATE_TEST_SUITE_P(StopAtParent, TriggerRelayTest, ::testing::Bool());

TEST_F(CollisionListenerTest, CollisionsGoUpWithTheirRecord) {
    // Centre -0.5 and height 1 put the ground's top face at y = 0.
    sensor->transform().setPosition({0, -0.5f, 0});  // the sensor is the ground
    sensor->addComponent<BoxCollider>().setSize({10, 1, 10});
    sensor->addComponent<CollisionListener>();
    auto& top = grand->addComponent<Relay>();

    SceneObject& piece = scene().createObject("Piece");
    // The piece is 0.2 high, so its underside starts at 0.5 and it has to fall that far before it
    // touches.
    piece.transform().setPosition({0, 0.6f, 0});
    auto& pieceCollider = piece.addComponent<BoxCollider>();
    pieceCollider.setSize(Vector3(0.2f));
    Rigidbody& rb = piece.addComponent<Rigidbody>();
    steps(60);
    // Sixty steps cover the fall and the time at rest, so a contact that merely lasts must not be
    // reported again. The assertion also guards the indexing below.
    ASSERT_EQ(top.log.size(), 1u);
    // A search from position 0 that returns 0 means "starts with". The contact count at the end is
    // left open here and only required to be positive.
    EXPECT_EQ(top.log[0].rfind("ON_COLLISION_ENTER from Sensor: Piece ", 0), 0u) << top.log[0];
    EXPECT_GT(top.collisions[0].contactCount(), 0);
    // Seen from the sensor, the record names the other side: the piece's collider and its body.
    EXPECT_EQ(top.collisions[0].collider, &pieceCollider);
    EXPECT_EQ(top.collisions[0].rigidbody, &rb);
    EXPECT_LT(top.collisions[0].relativeVelocity.y, -1.0f);  // it was falling onto the ground

    // Switching the collider off ends the contact without moving anything. The exit arrives with
    // the next step and holds no contact points, so its text can be compared whole.
    pieceCollider.setEnabled(false);
    steps(1);
    ASSERT_EQ(top.log.size(), 2u);
    EXPECT_EQ(top.log[1], "ON_COLLISION_EXIT from Sensor: Piece 0");
}

}  // namespace
