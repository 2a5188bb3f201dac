// The vehicle of a generated level driven from rest under steady and jittered frame times: the
// path does not depend on how long the frames took, the vehicle never goes faster than its top
// speed, and its whole footprint stays on the open pieces of the body.

#include "tests/game/play/LevelPlay.h"

#include "engine/core/Time.h"
#include "engine/math/Geometry.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/flow/LayerMasks.h"
#include "game/economy/BarberShopController.h"
#include "game/harvest/HairCut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using engine::Vector2;
using engine::Vector3;
namespace math = engine::math;

namespace level_play {
namespace {

struct Sample {
    double t;
    Vector3 position;
};

// The vehicle's plan on the ground, in its own axes.
struct Footprint {
    Vector2 center{0};
    Vector2 halfSize{0};
};

// Whether the body (an open piece, or a closed one lying lower beside it), not the water, is under
// every corner of the vehicle's plan.
bool onTheBody(engine::Transform& vehicle, const Footprint& plan, std::string& why) {
    const Vector3 at = vehicle.position();
    Vector3 facing = vehicle.forward();
    facing.y = 0;
    const engine::Quaternion heading = math::lookRotation(facing, math::kUp);
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) {
            const Vector3 local(plan.center.x + sx * plan.halfSize.x * 0.98f, 0,
                                plan.center.y + sz * plan.halfSize.y * 0.98f);
            const Vector3 corner = at + heading * local;
            const auto hit = engine::Physics::raycast(engine::Ray(corner + Vector3(0, 3, 0), {0, -1, 0}), 6,
                                                      LayerMasks::TERRAIN);
            if (!hit) {
                why = fmt::format("corner {0} of the vehicle at {1} is over the water",
                                  math::toString(corner), math::toString(at));
                return false;
            }
        }
    return true;
}

// Frame times between 1/120 s and 1/15 s from a fixed sequence (the same in every run).
class Jitter {
public:
    float next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const double u = static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
        return static_cast<float>(1.0 / 120.0 + u * (1.0 / 15.0 - 1.0 / 120.0));
    }

private:
    std::uint64_t state_ = 29;
};

class VehicleDrivingTest : public LevelPlay {
protected:
    void SetUp() override {
        loadLevel(1);
        // Clear ground: a tuft being cut holds the vehicle, and a tuft cut in one run is gone in
        // the next.
        for (HairCut* t : rt->findObjectsOfType<HairCut>(true)) engine::destroyImmediate(t->sceneObject());
        untilReleased();
        // Nothing to run into either: the start piece's shop is put away and the buildings' walls
        // do not hold the vehicle (they are another test's).
        for (BarberShopController* s : rt->findObjectsOfType<BarberShopController>()) s->sceneObject().setActive(false);
        vehicle->getComponent<engine::NavMeshAgent>()->obstacleMask = 0;
        frames(2);
        start = vehicle->transform().position();
        startRotation = vehicle->transform().rotation();
    }
    void backToStart() {
        release();
        frames(1);
        vehicle->transform().setRotation(startRotation);
        vehicle->getComponent<engine::NavMeshAgent>()->warp(start);
        frames(1);
    }
    // Drives toward screen direction `dir` for `seconds` of frames from `dt()`.
    // With `plan`, every frame checks that the vehicle stands wholly on the body.
    template <class FrameTime>
    std::vector<Sample> drive(Vector2 dir, double seconds, FrameTime dt, const Footprint* plan = nullptr) {
        backToStart();
        offBody = false;
        steer(dir);
        std::vector<Sample> path{{0.0, vehicle->transform().position()}};
        double t = 0;
        while (t < seconds) {
            const float step = dt();
            frames(1, step);
            t += step;
            std::string why;
            if (plan && !onTheBody(vehicle->transform(), *plan, why)) {
                ADD_FAILURE() << why << " at " << t << " s";
                offBody = true;
                break;
            }
            path.push_back({t, vehicle->transform().position()});
        }
        return path;
    }

    // The vehicle's plan on the ground as the level gives it (body, wheels and blade).
    Footprint footprintOf() {
        const auto* agent = vehicle->getComponent<engine::NavMeshAgent>();
        return {{agent->footprintCenter.x, agent->footprintCenter.z}, {agent->footprint.x * 0.5f, agent->footprint.z * 0.5f}};
    }

    Vector3 start{0};
    engine::Quaternion startRotation{};
    bool offBody = false;
};

Vector3 at(const std::vector<Sample>& path, double t) {
    auto it = std::lower_bound(path.begin(), path.end(), t, [](const Sample& s, double v) { return s.t < v; });
    if (it == path.begin()) return it->position;
    if (it == path.end()) return path.back().position;
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float k = static_cast<float>((t - a.t) / (b.t - a.t));
    return a.position + (b.position - a.position) * k;
}

// Drags from rest in eight screen directions, each driven for 3 s at a steady 60 Hz and under
// frame times jittered between 1/120 s and 1/15 s. Most of these reach an edge of the start
// piece (water or a closed piece) and slide along it or stop there.
TEST_F(VehicleDrivingTest, EightDragsFromRestUnderJitteredFrameTimesKeepTheSteadyPathOnTheBody) {
    // Within 0.35 units of the steady path at every moment: a sixth of the body's width, and less
    // than one long (1/15 s) frame's travel at top speed. Edge and corner stops account for most.
    constexpr float kTolerance = 0.35f;
    const Footprint plan = footprintOf();
    ASSERT_GT(plan.halfSize.x, 0.5f);
    ASSERT_GT(plan.halfSize.y, 1.0f);
    const float top = player->frontSpeed;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 45.0f * math::kDeg2Rad;
        const Vector2 dir(std::sin(a), std::cos(a));
        SCOPED_TRACE(fmt::format("drag toward ({0:.2f}, {1:.2f}) on the screen", dir.x, dir.y));
        const auto steady = drive(dir, 3.0, [] { return 1.0f / 60.0f; });
        Jitter jitter;
        const auto jittered = drive(dir, 3.0, [&] { return jitter.next(); }, &plan);
        if (offBody) continue;
        float worst = 0;
        for (size_t i = 1; i < jittered.size(); ++i) {
            worst = std::max(worst, math::distance(jittered[i].position, at(steady, jittered[i].t)));
            Vector3 m = jittered[i].position - jittered[i - 1].position;
            m.y = 0;
            const float speed = math::magnitude(m) / static_cast<float>(jittered[i].t - jittered[i - 1].t);
            ASSERT_LE(speed, top * 1.001f) << "at " << jittered[i].t << " s";
        }
        EXPECT_LT(worst, kTolerance);
        // It went somewhere: no direction is blocked from the start.
        EXPECT_GT(math::distance(steady.back().position, steady.front().position), 5.0f);
    }
}

}  // namespace
}  // namespace level_play
