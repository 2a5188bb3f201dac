/*
 * Keeps scene objects for reuse in groups keyed by category and entity type, each group having a
 * free list and an in-use list. Acquiring moves an object from the free list to the in-use list,
 * or has the generator make one when no free object is left. Releasing reads the group from the
 * object's IPooledObject component, deactivates the object and appends it to the free list. Once
 * the pool is disabled, acquiring and releasing throw.
 */
#include "framework/core/ObjectPool.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/SingletonLifetime.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Telvo {

namespace {
// Compares addresses only, so the entity itself is not read.
bool contains(const ObjectPool::EntityList& list, const engine::SceneObject* entity) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.address() == entity; });
}
// Returns false and leaves the list alone when the entity is not in it; the single release relies
// on this to ignore a repeated call.
bool removeFrom(ObjectPool::EntityList& list, const engine::SceneObject* entity) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.address() == entity; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
// An object without an IPooledObject component is left as it is.
void prepare(engine::SceneObject& entity) {
    if (auto* pooled = entity.getComponentInChildren<IPooledObject>(true)) pooled->prepareForReuse();
}
}  // namespace

// Indexing creates both lists on first use, so callers need not check that a group exists.
// `method` only names the caller in the error text.
ObjectPool::Group ObjectPool::group(std::int32_t categoryType, std::int32_t entityType, const char* method) {
    if (dropped_)
        throw std::logic_error(std::string("[ObjectPool::") + method +
                               "] the pool has been disabled; a disabled pool is not used again");
    return Group{_availableDict[categoryType][entityType], _inUseDict[categoryType][entityType]};
}

// Runs once for each created object; reused objects keep their name and are not counted again.
void ObjectPool::countEntity() {
    ++s_entityCount;
    SingletonLifetime::resetAtRuntimeEnd([] { s_entityCount = 0; });
}

// The suffix is the count before it is raised: with 7 counted so far, "Coin" becomes "Coin_7" and
// the next object gets 8. The checks come first because the name is read from the object. A new
// object is activated but not prepared for reuse.
engine::SceneObject* ObjectPool::create(EntityList& inUse, const Generator& generatorFunction) {
    engine::SceneObject* made = generatorFunction ? generatorFunction() : nullptr;
    if (!made || made->isDestroyed())
        throw std::logic_error("[ObjectPool::acquire] the generator function returned no scene object");
    made->setName(made->name() + "_" + std::to_string(s_entityCount));
    countEntity();
    inUse.emplace_back(made);
    made->setActive(true);
    return made;
}

// Takes from the front while release appends at the back, so the object that has been free longest
// is reused first. Destroyed entries met on the way are dropped with a warning; null means that
// nothing usable is left.
engine::SceneObject* ObjectPool::takeFree(EntityList& available) {
    while (!available.empty()) {
        // Copied before the erase, which would invalidate a reference to the front element.
        engine::Ref<engine::SceneObject> first = available.front();
        available.erase(available.begin());
        if (first) return first.get();
        engine::Log::warning("[ObjectPool::acquire] entity is null, something is really wrong here.");
    }
    return nullptr;
}

engine::SceneObject* ObjectPool::acquire(std::int32_t categoryType, std::int32_t entityType,
                                         const Generator& generatorFunction) {
    Group g = group(categoryType, entityType, "acquire");
    engine::SceneObject* entity = takeFree(g.available);
    if (!entity) return create(g.inUse, generatorFunction);
    // Order matters to the component: the object is already listed as in use and active when
    // prepareForReuse runs.
    g.inUse.emplace_back(entity);
    entity->setActive(true);
    prepare(*entity);
    return entity;
}

std::vector<engine::SceneObject*> ObjectPool::acquire(std::int32_t categoryType, std::int32_t entityType,
                                                      int count, const Generator& generatorFunction) {
    // Looked up before the count is checked, so a disabled pool throws even for a count of zero or
    // less.
    Group g = group(categoryType, entityType, "acquire");
    std::vector<engine::SceneObject*> out;
    if (count <= 0) return out;
    // Destroyed free objects are reported and dropped before counting what is free.
    EntityList alive;
    for (auto& r : g.available) {
        if (r)
            alive.push_back(r);
        else
            engine::Log::warning("[ObjectPool::acquire] entity is null, something is really wrong here.");
    }
    g.available.swap(alive);

    const auto n = static_cast<std::size_t>(count);
    out.reserve(n);
    if (g.available.size() >= n) {
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(g.available[i].get());
            g.inUse.push_back(g.available[i]);
        }
        g.available.erase(g.available.begin(), g.available.begin() + static_cast<std::ptrdiff_t>(n));
        return out;
    }
    // Too few are free, so all of them are taken and the rest are created: a count of 5 with 2
    // free gives two reused objects followed by three new ones.
    while (engine::SceneObject* entity = takeFree(g.available)) {
        g.inUse.emplace_back(entity);
        entity->setActive(true);
        prepare(*entity);
        out.push_back(entity);
    }
    while (out.size() < n) out.push_back(create(g.inUse, generatorFunction));
    return out;
}

IPooledObject& ObjectPool::pooledOf(engine::SceneObject& entity, const char* method) {
    auto* pooled = entity.getComponentInChildren<IPooledObject>(true);
    if (!pooled)
        throw std::logic_error(std::string("[ObjectPool::") + method + "] '" + entity.name() +
                               "' carries no IPooledObject component");
    return *pooled;
}

void ObjectPool::release(engine::SceneObject* entity) {
    if (!entity) throw std::logic_error("[ObjectPool::release] no entity given");
    // The types reported here must equal those passed to acquire; otherwise the entity is not
    // found in the group's in-use list and the call changes nothing.
    IPooledObject& pooled = pooledOf(*entity, "release");
    Group g = group(pooled.categoryType(), pooled.entityType(), "release");
    if (!removeFrom(g.inUse, entity)) return;
    entity->setActive(false);
    g.available.emplace_back(entity);
}

void ObjectPool::release(const std::vector<engine::SceneObject*>& entities) {
    if (entities.empty()) return;
    if (!entities.front()) throw std::logic_error("[ObjectPool::release] no entity given");
    // The first entity decides the group for the whole batch, so the entities should all belong to
    // one group.
    IPooledObject& pooled = pooledOf(*entities.front(), "release");
    Group g = group(pooled.categoryType(), pooled.entityType(), "release");
    for (engine::SceneObject* entity : entities) {
        if (!entity) throw std::logic_error("[ObjectPool::release] no entity given");
        removeFrom(g.inUse, entity);
        entity->setActive(false);
        // Unlike the single release, an entity that was not in use is still added; this check
        // keeps a repeated one from being listed twice.
        if (!contains(g.available, entity)) g.available.emplace_back(entity);
    }
}

void ObjectPool::onDisable() {
    _availableDict.clear();
    _inUseDict.clear();
    dropped_ = true;
}

// Uses find rather than indexing, so asking about an unknown group creates no entry and gives an
// empty result, as it does after the pool is disabled.
std::vector<engine::SceneObject*> ObjectPool::available(std::int32_t categoryType,
                                                        std::int32_t entityType) const {
    std::vector<engine::SceneObject*> out;
    auto c = _availableDict.find(categoryType);
    if (c == _availableDict.end()) return out;
    auto e = c->second.find(entityType);
    if (e == c->second.end()) return out;
    for (auto& r : e->second) out.push_back(r.get());
    return out;
}

std::vector<engine::SceneObject*> ObjectPool::inUse(std::int32_t categoryType,
                                                    std::int32_t entityType) const {
    std::vector<engine::SceneObject*> out;
    auto c = _inUseDict.find(categoryType);
    if (c == _inUseDict.end()) return out;
    auto e = c->second.find(entityType);
    if (e == c->second.end()) return out;
    for (auto& r : e->second) out.push_back(r.get());
    return out;
}

ENGINE_TYPE(ObjectPool, engine::Component)

}  // namespace Telvo
