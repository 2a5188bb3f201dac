// TriggerArea: the events a kinematic mover causes on its way through the volume, who hears
// them, and what an area without a collider does.

#include "framework/core/TriggerArea.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoExtensions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using Telvo::Event;
using Telvo::TelvoExtensions;
using Telvo::TriggerArea;
using Telvo::TriggerAreaGizmo;

namespace {

// These differ from the default names, so a log entry shows which pair the area sent.
constexpr const char* kCustomEnter = "Shop.Enter";
constexpr const char* kCustomExit = "Shop.Exit";

// Listens to the default and the custom names: "<event> from <sender>: <payload's object>".
struct Heard : Component {
    std::vector<std::string> log;
    // Keeps the pointers themselves, since the log holds just the object's name and could not tell
    // two colliders on one object apart.
    std::vector<Collider*> payloads;
    void onEnable() override {
        // One handler serves all four names, so an event sent under an unexpected name also lands
        // in the log and breaks the comparison.
        for (const char* n : names()) TelvoExtensions::addListener(*this, n, &Heard::onEvent);
    }
    void onDisable() override {
        for (const char* n : names()) TelvoExtensions::removeListener(*this, n, &Heard::onEvent);
    }
    // Needs a non-null sender and a non-null collider, as both are dereferenced for the log text.
    void onEvent(Object* sender, Event<Collider*>& e) {
        log.push_back(e.eventName() + " from " + sender->name() + ": " + e.data()->sceneObject().name());
        payloads.push_back(e.data());
    }
    static std::vector<const char*> names() {
        return {TriggerArea::kDefaultEnterEventName, TriggerArea::kDefaultExitEventName, kCustomEnter,
                kCustomExit};
    }
};

// Parent > Area (a unit trigger box at the origin) and a bystander elsewhere in the scene; a
// kinematic box drives through the area along x.
class TriggerAreaTest : public testing_support::RuntimeTest {
protected:
    // The Dispatcher comes first because a listener enabled without one registers nowhere. The
    // TriggerArea and the listeners are left to each test, which can then choose names and
    // delivery before anything moves.
    TriggerAreaTest() {
        scene().createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
        parent = &scene().createObject("Parent");
        areaObject = &scene().createObject("Area");
        areaObject->transform().setParent(&parent->transform(), false);
        areaObject->addComponent<BoxCollider>().setIsTrigger(true);
        bystander = &scene().createObject("Bystander");
        mover = &scene().createObject("Mover");
        mover->transform().setPosition({-3, 0, 0});
        moverCollider = &mover->addComponent<BoxCollider>();
        mover->addComponent<Rigidbody>().setIsKinematic(true);
    }

    // Drives the mover from x = -3 to x = 3 in 0.5 steps, one physics step each.
    void driveThrough() {
        // Thirteen positions, from k = 0 at x = -3 to k = 12 at x = 3; k = 6 is the centre of the
        // area. The physics step after each move lets the overlap at that position be noticed
        // before the next move.
        for (int k = 0; k <= 12; ++k) {
            mover->transform().setPosition({-3.0f + 0.5f * static_cast<float>(k), 0, 0});
            rt->step(1, Time::fixedDeltaTime());
        }
    }

    // Set by the constructor and not owned here; the objects are created through the scene.
    SceneObject* parent = nullptr;
    SceneObject* areaObject = nullptr;
    SceneObject* bystander = nullptr;
    SceneObject* mover = nullptr;
    Collider* moverCollider = nullptr;
};

TEST_F(TriggerAreaTest, DefaultsAndAuthoredFields) {
    auto& area = areaObject->addComponent<TriggerArea>();
    EXPECT_EQ(area.triggerEnterEventName(), "TriggerArea.DefaultEnterEvent");
    EXPECT_EQ(area.triggerExitEventName(), "TriggerArea.DefaultExitEvent");
    EXPECT_FALSE(area.useGlobalDispatch());
    EXPECT_FALSE(area.useWireframe());
    EXPECT_EQ(area.color(), Color::red());
    EXPECT_EQ(area.triggerCollider(), nullptr);  // looked up when it starts
    rt->step(1);
    // With no collider assigned, the area picks up the one on its own object when it starts.
    EXPECT_EQ(area.triggerCollider(), areaObject->getComponent<BoxCollider>());

    // Every field as a scene file sets it; the collider may sit on another object.
    const char* text = R"({"objects":[
      {"id":1,"name":"Shop","components":[{"type":"TriggerArea","fields":{
        "_triggerCollider":{"$ref":2},"_useWireframe":true,"_color":[0,1,0,1],
        "_triggerEnterEventName":"Shop.Enter","_triggerExitEventName":"Shop.Exit","_useGlobalDispatch":true}}]},
      {"id":2,"name":"Door","parent":1,"components":[{"type":"BoxCollider","fields":{"isTrigger":true}}]}
    ]})";
    Scenes::loadFromText(text, "scenes/Shop.json", LoadSceneMode::Additive);
    rt->step(1);
    SceneObject* shop = rt->find("Shop");
    ASSERT_NE(shop, nullptr);
    auto* authored = shop->getComponent<TriggerArea>();
    ASSERT_NE(authored, nullptr);
    // Shop has no collider itself; the reference to id 2 must resolve to the box on its child
    // Door.
    EXPECT_EQ(authored->triggerCollider(), rt->find("Door")->getComponent<BoxCollider>());
    EXPECT_TRUE(authored->useWireframe());
    EXPECT_EQ(authored->color(), Color::green());
    EXPECT_EQ(authored->triggerEnterEventName(), "Shop.Enter");
    EXPECT_EQ(authored->triggerExitEventName(), "Shop.Exit");
    EXPECT_TRUE(authored->useGlobalDispatch());
}

// Area and its parent lie on the upward path and must both hear the event, while the bystander,
// which listens to the same names, is off that path.
TEST_F(TriggerAreaTest, WithoutAuthoredNamesEnterAndExitGoUpwardWithTheOtherCollider) {
    areaObject->addComponent<TriggerArea>();
    auto& own = areaObject->addComponent<Heard>();
    auto& up = parent->addComponent<Heard>();
    auto& aside = bystander->addComponent<Heard>();
    driveThrough();

    const std::vector<std::string> expected{"TriggerArea.DefaultEnterEvent from Area: Mover",
                                            "TriggerArea.DefaultExitEvent from Area: Mover"};
    // Comparing the whole list also proves there is one enter and one exit for the full drive,
    // with no repeats while the mover is inside.
    EXPECT_EQ(own.log, expected);
    EXPECT_EQ(up.log, expected);
    // The payload is the collider that came in, not the area's own, and it is the same one on
    // enter and exit.
    EXPECT_EQ(up.payloads, (std::vector<Collider*>{moverCollider, moverCollider}));
    EXPECT_TRUE(aside.log.empty());
}

// One row per delivery mode: the flag given to the area, then who should hear the events as a
// result.
struct DeliveryCase {
    const char* name;
    bool global;
    bool parentHears;
    bool bystanderHears;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes
// when a test fails.
void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one TriggerAreaTest already has.
class TriggerAreaDeliveryTest : public TriggerAreaTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(TriggerAreaDeliveryTest, AuthoredNamesAreBroadcastOrPropagated) {
    const DeliveryCase& c = GetParam();
    auto& area = areaObject->addComponent<TriggerArea>();
    area.setTriggerEnterEventName(kCustomEnter);
    area.setTriggerExitEventName(kCustomExit);
    // Set before the drive, together with both names, so the enter and the exit go out the same
    // way.
    area.setUseGlobalDispatch(c.global);
    auto& up = parent->addComponent<Heard>();
    auto& aside = bystander->addComponent<Heard>();
    driveThrough();

    const std::vector<std::string> expected{"Shop.Enter from Area: Mover", "Shop.Exit from Area: Mover"};
    // Heard also listens to the default names, so an exact match shows that custom names replace
    // the defaults rather than being sent in addition.
    EXPECT_EQ(up.log, c.parentHears ? expected : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(aside.log, c.bystanderHears ? expected : std::vector<std::string>{}) << c.name;
}

// The parent hears the events in both modes, so the bystander is what tells them apart: it hears a
// broadcast but not a propagated event.
INSTANTIATE_TEST_SUITE_P(Ways, TriggerAreaDeliveryTest,
                         ::testing::Values(DeliveryCase{"propagated", false, true, false},
                                           DeliveryCase{"broadcast", true, true, true}));

TEST_F(TriggerAreaTest, AnAreaWithoutAColliderFailsWhenItStarts) {
    LogCapture logs;
    // The bystander is used because it has no collider, so the lookup at start finds nothing.
    auto& bare = bystander->addComponent<TriggerArea>();
    rt->step(1);
    EXPECT_EQ(logs.count("[TriggerArea::Start] TriggerArea MUST have a collider!"), 1);
    EXPECT_EQ(bare.triggerCollider(), nullptr);
    try {
        // During a step the failure shows up as one log entry and the step carries on; calling
        // start() directly lets the exception with the same text out to the caller.
        bare.start();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "[TriggerArea::Start] TriggerArea MUST have a collider!");
    }

    // A collider authored on another object serves instead of an own one.
    logs.clear();
    // The parent has no collider of its own, so this start succeeds only if the assigned collider
    // is accepted and kept.
    auto& authored = parent->addComponent<TriggerArea>();
    authored.setTriggerCollider(areaObject->getComponent<BoxCollider>());
    rt->step(1);
    EXPECT_TRUE(logs.texts(LogLevel::Error).empty());
    EXPECT_EQ(authored.triggerCollider(), areaObject->getComponent<BoxCollider>());
}

TEST(TriggerAreaGizmos, TheEditorDrawsTheBoundsSolidOrAsAnOutlineWithASphere) {
    RuntimeOptions options;
    // Editor mode is an option given when the runtime is built, so this test makes its own instead
    // of using the fixture.
    options.editorMode = true;
    Runtime rt(options);
    SceneObject& o = rt.createScene("Edit").createObject("Area");
    o.transform().setPosition({1, 2, 3});
    o.addComponent<BoxCollider>().setSize({2, 1, 4});
    auto& area = o.addComponent<TriggerArea>();

    // No step has run yet, and the gizmo must still follow the box collider: its centre is the
    // object's position and its size the box's size.
    std::vector<TriggerAreaGizmo> g = area.editorGizmos();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].kind, TriggerAreaGizmo::Kind::SolidBox);
    EXPECT_EQ(g[0].center, Vector3(1, 2, 3));
    EXPECT_EQ(g[0].size, Vector3(2, 1, 4));
    EXPECT_EQ(g[0].color, Color::red());

    area.setUseWireframe(true);
    area.setColor(Color::green());
    g = area.editorGizmos();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].kind, TriggerAreaGizmo::Kind::WireBox);
    // The outline is drawn a tenth larger than the collider: 2 becomes 2.2 and 4 becomes 4.4. The
    // tolerance covers float rounding in that product.
    EXPECT_NEAR(g[0].size.x, 2.2f, 1e-5f);
    EXPECT_NEAR(g[0].size.z, 4.4f, 1e-5f);
    EXPECT_EQ(g[1].kind, TriggerAreaGizmo::Kind::Sphere);
    EXPECT_EQ(g[1].center, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(g[1].radius, 0.25f);
    EXPECT_EQ(g[1].color, Color::green());
}

TEST_F(TriggerAreaTest, NothingIsDrawnOutsideTheEditor) {
    // This object does have a box collider, so the empty list comes from the mode and not from
    // missing bounds.
    EXPECT_TRUE(areaObject->addComponent<TriggerArea>().editorGizmos().empty());
}

}  // namespace
