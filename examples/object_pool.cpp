// Object pool: reuse scene objects instead of destroying and making them again.
//
// A Turret fires a Bullet every 0.25 s; each bullet flies for 0.6 s and then hands itself back
// to the pool. The pool makes a new bullet only when no released one is free, so a handful of
// objects serve every shot. Every pooled object carries an IPooledObject component naming its
// group (a category and an entity type of the game's choosing).

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/core/IPooledObject.h"
#include "framework/core/ObjectPool.h"

#include <cstdint>
#include <cstdio>

using Telvo::ObjectPool;

// The game's pool groups.
constexpr int kProjectiles = 1;  // category
constexpr int kBullet = 1;       // entity type within the category

class Bullet : public engine::Component, public Telvo::IPooledObject {
public:
    std::int32_t categoryType() const override { return kProjectiles; }
    std::int32_t entityType() const override { return kBullet; }

    // Called by the pool when it hands this object out again: reset what a flight changed.
    void prepareForReuse() override {
        age_ = 0.0f;
        transform().setPosition({0, 0, 0});
    }
    // Hands the object back: the pool deactivates it and keeps it for the next acquire.
    void release() override { ObjectPool::instance()->release(&sceneObject()); }

    void update() override {
        age_ += engine::Time::deltaTime();
        transform().setPosition(transform().position() +
                                engine::Vector3(0, 0, 20.0f * engine::Time::deltaTime()));
        if (age_ >= 0.6f) {
            std::printf("[t=%.2f] %s hits at z=%.1f and goes back to the pool\n", engine::Time::time(),
                        sceneObject().name().c_str(), transform().position().z);
            release();
        }
    }

private:
    float age_ = 0.0f;
};

class Turret : public engine::Component {
public:
    int shots = 0;

    void start() override { startRoutine(fire()); }

private:
    engine::Routine fire() {
        for (;;) {
            const std::uint32_t madeBefore = ObjectPool::entityCount();
            // The generator runs only when the group has no free object; the pool names what it
            // makes "<name>_<count>".
            engine::SceneObject* bullet = ObjectPool::instance()->acquire(kProjectiles, kBullet, [] {
                engine::SceneObject& o = engine::createObject("Bullet");
                o.addComponent<Bullet>();
                return &o;
            });
            ++shots;
            std::printf("[t=%.2f] fire %s (%s)\n", engine::Time::time(), bullet->name().c_str(),
                        ObjectPool::entityCount() > madeBefore ? "new" : "reused");
            co_await engine::seconds(0.25f);
        }
    }
};

int main() {
    {
        engine::Runtime rt;
        engine::Scene& scene = rt.createScene("Range");
        // The pool is a scene-scoped singleton: ObjectPool::instance() finds it.
        ObjectPool& pool = scene.createObject("Pool").addComponent<ObjectPool>();
        Turret& turret = scene.createObject("Turret").addComponent<Turret>();

        rt.step(120, 1.0f / 60.0f);  // two seconds

        std::printf("%zu in flight, %zu free\n", pool.inUse(kProjectiles, kBullet).size(),
                    pool.available(kProjectiles, kBullet).size());
        std::printf("object_pool: done, %d shots used %u bullet objects\n", turret.shots,
                    ObjectPool::entityCount());
    }
    return 0;
}
