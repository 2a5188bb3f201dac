#pragma once
// Keeps scene objects for reuse instead of destroying and making them again. Objects are grouped
// by a category and an entity type; the caller supplies the generator that makes a new object when
// none is free. Released objects are deactivated and kept, acquired objects are activated. Every
// pooled object carries an IPooledObject component (on itself or a child) naming its group.
//
//   auto* coin = ObjectPool::instance()->acquire(kItems, kCoin, [&] { return &makeCoin(); });
//   ...
//   ObjectPool::instance()->release(coin);

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/IPooledObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Telvo {

class ObjectPool : public BaseSingleton<ObjectPool> {
public:
    using Generator = std::function<engine::SceneObject*()>;
    using EntityList = std::vector<engine::Ref<engine::SceneObject>>;
    using GroupMap = std::map<std::int32_t, std::map<std::int32_t, EntityList>>;

    // One active object of the group: the oldest free one after its prepareForReuse(), or a new
    // one from `generatorFunction`, renamed "<name>_<entity count>". A free object that was
    // destroyed meanwhile is reported, dropped from the pool, and the next one (or a new one) is
    // taken instead. Throws std::logic_error when the generator returns nothing or the pool was
    // disabled.
    engine::SceneObject* acquire(std::int32_t categoryType, std::int32_t entityType,
                                 const Generator& generatorFunction);

    // `count` objects of the group, all moved to the in-use list.
    // - When at least `count` are free: the oldest `count` free ones, returned as they are (not
    //   activated, no prepareForReuse()).
    // - When fewer are free: every free one, then new ones from the generator until there are
    //   `count`, in that order; each is handed out exactly as the single acquire hands it out
    //   (activated; prepareForReuse() for the reused ones, a new name for the new ones).
    std::vector<engine::SceneObject*> acquire(std::int32_t categoryType, std::int32_t entityType, int count,
                                              const Generator& generatorFunction);

    // Hands `entity` back: when it is in use in the group its IPooledObject names, it is
    // deactivated and appended to the free list; otherwise nothing happens. Throws
    // std::logic_error when it carries no IPooledObject.
    void release(engine::SceneObject* entity);
    // Hands back every entity to the group of the first one's IPooledObject: each is removed from
    // the in-use list when there, deactivated and appended to the free list (also when it was not
    // in use, but never twice).
    void release(const std::vector<engine::SceneObject*>& entities);

    // The pool's lists are emptied and dropped; a disabled pool is not used again.
    void onDisable() override;

    // Inspection (tests, tools): the free and in-use lists of a group (empty when unknown).
    [[nodiscard]] std::vector<engine::SceneObject*> available(std::int32_t categoryType,
                                                              std::int32_t entityType) const;
    [[nodiscard]] std::vector<engine::SceneObject*> inUse(std::int32_t categoryType,
                                                          std::int32_t entityType) const;

    // Numbers newly made objects across all pools; starts at 0 with each run.
    [[nodiscard]] static std::uint32_t entityCount() noexcept { return s_entityCount; }

private:
    struct Group {
        EntityList& available;
        EntityList& inUse;
    };
    Group group(std::int32_t categoryType, std::int32_t entityType, const char* method);
    engine::SceneObject* create(EntityList& inUse, const Generator& generatorFunction);
    // Takes the oldest free object that still exists; reports and drops destroyed ones.
    engine::SceneObject* takeFree(EntityList& available);
    static IPooledObject& pooledOf(engine::SceneObject& entity, const char* method);
    static void countEntity();

    GroupMap _availableDict;
    GroupMap _inUseDict;
    bool dropped_ = false;
    inline static std::uint32_t s_entityCount = 0;
};

}  // namespace Telvo
