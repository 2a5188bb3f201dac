// Enter, stay and exit stay paired when a contact handler destroys another collider in the step
// that reports it: an exit only ever follows its enter, and a pair whose enter never went out
// ends without an exit.

#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace engine;
using physics_test::Recorder;

namespace {

// Calls `onEnter` with the other object's name on every trigger or collision enter.
struct EnterHook : Component {
    std::function<void(const std::string&)> onEnter;
    void onTriggerEnter(Collider& o) override {
        if (onEnter) onEnter(o.sceneObject().name());
    }
    void onCollisionEnter(const Collision& c) override {
        if (onEnter) onEnter(c.sceneObject->name());
    }
};

// The first broken rule of pairing in `log`, or "" when every stay and exit follows an enter
// and no enter repeats without an exit between.
std::string pairingFault(const std::vector<std::string>& log) {
    std::map<std::string, bool> inside;
    for (const std::string& e : log) {
        const auto space = e.find(' ');
        const std::string what = e.substr(0, space), who = e.substr(space + 1);
        const bool enter = what == "enter" || what == "hit";
        const bool exit = what == "exit" || what == "leave";
        if (enter && inside[who]) return "second enter: " + e;
        if (!enter && !inside[who]) return "without enter: " + e;
        inside[who] = enter || (!exit && inside[who]);
    }
    return "";
}

class ContactPairingTest : public physics_test::PhysicsTest {
protected:
    // A (static) zone at the origin and two movers far away that reach it in the same step.
    void build(bool trigger) {
        SceneObject& zone = box("Zone", {0, 0, 0}, Vector3(4, 1, 4), trigger);
        zoneLog = &zone.addComponent<Recorder>();
        hook = &zone.addComponent<EnterHook>();
        for (const char* name : {"A", "B"}) {
            SceneObject& m = box(name, {0, 20, 0});
            body(m, trigger);  // kinematic for the trigger, dynamic (touching needs one) for the solid
            if (!trigger) m.getComponent<Rigidbody>()->setUseGravity(false);
            movers[name] = &m;
        }
        steps(1);
        movers["A"]->transform().setPosition({-1, 0.95f, 0});
        movers["B"]->transform().setPosition({1, 0.95f, 0});
    }

    Recorder* zoneLog = nullptr;
    EnterHook* hook = nullptr;
    std::map<std::string, SceneObject*> movers;
};

TEST_F(ContactPairingTest, AHandlerDestroyingAThirdColliderNeverCausesAnExitWithoutItsEnter) {
    struct Case {
        const char* what;
        bool trigger;
        bool immediate;
    };
    const Case cases[] = {
        {"trigger, destroyed at once", true, true},
        {"trigger, destroyed at the end of the frame", true, false},
        {"collision, destroyed at once", false, true},
        {"collision, destroyed at the end of the frame", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (SceneObject* o : std::vector<SceneObject*>(scene().rootObjects())) destroyImmediate(o);
        movers.clear();
        build(c.trigger);
        std::string first, destroyed;
        hook->onEnter = [&](const std::string& who) {
            if (!first.empty()) return;
            first = who;
            destroyed = who == "A" ? "B" : "A";
            if (c.immediate)
                destroyImmediate(movers[destroyed]);
            else
                destroy(movers[destroyed]);
        };
        steps(4);
        ASSERT_FALSE(first.empty()) << "the movers never reached the zone";
        EXPECT_EQ(pairingFault(zoneLog->log), "");
        const std::string enter = c.trigger ? "enter " : "hit ";
        const std::string exit = c.trigger ? "exit " : "leave ";
        EXPECT_EQ(zoneLog->count(enter + first), 1);
        EXPECT_EQ(zoneLog->count(exit + first), 0);
        // The destroyed one is either never announced, or announced and then ended.
        EXPECT_EQ(zoneLog->count(exit + destroyed), zoneLog->count(enter + destroyed));
        EXPECT_EQ(zoneLog->count(exit + destroyed), c.immediate ? 0 : 1);
    }
}

}  // namespace
