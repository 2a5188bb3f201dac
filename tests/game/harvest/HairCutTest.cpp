// One tuft on flat ground and a blade moved in and out of it by hand. The blade is tagged
// "Player" too, so it also stands for the vehicle that the tuft holds.

#include "game/harvest/HairCut.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/harvest/GroundTouchCheck.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <vector>

using engine::SceneObject;
using engine::Vector3;

namespace {

// Records every STOP_PLAYER payload.
struct StopProbe : engine::Component {
    std::vector<bool> received;
    void onEnable() override {
        Telvo::TelvoExtensions::addListener(*this, Events::STOP_PLAYER, &StopProbe::onStop);
    }
    void onStop(engine::Object*, Telvo::Event<bool>& e) { received.push_back(e.data()); }
};

class HairCutTest : public testing_support::RuntimeTest {
protected:
    // frame: seconds per frame (a multiple of the physics step keeps entries on frame borders).
    void build(bool canRespawn, bool withTopHair, float cutDuration = 0.5f) {
        const std::string text = fmt::format(R"({{"objects":[
          {{"id":1,"name":"Dispatcher","components":[{{"type":"Dispatcher","id":2}}]}},
          {{"id":3,"name":"Ground","layer":14,"position":[0,-0.5,0],"components":[{{"type":"BoxCollider","id":4,"fields":{{"size":[30,1,30]}}}}]}},
          {{"id":5,"name":"Tuft","template":"templates/HairTuft","position":[0,0.3,0],
            "fields":{{"HairCut":{{"canRespawn":{0},"cutDuration":{1},"respawnTimer":1,"growingTime":0.5}}}}}},
          {{"id":6,"name":"Blade","tag":"Player","layer":10,"position":[0,0.3,6],"components":[
            {{"type":"Rigidbody","id":7,"fields":{{"isKinematic":true,"useGravity":false}}}},
            {{"type":"BoxCollider","id":8,"fields":{{"isTrigger":true,"size":[0.5,0.5,0.5]}}}}]}}
        ]}})",
                                             canRespawn ? "true" : "false", cutDuration);
        auto op = engine::Scenes::loadFromText(text, "scenes/OneTuft.json");
        frames(2);
        ASSERT_TRUE(op->error().empty()) << op->error();
        tuftObject = rt->find("Tuft");
        blade = rt->find("Blade");
        ASSERT_TRUE(tuftObject && blade);
        tuft = tuftObject->getComponent<HairCut>();
        if (!withTopHair) tuft->topHair.reset();
        probe = &blade->addComponent<StopProbe>();
    }
    void bladeIn() { blade->transform().setPosition({0, 0.3f, 0}); }
    void bladeOut() { blade->transform().setPosition({0, 0.3f, 6}); }
    bool standing() const { return tuftObject->getComponent<engine::MeshRenderer>()->enabled(); }

    SceneObject* tuftObject = nullptr;
    SceneObject* blade = nullptr;
    HairCut* tuft = nullptr;
    StopProbe* probe = nullptr;
};

TEST_F(HairCutTest, ABladeThatLeavesHalfwayCutsTheTuftAfterTheRestOfTheTime) {
    build(false, true, 0.5f);
    bladeIn();
    frames(13, 0.02f);  // the physics step of the entry comes before the frame's end: 13 frames count
    EXPECT_TRUE(tuft->inTrigger);
    EXPECT_NEAR(tuft->cuttingTime, 0.26f, 1e-4f);
    bladeOut();
    frames(20, 0.02f);
    EXPECT_FALSE(tuft->inTrigger);
    EXPECT_TRUE(standing());
    const float kept = tuft->cuttingTime;
    EXPECT_NEAR(kept, 0.28f, 1e-4f);  // the exit is seen in the next frame's physics step
    bladeIn();
    int framesToCut = 0;
    while (standing() && framesToCut < 100) {
        frames(1, 0.02f);
        ++framesToCut;
    }
    // Cut once the time is past 0.5 s, within a frame: the rest of the time, not the whole again.
    const float total = kept + 0.02f * static_cast<float>(framesToCut);
    EXPECT_GE(total, 0.5f - 1e-4f);
    EXPECT_LE(total, 0.5f + 0.021f);
    EXPECT_EQ(probe->received, (std::vector<bool>{true, false, true, false}));
}

TEST_F(HairCutTest, ABladeLeavingJustAsTheTimeIsReachedStillCuts) {
    build(false, true, 0.5f);
    bladeIn();
    frames(2, 0.25f);  // entry frame (0.25) and one more: exactly 0.5
    EXPECT_FLOAT_EQ(tuft->cuttingTime, 0.5f);
    EXPECT_TRUE(standing());
    bladeOut();
    frames(1, 0.25f);
    EXPECT_FALSE(standing());
}

TEST_F(HairCutTest, WhatACutThrowsAndWhatComesBack) {
    struct Case {
        bool canRespawn;
        bool withTopHair;
    };
    for (const Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(fmt::format("canRespawn {0}, topHair {1}", c.canRespawn, c.withTopHair));
        build(c.canRespawn, c.withTopHair, 0.1f);
        engine::Ref<SceneObject> original(tuft->topHair.get());
        const Vector3 scale = tuftObject->transform().localScale();
        bladeIn();
        frames(10, 0.02f);
        EXPECT_FALSE(standing());
        EXPECT_FALSE(tuftObject->getComponent<engine::Collider>()->enabled());
        EXPECT_EQ(probe->received.back(), false);  // the cut lets the vehicle go

        std::vector<SceneObject*> thrown;
        for (auto* g : rt->findObjectsOfType<GroundTouchCheck>())
            if (!g->sceneObject().parent()) thrown.push_back(&g->sceneObject());
        if (!c.withTopHair) {
            EXPECT_TRUE(thrown.empty());
        } else {
            ASSERT_EQ(thrown.size(), 1u);
            SceneObject* piece = thrown[0];
            EXPECT_TRUE(piece->activeInHierarchy());
            EXPECT_GT(piece->getComponent<engine::Rigidbody>()->velocity().y, 0.0f);
            const int parentID = piece->getComponent<GroundTouchCheck>()->parentID;
            if (c.canRespawn) {
                EXPECT_NE(piece, original.get());  // a copy; the tuft keeps its piece for next time
                EXPECT_EQ(parentID, 0);
                EXPECT_FALSE(original->activeSelf());
            } else {
                EXPECT_EQ(piece, original.get());
                EXPECT_EQ(parentID, tuftObject->instanceId());
            }
        }

        engine::Ref<SceneObject> tuftRef(tuftObject);
        bladeOut();
        frames(55, 0.02f);  // past the 1 s respawn timer and the one-shot tuft's end
        if (!c.canRespawn) {
            EXPECT_FALSE(tuftRef);
        } else if (c.withTopHair) {
            EXPECT_TRUE(standing());  // growing back, not yet cuttable
            EXPECT_LT(tuftObject->transform().localScale().x, scale.x);
            EXPECT_FALSE(tuftObject->getComponent<engine::Collider>()->enabled());
            frames(30, 0.02f);
            testing_support::expectNear(tuftObject->transform().localScale(), scale, 1e-5f);
            EXPECT_TRUE(tuftObject->getComponent<engine::Collider>()->enabled());
            EXPECT_EQ(tuft->cuttingTime, 0.0f);
        } else {
            EXPECT_FALSE(standing());  // without a piece nothing regrows either
        }
        const engine::RuntimeOptions options = rt->options();
        rt.reset();
        rt = std::make_unique<engine::Runtime>(options);
    }
}

// A blade with two colliders enters the tuft twice at once: still one cut, counting each frame once.
TEST_F(HairCutTest, TwoCollidersOfTheBladeEnteringTogetherCutInTheTuftsOwnTime) {
    build(false, true, 0.5f);
    auto& second = blade->addComponent<engine::BoxCollider>();
    second.setIsTrigger(true);
    second.setSize({0.4f, 0.4f, 0.4f});
    bladeIn();
    frames(10, 0.02f);
    EXPECT_TRUE(tuft->isCutting());
    EXPECT_NEAR(tuft->cuttingTime, 0.2f, 1e-4f);
    frames(16, 0.02f);
    EXPECT_FALSE(standing());
}

}  // namespace
