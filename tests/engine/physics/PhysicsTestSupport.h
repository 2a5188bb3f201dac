#pragma once
// Small fixtures for the physics tests: a component that writes down every physics call it gets,
// and builders for the usual objects.

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace physics_test {

// "enter Other" (trigger) or "hit Other" (collision), then stay/exit alike.
struct Recorder : engine::Component {
    std::vector<std::string> log;
    std::vector<engine::Collision> collisions;  // copies; their pointers are checked at once by the tests

    void onTriggerEnter(engine::Collider& o) override { log.push_back("enter " + o.sceneObject().name()); }
    void onTriggerStay(engine::Collider& o) override { log.push_back("stay " + o.sceneObject().name()); }
    void onTriggerExit(engine::Collider& o) override { log.push_back("exit " + o.sceneObject().name()); }
    void onCollisionEnter(const engine::Collision& c) override { note("hit ", c); }
    void onCollisionStay(const engine::Collision& c) override { note("touch ", c); }
    void onCollisionExit(const engine::Collision& c) override { note("leave ", c); }

    [[nodiscard]] int count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
    void clear() {
        log.clear();
        collisions.clear();
    }

private:
    void note(const char* what, const engine::Collision& c) {
        log.push_back(what + c.sceneObject->name());
        collisions.push_back(c);
    }
};

class PhysicsTest : public testing_support::RuntimeTest {
protected:
    // One fixed step per call.
    void steps(int n) { frames(n, engine::Time::fixedDeltaTime()); }

    engine::SceneObject& box(const std::string& name, const engine::Vector3& position,
                             const engine::Vector3& size = engine::Vector3(1), bool trigger = false) {
        engine::SceneObject& o = scene().createObject(name);
        o.transform().setPosition(position);
        auto& c = o.addComponent<engine::BoxCollider>();
        c.setSize(size);
        c.setIsTrigger(trigger);
        return o;
    }
    engine::Rigidbody& body(engine::SceneObject& o, bool kinematic) {
        auto& rb = o.addComponent<engine::Rigidbody>();
        rb.setIsKinematic(kinematic);
        return rb;
    }
};

}  // namespace physics_test
