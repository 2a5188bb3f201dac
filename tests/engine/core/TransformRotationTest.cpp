// Rotations about several axes at once: with a single axis every multiplication order gives the
// same answer, so these cases are what catch a reversed composition.
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using TransformRotationTest = RuntimeTest;

const Vector3 kGrand{30, 45, 60};
const Vector3 kParent{-20, 110, 35};
const Vector3 kChild{15, -70, 80};

// Rotates `v` by each rotation in turn, the last one first: apply({a, b}, v) = a(b(v)). Built from
// single-axis rotations of vectors, so it does not depend on any quaternion product.
Vector3 apply(std::initializer_list<Vector3> eulers, Vector3 v) {
    for (auto it = std::rbegin(eulers); it != std::rend(eulers); ++it) {
        // Roll about Z, then pitch about X, then yaw about Y.
        v = math::angleAxis(it->z, math::kForward) * v;
        v = math::angleAxis(it->x, math::kRight) * v;
        v = math::angleAxis(it->y, math::kUp) * v;
    }
    return v;
}

void expectAxes(const Transform& t, std::initializer_list<Vector3> eulers, const char* what) {
    SCOPED_TRACE(what);
    testing_support::expectNear(t.forward(), apply(eulers, math::kForward), 1e-4f);
    testing_support::expectNear(t.up(), apply(eulers, math::kUp), 1e-4f);
    testing_support::expectNear(t.right(), apply(eulers, math::kRight), 1e-4f);
}

TEST_F(TransformRotationTest, EulerAnglesRollThenPitchThenYaw) {
    auto& t = createObject("t").transform();
    t.setEulerAngles(kChild);
    expectAxes(t, {kChild}, "euler");
}

TEST_F(TransformRotationTest, WorldRotationAppliesTheChildFirstThenEachParentOutwards) {
    auto& g = createObject("g").transform();
    auto& p = createObject("p").transform();
    auto& c = createObject("c").transform();
    p.setParent(&g, false);
    c.setParent(&p, false);
    g.setLocalEulerAngles(kGrand);
    p.setLocalEulerAngles(kParent);
    c.setLocalEulerAngles(kChild);
    p.setLocalPosition({0, 0, 2});
    c.setLocalPosition({1, 0, 0});

    expectAxes(c, {kGrand, kParent, kChild}, "child");
    expectAxes(p, {kGrand, kParent}, "parent");
    testing_support::expectNear(c.transformDirection({1, 2, 3}), apply({kGrand, kParent, kChild}, {1, 2, 3}),
                                1e-4f);
    // The matrix path and the rotation path agree.
    testing_support::expectNear(c.transformVector(math::kForward), c.forward(), 1e-4f);
    const Vector3 expectedPosition = apply({kGrand}, {0, 0, 2}) + apply({kGrand, kParent}, {1, 0, 0});
    testing_support::expectNear(c.position(), expectedPosition, 1e-4f);
    testing_support::expectNear(c.inverseTransformDirection(c.forward()), math::kForward, 1e-4f);

    // A world rotation set on the child is what it then reports, and its local part is what is
    // left after the parents.
    c.setRotation(math::euler(kChild));
    expectAxes(c, {kChild}, "set world rotation");
    testing_support::expectNear(apply({kGrand, kParent}, c.localRotation() * math::kForward),
                                apply({kChild}, math::kForward), 1e-4f);
}

TEST_F(TransformRotationTest, ReparentingKeepsTheWorldPlacementUnderRotatedParents) {
    auto& g = createObject("g").transform();
    auto& p = createObject("p").transform();
    p.setParent(&g, false);
    g.setLocalEulerAngles(kGrand);
    g.setPosition({3, -1, 2});
    g.setLocalScale({2, 2, 2});
    p.setLocalEulerAngles(kParent);
    p.setLocalPosition({0, 1, 0});

    auto& c = createObject("c").transform();
    c.setPosition({4, 5, 6});
    c.setEulerAngles(kChild);

    c.setParent(&p, true);
    expectAxes(c, {kChild}, "under the parents");
    testing_support::expectNear(c.position(), {4, 5, 6}, 1e-3f);
    testing_support::expectNear(c.lossyScale(), {1, 1, 1}, 1e-4f);

    c.setParent(&g, true);
    expectAxes(c, {kChild}, "moved up one level");
    testing_support::expectNear(c.position(), {4, 5, 6}, 1e-3f);

    c.setParent(nullptr, true);
    expectAxes(c, {kChild}, "back at the root");
    testing_support::expectNear(c.position(), {4, 5, 6}, 1e-3f);

    // Without keeping the world placement the local one is kept and the parents apply to it.
    c.setParent(&p, false);
    expectAxes(c, {kGrand, kParent, kChild}, "local kept");
}

TEST_F(TransformRotationTest, RotateInSelfOrWorldSpace) {
    const Vector3 turn{25, 40, -65};
    struct Case {
        const char* what;
        Space space;
        bool selfFirst;  // the turn applies before the current rotation (self) or after it (world)
    };
    for (const Case& k : {Case{"self", Space::Self, true}, Case{"world", Space::World, false}}) {
        auto& p = createObject("p").transform();
        auto& t = createObject("t").transform();
        t.setParent(&p, false);
        p.setLocalEulerAngles(kParent);
        t.setLocalEulerAngles(kChild);
        t.rotate(turn, k.space);
        if (k.selfFirst)
            expectAxes(t, {kParent, kChild, turn}, k.what);
        else
            expectAxes(t, {turn, kParent, kChild}, k.what);
    }
}

}  // namespace
