// Cost per fixed step of the physics world with N static triggers on a grid and one kinematic box
// sweeping across them, trigger calls delivered to a component that counts them; against bare
// Bullet worlds holding the same objects, tuned (explicit filters, static objects asleep, no
// forced AABB updates, overlaps confirmed from fresh contact points), stepped in the same run. The
// leanest of them, the figure to meet, is a collision world with the statics in its broadphase only.

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a grid of triggers and one moving box in the engine and in bare Bullet worlds, and times
// single steps of them. The scene types share a shape: the constructor fills the world and runs
// ten untimed steps, and step() moves the box along its Sweep, runs collision detection and brings
// an enter and an exit counter up to date. The engine scene counts through component callbacks,
// the Bullet scenes by a PairTracker that compares the contacts of successive steps. runSteps
// times step() and turns the counters into rates, which show whether the setups did the same work.
// Summary finds the timings by run name.
constexpr float kStep = 0.02f;
constexpr float kSpacing = 2.0f;  // grid pitch; triggers are unit boxes
constexpr float kSpeed = 0.1f;    // metres per step (5 m/s)
// Half of 0.8 plus half of a unit trigger is 0.9, so along a row the box touches a trigger for
// about 18 of the 20 steps in a pitch and is clear for the other two. Rows lie 2 m apart, more
// than 0.9, so it touches at most one trigger at a time.
constexpr float kMoverSize = 0.8f;

// The mover's path: along the grid's rows, one after the other, and round again.
struct Sweep {
    // Cells along one edge of the smallest square grid that holds n triggers. For n = 1000 the
    // root is 31.6, so side is 32 and the last row holds only 8 triggers (31 * 32 = 992).
    int side;
    float x = -kSpacing;
    int row = 0;
    explicit Sweep(int n) : side(static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))))) {}
    void advance() {
        x += kSpeed;
        // A row ends one pitch past its last trigger and starts one pitch before its first, so the
        // jump to the next row happens clear of the triggers. With side 10 the last column is at x
        // = 18 and a row takes about 220 steps from -2 to 20.
        if (x > static_cast<float>(side) * kSpacing) {
            x = -kSpacing;
            row = (row + 1) % side;
        }
    }
    [[nodiscard]] float z() const { return static_cast<float>(row) * kSpacing; }
};

// Cells are numbered along x first: with side 10, cell 11 lies at (2, 0, 2).
engine::Vector3 gridPoint(int i, int side) {
    return {static_cast<float>(i % side) * kSpacing, 0, static_cast<float>(i / side) * kSpacing};
}

// A static, response-free collision object at grid cell `i`: one trigger tuft of a bare world.
std::unique_ptr<btCollisionObject> makeStaticTrigger(btCollisionShape& shape, int i, int side) {
    auto o = std::make_unique<btCollisionObject>();
    // The object keeps only a pointer to the shape, so the scenes declare the shape before the
    // objects, which are then destroyed first.
    o->setCollisionShape(&shape);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    const engine::Vector3 p = gridPoint(i, side);
    // The transform has to be in place before the object enters a broadphase: its bounding box is
    // computed on entry and isn't refreshed while the object sleeps.
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    return o;
}

// --- our engine ---

struct Counter : engine::Component {
    long enters = 0, exits = 0;
    void onTriggerEnter(engine::Collider&) override { ++enters; }
    void onTriggerExit(engine::Collider&) override { ++exits; }
};

struct EngineScene {
    engine::Runtime rt;
    engine::SceneObject* mover = nullptr;
    Counter* counter = nullptr;
    Sweep sweep;

    explicit EngineScene(int n) : sweep(n) {
        engine::Scene& s = rt.createScene("Bench");
        for (int i = 0; i < n; ++i) {
            engine::SceneObject& o = s.createObject("Tuft");
            o.transform().setPosition(gridPoint(i, sweep.side));
            // The triggers get a collider but no Rigidbody; only the mover has one.
            o.addComponent<engine::BoxCollider>().setIsTrigger(true);
        }
        mover = &s.createObject("Mover");
        mover->addComponent<engine::BoxCollider>().setSize(engine::Vector3(kMoverSize));
        mover->addComponent<engine::Rigidbody>().setIsKinematic(true);
        counter = &mover->addComponent<Counter>();
        // Ten steps bring the box from x = -2 to about -1, with its front face at -0.6. The first
        // trigger's face is at -0.5, so timing begins just before the first enter.
        for (int i = 0; i < 10; ++i) step();  // everything started, the broadphase settled
    }
    void step() {
        sweep.advance();
        // The new position must be set before the tick, or the step would test the previous one.
        mover->transform().setPosition({sweep.x, 0, sweep.z()});
        rt.tick(kStep);  // one fixed step per frame
    }
};

// --- bare Bullet ---

// Counts enters and exits from the overlapping pairs of each step, as a game would need.
struct PairTracker {
    // Objects touched in the last step and in this one. Both lists must be sorted by address when
    // they are compared.
    std::vector<const void*> previous, current;
    long enters = 0, exits = 0;

    template <class World>
    void clearTriggerManifolds(World& world) {
        btDispatcher* d = world.getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i) {
            btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            // Empties the cached contact points, so that harvest sees only those the coming step
            // finds. The manifold itself stays with the dispatcher, so the count holds during the
            // loop. Pairs with the mover pass the test because its activation state keeps it
            // active.
            if (m->getBody0()->isActive() || m->getBody1()->isActive()) m->clearManifold();
        }
    }
    template <class World>
    void harvest(World& world, const btCollisionObject* mover) {
        current.clear();
        btDispatcher* d = world.getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i) {
            const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                // Bullet also reports points of boxes that are close but still apart, with a
                // positive distance. Only touching or penetrating points count as an overlap.
                if (m->getContactPoint(j).getDistance() > 0) continue;
                // Either body of a manifold can be the mover, so the other one is recorded. The
                // break limits a manifold to one entry, however many points it has.
                current.push_back(m->getBody0() == mover ? m->getBody1() : m->getBody0());
                break;
            }
        }
        std::sort(current.begin(), current.end());
        size_t a = 0, b = 0;
        while (a < previous.size() || b < current.size()) {
            // Walks both sorted lists at once: an address only in previous is an exit, one only in
            // current an enter, one in both no event. With previous {A, C} and current {B, C}, A
            // counts as an exit, B as an enter, and C advances both indices.
            if (b == current.size() || (a < previous.size() && previous[a] < current[b]))
                ++exits, ++a;
            else if (a == previous.size() || current[b] < previous[a])
                ++enters, ++b;
            else
                ++a, ++b;
        }
        // Swapping keeps the storage of both lists, so later steps can reuse it without
        // allocating.
        previous.swap(current);
    }
};

// The same objects in a dynamics world (the kind our engine needs for its rigid bodies).
struct BulletDynamicsScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world holds pointers to the four objects declared above it, so they must be built before
    // it and destroyed after it.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape triggerShape{btVector3(0.5f, 0.5f, 0.5f)};
    // Bullet boxes take half extents: 0.4 here for a box of 0.8.
    btBoxShape moverShape{btVector3(kMoverSize / 2, kMoverSize / 2, kMoverSize / 2)};
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    std::unique_ptr<btRigidBody> mover;
    PairTracker tracker;
    Sweep sweep;

    explicit BulletDynamicsScene(int n) : sweep(n) {
        // With forced updates off, the world recomputes bounding boxes for active objects only and
        // skips the sleeping triggers.
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < n; ++i) {
            auto o = makeStaticTrigger(triggerShape, i, sweep.side);
            world.addCollisionObject(o.get(), 1, -1);
            o->forceActivationState(ISLAND_SLEEPING);
            triggers.push_back(std::move(o));
        }
        // Zero mass, and no motion state: Bullet would read a kinematic body's transform from a
        // motion state, so without one the transform written in step() stands.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &moverShape);
        mover = std::make_unique<btRigidBody>(info);
        mover->setCollisionFlags(mover->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // The explicit group and mask matter here. By default Bullet puts a kinematic body in the
        // static group, which is filtered against other statics, and the box would form no pairs
        // with the triggers.
        world.addRigidBody(mover.get(), 1, -1);
        // Adding a zero-mass body can put it to sleep. The mover must stay active, since its
        // bounding box wouldn't be updated otherwise and Bullet skips pairs in which both objects
        // are inactive.
        mover->forceActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 10; ++i) step();
    }
    // The objects are declared after the world and so die before it. They are taken out first
    // because the world's destructor still visits the objects in its list.
    ~BulletDynamicsScene() {
        world.removeRigidBody(mover.get());
        for (auto& o : triggers) world.removeCollisionObject(o.get());
    }
    void step() {
        sweep.advance();
        mover->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sweep.x, 0, sweep.z())));
        tracker.clearTriggerManifolds(world);
        // Zero substeps selects Bullet's variable step: the call runs one step of kStep and
        // carries no time over to the next.
        world.stepSimulation(kStep, 0, kStep);
        tracker.harvest(world, mover.get());
    }
};

// The dynamics world with the static triggers kept in its broadphase only, out of the world's
// object list (so that the world's per-step passes over its objects skip them): what our engine does.
struct BulletBroadphaseStaticsScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape triggerShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape moverShape{btVector3(kMoverSize / 2, kMoverSize / 2, kMoverSize / 2)};
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    std::unique_ptr<btRigidBody> mover;
    PairTracker tracker;
    Sweep sweep;

    explicit BulletBroadphaseStaticsScene(int n) : sweep(n) {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < n; ++i) {
            auto o = makeStaticTrigger(triggerShape, i, sweep.side);
            o->forceActivationState(ISLAND_SLEEPING);
            btVector3 lo, hi;
            // The world doesn't know these triggers, so the bounding box it would compute on
            // adding them is computed here.
            triggerShape.getAabb(o->getWorldTransform(), lo, hi);
            // The dispatcher reaches the collision object through the proxy's client pointer, so
            // the object must outlive its proxy. Moving the unique_ptr into the vector afterwards
            // leaves that address unchanged.
            o->setBroadphaseHandle(
                broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, o.get(), 1, -1, &dispatcher));
            triggers.push_back(std::move(o));
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &moverShape);
        mover = std::make_unique<btRigidBody>(info);
        mover->setCollisionFlags(mover->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(mover.get(), 1, -1);
        mover->forceActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 10; ++i) step();
    }
    ~BulletBroadphaseStaticsScene() {
        world.removeRigidBody(mover.get());
        for (auto& o : triggers) {
            // Does by hand what removing an object from a world does: first free the pairs that
            // refer to the proxy, with their collision algorithms, then the proxy. The dispatcher
            // must still exist for both.
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
            broadphase.destroyProxy(o->getBroadphaseHandle(), &dispatcher);
        }
    }
    void step() {
        sweep.advance();
        mover->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sweep.x, 0, sweep.z())));
        tracker.clearTriggerManifolds(world);
        world.stepSimulation(kStep, 0, kStep);
        tracker.harvest(world, mover.get());
    }
};

// The leanest setups: a collision world without dynamics holding the mover, and the static
// triggers either added to the world as well or, leaner still, in its broadphase only.
struct BulletCollisionScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape triggerShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape moverShape{btVector3(kMoverSize / 2, kMoverSize / 2, kMoverSize / 2)};
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    btCollisionObject mover;
    PairTracker tracker;
    Sweep sweep;
    bool staticsInBroadphaseOnly;

    BulletCollisionScene(int n, bool broadphaseOnly) : sweep(n), staticsInBroadphaseOnly(broadphaseOnly) {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < n; ++i) {
            auto o = makeStaticTrigger(triggerShape, i, sweep.side);
            // The choice made here decides how the destructor releases the trigger, so the flag
            // must not change during the scene's life.
            if (staticsInBroadphaseOnly) {
                btVector3 lo, hi;
                triggerShape.getAabb(o->getWorldTransform(), lo, hi);
                o->setBroadphaseHandle(
                    broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, o.get(), 1, -1, &dispatcher));
            } else {
                world.addCollisionObject(o.get(), 1, -1);
            }
            o->forceActivationState(ISLAND_SLEEPING);
            triggers.push_back(std::move(o));
        }
        mover.setCollisionShape(&moverShape);
        // Replaces the flags rather than adding to them, which drops the static flag a new
        // btCollisionObject starts with.
        mover.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addCollisionObject(&mover, 1, -1);
        mover.forceActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 10; ++i) step();
    }
    ~BulletCollisionScene() {
        world.removeCollisionObject(&mover);
        for (auto& o : triggers) {
            if (!staticsInBroadphaseOnly) {
                world.removeCollisionObject(o.get());
                continue;
            }
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
            broadphase.destroyProxy(o->getBroadphaseHandle(), &dispatcher);
        }
    }
    void step() {
        sweep.advance();
        mover.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sweep.x, 0, sweep.z())));
        tracker.clearTriggerManifolds(world);
        // Updates bounding boxes, finds pairs and computes contacts, without integration or a
        // solver, so no time step is passed.
        world.performDiscreteCollisionDetection();
        tracker.harvest(world, &mover);
    }
};

template <class Scene>
void runSteps(benchmark::State& state, Scene& s, const long& enters, const long& exits) {
    // The counters are references into the scene and may already hold counts from its setup steps,
    // so only the difference is reported.
    const long e0 = enters, x0 = exits;
    for (auto _ : state) s.step();
    const double steps = static_cast<double>(state.iterations());
    // Scaling to 100 steps makes runs of different length comparable. On the 100-trigger grid a
    // row gives 10 enters in about 220 steps, so about 4.5 is expected.
    state.counters["enters_per_100_steps"] = static_cast<double>(enters - e0) * 100.0 / steps;
    state.counters["exits_per_100_steps"] = static_cast<double>(exits - x0) * 100.0 / steps;
}

void BM_EngineWorld(benchmark::State& state) {
    // The scene is built outside the timed loop, and anew whenever the library calls this
    // function, so the sweep starts from the same place.
    EngineScene s(static_cast<int>(state.range(0)));
    runSteps(state, s, s.counter->enters, s.counter->exits);
}

void BM_BulletDynamicsWorld(benchmark::State& state) {
    BulletDynamicsScene s(static_cast<int>(state.range(0)));
    runSteps(state, s, s.tracker.enters, s.tracker.exits);
}

void BM_BulletBroadphaseStatics(benchmark::State& state) {
    BulletBroadphaseStaticsScene s(static_cast<int>(state.range(0)));
    runSteps(state, s, s.tracker.enters, s.tracker.exits);
}

void BM_BulletCollisionBroadphaseStatics(benchmark::State& state) {
    BulletCollisionScene s(static_cast<int>(state.range(0)), true);
    runSteps(state, s, s.tracker.enters, s.tracker.exits);
}

void BM_BulletCollisionWorld(benchmark::State& state) {
    BulletCollisionScene s(static_cast<int>(state.range(0)), false);
    runSteps(state, s, s.tracker.enters, s.tracker.exits);
}

// What a ray costs with and without taking over moved transforms first (10,000 colliders).
void BM_RaycastAutoSync(benchmark::State& state) {
    EngineScene s(10000);
    engine::Physics::setAutoSyncTransforms(state.range(0) != 0);
    engine::RaycastHit hit;
    // The ray drops from y = 10 to -10 at x = z = 5, between the triggers centred on 4 and 6, so
    // it passes through the grid without hitting one. Nothing moves between rays.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            engine::Physics::raycast({5, 10, 5}, {0, -1, 0}, 20, engine::Physics::kAllLayers, hit));
}

// Function name and argument form the run name, such as BM_EngineWorld/1000, by which the summary
// and the ratio table find a result. Changing either here means changing it there.
BENCHMARK(BM_EngineWorld)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletDynamicsWorld)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletBroadphaseStatics)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletCollisionBroadphaseStatics)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletCollisionWorld)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Argument 0 casts with the automatic sync off, 1 with it on.
BENCHMARK(BM_RaycastAutoSync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Prints the per-step table and the growth after the runs.
class Summary : public bench::Collector {
public:
    void summary() override {
        auto t = [this](const char* run, long n) { return median(std::string(run) + "/" + std::to_string(n)); };
        const char* baselines[][2] = {
            {"BM_BulletDynamicsWorld", "bare dynamics world (statics in it, asleep)"},
            {"BM_BulletBroadphaseStatics", "bare dynamics world, statics in its broadphase only"},
            {"BM_BulletCollisionBroadphaseStatics", "bare collision world, statics in its broadphase only"},
            {"BM_BulletCollisionWorld", "bare collision world (no dynamics)"}};
        std::printf("per fixed step (microseconds, medians of the passes), engine against each bare Bullet setup:\n");
        for (long n : {100L, 1000L, 10000L}) {
            // A median of zero or less is taken as no result, so a size whose engine run was
            // filtered out gets no line. Baselines are checked in the same way, one by one.
            if (t("BM_EngineWorld", n) <= 0) continue;
            std::printf("  N = %5ld: engine %7.1f", n, t("BM_EngineWorld", n));
            for (auto& b : baselines)
                if (t(b[0], n) > 0) std::printf(" | %s %.1f", b[1], t(b[0], n));
            std::printf("\n");
        }
        // Both sizes are needed, and the check also rules out a division by zero. Medians of 20
        // and 30 microseconds would print 1.5x for ten times the triggers.
        if (t("BM_EngineWorld", 1000) > 0 && t("BM_EngineWorld", 10000) > 0)
            std::printf("growth from 1,000 to 10,000 triggers: engine %.1fx\n",
                        t("BM_EngineWorld", 10000) / t("BM_EngineWorld", 1000));
        if (t("BM_RaycastAutoSync", 0) > 0)
            std::printf("one ray among 10,000 colliders: %.2f us, %.2f us with the automatic sync\n",
                        t("BM_RaycastAutoSync", 0), t("BM_RaycastAutoSync", 1));
    }
};

}  // namespace

// A row gives a ratio's name and two run names, which must match the registered benchmarks with
// their arguments. The last row compares the engine with itself at two sizes.
TRIMLANDS_BENCH_RATIOS_WITH(Summary,
                            {{"physics_step_10k_vs_collision_world", "BM_EngineWorld/10000", "BM_BulletCollisionWorld/10000"},
                             {"physics_step_10k_vs_broadphase_statics", "BM_EngineWorld/10000",
                              "BM_BulletCollisionBroadphaseStatics/10000"},
                             {"physics_step_10k_vs_dynamics_broadphase_statics", "BM_EngineWorld/10000",
                              "BM_BulletBroadphaseStatics/10000"},
                             {"physics_step_1k_vs_collision_world", "BM_EngineWorld/1000", "BM_BulletCollisionWorld/1000"},
                             {"physics_growth_1k_to_10k", "BM_EngineWorld/10000", "BM_EngineWorld/1000"}})
