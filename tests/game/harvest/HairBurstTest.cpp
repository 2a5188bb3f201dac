// One tuft, a blade moved into it by hand, and the level's shared burst emitter set up the way the
// level tool writes it: the cut throws one burst of strands in the tuft's hair colour that flies
// up and out, comes down and is gone within its lifetime; many cuts stay inside the pool.

#include "game/harvest/HairBurst.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "game/harvest/HairCut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using engine::Particle;
using engine::ParticleSystem;
using engine::Vector3;

namespace {

class HairBurstTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto op = engine::Scenes::loadFromText(R"({"objects":[
          {"id":1,"name":"Dispatcher","components":[{"type":"Dispatcher","id":2}]},
          {"id":3,"name":"Ground","layer":14,"position":[0,-0.5,0],"components":[{"type":"BoxCollider","id":4,"fields":{"size":[30,1,30]}}]},
          {"id":5,"name":"Tuft","template":"templates/HairTuft","position":[4,0,-2],
            "fields":{"HairCut":{"canRespawn":true,"cutDuration":0.1,"respawnTimer":5}}},
          {"id":6,"name":"Blade","tag":"Player","layer":10,"position":[0,0.3,6],"components":[
            {"type":"Rigidbody","id":7,"fields":{"isKinematic":true,"useGravity":false}},
            {"type":"BoxCollider","id":8,"fields":{"isTrigger":true,"size":[0.5,0.5,0.5]}}]},
          {"id":9,"name":"HairBurst","rotation":[-90,0,0],"components":[
            {"type":"ParticleSystem","id":10,"fields":{"looping":false,"playOnAwake":false,"simulationSpace":1,
              "emissionEnabled":false,"rateOverTime":0,"shape":0,"shapeAngle":60,"shapeRadius":0.25,"startLifetime":[0.5,0.8],
              "startSpeed":[3,5.5],"startSize":[0.1,0.15],"endColor":[1,1,1,0],"gravityModifier":1.1,
              "maxParticles":100,"renderMode":1,"lengthScale":4,"randomSeed":7}},
            {"type":"HairBurst","id":11,"fields":{"strands":18}}]}
        ]})",
                                               "scenes/Burst.json");
        frames(2);
        ASSERT_TRUE(op->error().empty()) << op->error();
        tuft = rt->find("Tuft");
        blade = rt->find("Blade");
        burst = HairBurst::instance();
        ASSERT_TRUE(tuft && blade && burst && burst->particles());
        particles = burst->particles();
    }

    // Moves the blade into the tuft and steps until the cut, at most a second.
    void cut() {
        blade->transform().setPosition(tuft->transform().position() + Vector3(0, 0.3f, 0));
        for (int i = 0; i < 60 && burst->burstCount() == 0; ++i) frames(1, 1.0f / 60);
    }

    bool live() const {
        const auto& list = engine::RenderWorld::current().liveParticleSystems();
        return std::find(list.begin(), list.end(), particles) != list.end();
    }

    engine::SceneObject* tuft = nullptr;
    engine::SceneObject* blade = nullptr;
    HairBurst* burst = nullptr;
    ParticleSystem* particles = nullptr;
};

TEST_F(HairBurstTest, ACutThrowsOneBurstOfStrandsUpAndOutThatFallsAndEnds) {
    EXPECT_FALSE(live());  // nothing to advance before the first cut
    cut();
    ASSERT_EQ(burst->burstCount(), 1);
    ASSERT_EQ(particles->particleCount(), 18);
    EXPECT_TRUE(live());

    // In the tuft's colour: roots in the darker shade, the rest in the colour itself.
    const engine::Color hair = tuft->getComponent<engine::MeshRenderer>()->sharedMaterial()->color();
    int roots = 0;
    for (const Particle& p : particles->particles()) {
        const bool root = std::fabs(p.startColor.r - hair.r * burst->rootShade) < 1e-4f;
        EXPECT_TRUE(root || std::fabs(p.startColor.r - hair.r) < 1e-4f) << p.startColor.r;
        roots += root ? 1 : 0;
    }
    EXPECT_EQ(roots, 6);

    // Thrown up and out from the tuft (not from where the emitter object stands)...
    const Vector3 origin = tuft->transform().position();
    const auto spreadAndHeight = [&] {
        float spread = 0, height = 0;
        for (const Particle& p : particles->particles()) {
            const Vector3 d = p.position - origin;
            spread += std::sqrt(d.x * d.x + d.z * d.z);
            height += d.y;
        }
        const float n = static_cast<float>(particles->particleCount());
        return std::pair{spread / n, height / n};
    };
    frames(9, 1.0f / 60);
    const auto [spread1, height1] = spreadAndHeight();
    EXPECT_GT(height1, 0.4f);
    EXPECT_GT(spread1, 0.3f);
    float rising = 0;
    for (const Particle& p : particles->particles()) rising += p.velocity.y > 0 ? 1.0f : 0.0f;
    EXPECT_GT(rising, 0.5f * static_cast<float>(particles->particleCount()));
    // ...and pulled down: later every strand falls, still moving outwards, and fades.
    frames(18, 1.0f / 60);
    const auto [spread2, height2] = spreadAndHeight();
    EXPECT_GT(spread2, spread1);
    EXPECT_LT(height2, height1);
    for (const Particle& p : particles->particles()) {
        EXPECT_LT(p.velocity.y, 0.0f);
        EXPECT_LT(p.color.a, 0.6f);
    }

    // Gone within its longest lifetime; the system stops and leaves the live list.
    frames(30, 1.0f / 60);
    EXPECT_EQ(particles->particleCount(), 0);
    EXPECT_TRUE(particles->isStopped());
    EXPECT_FALSE(live());
    EXPECT_EQ(burst->burstCount(), 1);
}

TEST_F(HairBurstTest, ManyCutsStayInsideThePoolAndTheNewestBurstAlwaysShows) {
    // Forty bursts in one frame, the last one elsewhere: 720 strands asked of a pool of 100.
    for (int i = 0; i < 39; ++i) burst->burst({0, 0, 0}, engine::Color::white());
    burst->burst({10, 0, 0}, engine::Color::white());
    EXPECT_EQ(particles->particleCount(), 100);
    int newest = 0;
    for (const Particle& p : particles->particles()) newest += p.position.x > 8 ? 1 : 0;
    EXPECT_EQ(newest, 18);
    frames(60, 1.0f / 60);
    EXPECT_EQ(particles->particleCount(), 0);
    EXPECT_FALSE(live());
}

}  // namespace
