/*
 * Checks how transforms turn local placement into world placement, and how changes to them are
 * made visible to others. The placement tests set parents and children by hand and compare world
 * positions and axes with numbers worked out beforehand, or with values read before a reparenting.
 * The remaining tests cover the two ways to notice a change: a version number read from one
 * transform, and a runtime-wide journal that lists changed transforms once it is enabled and is
 * emptied by draining. A parent's move must reach its children through both.
 */
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using TransformTest = RuntimeTest;

void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    // The qualification matters: an unqualified call would pick this same function and recurse
    // without end.
    testing_support::expectNear(a, b, eps);
}

TEST_F(TransformTest, AxesFollowLeftHandedYUpConvention) {
    auto& t = createObject("a").transform();
    t.setEulerAngles({0, 90, 0});
    // A yaw of 90 takes +Z to +X and +X to -Z.
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.right(), {0, 0, -1});
    t.setEulerAngles({90, 0, 0});
    expectNear(t.forward(), {0, -1, 0});  // pitching down by +X
}

TEST_F(TransformTest, EulerRoundTrips) {
    // Angles are compared as plain numbers, so 270 and 350 must come back in that form and not as
    // -90 and -10. The pitches 10, 0 and 350 stay clear of straight up and down, where yaw and
    // roll cannot be told apart.
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{350, 45, 5}}) {
        expectNear(math::eulerAngles(math::euler(e)), e, 1e-2f);
    }
}

TEST_F(TransformTest, ChildWorldPlacementComposesParent) {
    auto& p = createObject("p").transform();
    auto& c = createObject("c").transform();
    c.setParent(&p, false);
    p.setPosition({10, 0, 0});
    p.setEulerAngles({0, 90, 0});
    p.setLocalScale({2, 2, 2});
    c.setLocalPosition({0, 0, 1});
    // The local (0,0,1) is scaled to (0,0,2), turned by the yaw to (2,0,0), then moved by
    // (10,0,0).
    expectNear(c.position(), {12, 0, 0});
    expectNear(p.inverseTransformPoint(c.position()), {0, 0, 1});
    // A direction is only rotated and keeps its length; the vector on the next line also takes the
    // scale of 2.
    expectNear(p.transformDirection({0, 0, 1}), {1, 0, 0});
    expectNear(p.transformVector({0, 0, 1}), {2, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsOrResetsWorldPlacement) {
    auto& p = createObject("p").transform();
    p.setPosition({5, 0, 0});
    auto& a = createObject("a").transform();
    a.setPosition({1, 2, 3});
    a.setParent(&p, true);
    expectNear(a.position(), {1, 2, 3});
    // Keeping the world position makes the local one 1 - 5 = -4 along X.
    expectNear(a.localPosition(), {-4, 2, 3});
    auto& b = createObject("b").transform();
    b.setPosition({1, 2, 3});
    b.setParent(&p, false);
    // With false the local values stay as they were, so the world position shifts by the parent's
    // 5 to x = 6.
    expectNear(b.localPosition(), {1, 2, 3});
    expectNear(b.position(), {6, 2, 3});
    EXPECT_EQ(p.childCount(), 2);
    EXPECT_EQ(p.getChild(0), &a);
    // b was added second; moving it to index 0 pushes a back without removing it from the
    // children.
    b.setSiblingIndex(0);
    EXPECT_EQ(p.getChild(0), &b);
    EXPECT_EQ(p.find("a"), &a);
}

TEST_F(TransformTest, CannotParentUnderOwnDescendant) {
    LogCapture log;
    auto& p = createObject("p").transform();
    auto& c = createObject("c").transform();
    c.setParent(&p);
    // c is already under p, so this link would close a loop. It must be refused with one logged
    // error, and p stays a root.
    p.setParent(&c);
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
}

TEST_F(TransformTest, LookAtAndRotate) {
    auto& t = createObject("a").transform();
    t.lookAt(Vector3{0, 0, -5});
    expectNear(t.forward(), {0, 0, -1});
    t.setRotation(math::identity());
    t.rotate({0, 45, 0});
    // Turns add up on the current rotation: 45 + 45 = 90, which brings forward to +X.
    t.rotate({0, 45, 0});
    expectNear(t.forward(), {1, 0, 0});
}

TEST_F(TransformTest, VersionChangesWhenParentMoves) {
    auto& p = createObject("p").transform();
    auto& c = createObject("c").transform();
    c.setParent(&p);
    (void)c.position();
    // Taken after the position was read, so the version belongs to a placement that has already
    // been worked out. The parent's move must still change it.
    const auto v = c.version();
    p.setPosition({1, 0, 0});
    EXPECT_NE(c.version(), v);
    expectNear(c.position(), {1, 0, 0});
}

TEST_F(TransformTest, JournalListsEachChangedTransformOnceAndDropsDestroyedOnes) {
    auto& p = createObject("p").transform();
    auto& c = createObject("c").transform();
    auto& other = createObject("other").transform();
    c.setParent(&p);
    // Enabled after the link is made, then drained once, so that the setup does not count among
    // the changes expected below.
    rt->enableTransformJournal();
    (void)rt->drainTransformJournal();
    p.setPosition({1, 0, 0});
    p.setPosition({2, 0, 0});
    other.setPosition({3, 0, 0});
    destroyImmediate(other.sceneObject());
    const auto changed = rt->drainTransformJournal();
    // p was written twice but is listed once, and c is listed although only its parent moved. The
    // destroyed object must be missing, or the caller would receive a dangling pointer.
    EXPECT_EQ(changed, (std::vector<Transform*>{&p, &c}));
    EXPECT_TRUE(rt->drainTransformJournal().empty());
    c.setLocalPosition({0, 1, 0});
    // A change to a child does not list its parent.
    EXPECT_EQ(rt->drainTransformJournal(), (std::vector<Transform*>{&c}));
}

// Writes to an object without parent or children skip the hierarchy; each link made, undone and
// made again must bring the children (their placement, versions and journal entries) back along.
TEST_F(TransformTest, WritesFollowTheHierarchyAsLinksAreMadeUndoneAndMadeAgain) {
    auto& p = createObject("p").transform();
    auto& c = createObject("c").transform();
    p.setPosition({1, 0, 0});
    c.setLocalPosition({0, 1, 0});
    c.setParent(&p, false);
    expectNear(c.position(), {1, 1, 0});
    p.setPosition({2, 0, 0});
    expectNear(c.position(), {2, 1, 0});

    // Without a second argument the world placement is kept, so c stays at (2,1,0) while its
    // former parent moves on.
    c.setParent(nullptr);
    p.setPosition({5, 0, 0});  // p is alone again
    p.setPosition({6, 0, 0});
    expectNear(c.position(), {2, 1, 0});

    // With p at x = 6 and c at x = 2, the local x becomes -4; moving p to 7 then puts c at 3.
    c.setParent(&p);
    rt->enableTransformJournal();
    (void)rt->drainTransformJournal();
    (void)c.position();
    const auto v = c.version();
    p.setPosition({7, 0, 0});
    EXPECT_NE(c.version(), v);
    expectNear(c.position(), {3, 1, 0});
    EXPECT_EQ(rt->drainTransformJournal(), (std::vector<Transform*>{&p, &c}));
}

TEST_F(TransformTest, EveryChangeAfterAVersionIsReadShowsAsANewVersion) {
    auto& a = createObject("a").transform();
    auto& b = createObject("b").transform();
    const auto v0 = a.version();
    EXPECT_EQ(a.version(), v0);  // no change, same version
    b.setPosition({1, 0, 0});
    EXPECT_EQ(a.version(), v0);  // another object's change does not count
    std::uint32_t last = v0;
    // The order matters: scaling b changes a only because the entry before it made b the parent of
    // a. The second entry writes the position a already has, and that too must give a new version.
    const std::function<void()> changes[] = {
        [&] { a.setPosition({1, 2, 3}); },     [&] { a.setLocalPosition({1, 2, 3}); },  // same value
        [&] { a.setLocalScale({2, 2, 2}); },   [&] { a.setLocalRotation(math::euler(0, 30, 0)); },
        [&] { a.setParent(&b); },              [&] { b.setLocalScale({3, 3, 3}); },
        [&] { a.setParent(nullptr, false); },
    };
    for (const auto& change : changes) {
        change();
        // Reading the version after each change gives the next change a fresh value to differ
        // from.
        const auto v = a.version();
        EXPECT_NE(v, last);
        last = v;
    }
}

// Rotations about several axes at once: a single-axis rotation commutes with the ones around it
// and would hide a reversed multiplication order.
TEST_F(TransformTest, RotationsComposeParentFirstAboutSeveralAxes) {
    auto& grand = createObject("g").transform();
    auto& parent = createObject("p").transform();
    auto& child = createObject("c").transform();
    parent.setParent(&grand, false);
    child.setParent(&parent, false);
    grand.setLocalEulerAngles({20, 35, 50});
    parent.setLocalEulerAngles({30, 45, 60});
    parent.setLocalPosition({1, 2, 3});
    child.setLocalEulerAngles({10, -70, 25});
    child.setLocalPosition({0.5f, -1, 2});
    // In a quaternion product the rightmost factor acts first, so the child's own rotation is
    // applied before its parents' rotations.
    const Quaternion want = grand.localRotation() * parent.localRotation() * child.localRotation();
    // The quaternion chain agrees with the matrix chain and with the composition parent first.
    const Matrix4x4& m = child.localToWorldMatrix();
    // The w of 0 leaves the translation out, so only the direction is compared.
    expectNear(child.forward(), glm::normalize(Vector3(m * Vector4(math::kForward, 0))));
    expectNear(child.up(), glm::normalize(Vector3(m * Vector4(math::kUp, 0))));
    expectNear(child.forward(), want * math::kForward);
    // Setting a world rotation under rotated parents gives back that world rotation.
    const Quaternion target = math::euler({-15, 80, 33});
    // The parents keep their rotations, so the child's local rotation has to take up the
    // difference.
    child.setRotation(target);
    expectNear(child.forward(), target * math::kForward);
    expectNear(child.right(), target * math::kRight);
}

TEST_F(TransformTest, ReparentingUnderRotatedParentsKeepsTheWorldPlacement) {
    auto& oldParent = createObject("old").transform();
    auto& newParent = createObject("new").transform();
    auto& child = createObject("c").transform();
    oldParent.setLocalEulerAngles({40, -25, 70});
    oldParent.setLocalPosition({3, 0, -2});
    newParent.setLocalEulerAngles({-60, 15, 35});
    newParent.setLocalPosition({-1, 4, 2});
    // The scale is uniform, so the child's axes can be kept exactly; its local offset has to halve
    // to hold the same world position.
    newParent.setLocalScale({2, 2, 2});
    child.setParent(&oldParent, false);
    child.setLocalEulerAngles({5, 65, -20});
    child.setLocalPosition({1, 1, 1});
    // Copies taken before the first reparenting; both later placements are compared with these, so
    // an error cannot build up unnoticed from one step to the next.
    const Vector3 pos = child.position(), fwd = child.forward(), up = child.up();
    child.setParent(&newParent, true);
    expectNear(child.position(), pos);
    expectNear(child.forward(), fwd);
    expectNear(child.up(), up);
    child.setParent(nullptr, true);
    expectNear(child.position(), pos);
    expectNear(child.forward(), fwd);
    expectNear(child.up(), up);
}

}  // namespace
