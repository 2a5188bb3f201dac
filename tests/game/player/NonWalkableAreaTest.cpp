// A barrier as a level authors it: a trigger tagged "NotWalkable" marked by NonWalkableArea. The
// marker has nothing to set and does nothing; the vehicle learns of the barrier from the tag of
// the trigger it is in.

#include "game/player/NonWalkableArea.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/flow/Tags.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Notes the tag of every trigger the vehicle stays in.
struct BarrierProbe : Component {
    std::vector<std::string> staysIn;
    void onTriggerStay(Collider& other) override { staysIn.push_back(other.sceneObject().tag()); }
};

using NonWalkableAreaTest = testing_support::RuntimeTest;

TEST_F(NonWalkableAreaTest, AnAuthoredBarrierIsKnownByItsTagAlone) {
    const TypeInfo* info = TypeRegistry::instance().find("NonWalkableArea");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isComponent());
    EXPECT_EQ(info->fields().size(), info->base()->fields().size());  // no fields of its own

    const char* text = R"({"objects":[
      {"id":1,"name":"Barrier","tag":"NotWalkable","position":[0,0,0],
       "components":[{"type":"BoxCollider","fields":{"isTrigger":true,"size":[4,1,1]}},
                     {"type":"NonWalkableArea"}]},
      {"id":2,"name":"Vehicle","tag":"Player","position":[0,0,3],
       "components":[{"type":"BoxCollider"},{"type":"Rigidbody","fields":{"isKinematic":true}}]}
    ]})";
    Scenes::loadFromText(text, "scenes/Barrier.json");
    frames(1);
    SceneObject* barrier = rt->find("Barrier");
    SceneObject* vehicle = rt->find("Vehicle");
    ASSERT_TRUE(barrier && vehicle);
    ASSERT_NE(barrier->getComponent<NonWalkableArea>(), nullptr);
    auto& probe = vehicle->addComponent<BarrierProbe>();

    vehicle->transform().setPosition({0, 0, 0.5f});  // into the barrier
    rt->step(3, Time::fixedDeltaTime());
    EXPECT_EQ(probe.staysIn, (std::vector<std::string>{Tags::NOT_WALKABLE, Tags::NOT_WALKABLE}));
}

}  // namespace
