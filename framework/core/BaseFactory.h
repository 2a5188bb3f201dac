#pragma once
// Base of a scene-scoped factory that makes objects from authored templates chosen by a key:
//
//   enum class Fruit { Apple, Pear };
//   class FruitFactory : public Telvo::BaseFactory<FruitFactory, Fruit> {
//   public:
//       engine::SceneObject* getEntity(Fruit f) override { return
//       &engine::instantiate(*getFromDictionary(f)); } void releaseEntity(engine::SceneObject* e) override {
//       engine::destroy(e); } std::int32_t getCategory() override { return 3; }
//   };
//
// The concrete factory registers its `prefabs` field. A key reads in messages through an
// ADL-found toString(key) when there is one, else as its number or text.

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/core/BaseSingleton.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Telvo {

// One authored entry: a key and the template made for it.
template <class TType>
struct FactoryOutcome {
    engine::Ref<engine::SceneObject> prefab;
    TType type{};
};

template <class K>
[[nodiscard]] std::string factoryKeyName(const K& key) {
    if constexpr (requires { toString(key); })
        return std::string(toString(key));
    else if constexpr (std::is_enum_v<K>)
        return std::to_string(static_cast<std::underlying_type_t<K>>(key));
    else if constexpr (std::is_arithmetic_v<K>)
        return std::to_string(key);
    else if constexpr (std::is_convertible_v<K, std::string>)
        return std::string(key);
    else
        return "?";
}

template <class TFactoryClass, class TType, class TPrefab = FactoryOutcome<TType>>
class BaseFactory : public BaseSingleton<TFactoryClass> {
public:
    // Creation step: registers the singleton, then maps every key to its template (a later entry
    // with the same key replaces an earlier one).
    void awake() override {
        BaseSingleton<TFactoryClass>::awake();
        if (this->isDestroyed()) return;  // a surplus copy has removed itself
        prefabDictionary.clear();
        for (const TPrefab& entry : prefabs) prefabDictionary[entry.type] = entry.prefab;
    }

    // The template for `type`. Throws std::runtime_error when the factory has none.
    [[nodiscard]] engine::SceneObject* getFromDictionary(const TType& type) const {
        auto it = prefabDictionary.find(type);
        if (it == prefabDictionary.end())
            throw std::runtime_error("Factory does not have prefab coupled with enum: " +
                                     factoryKeyName(type));
        return it->second.get();
    }

    virtual engine::SceneObject* getEntity(TType type) = 0;
    virtual void releaseEntity(engine::SceneObject* entity) = 0;
    virtual std::int32_t getCategory() = 0;

    // Authored entries.
    std::vector<TPrefab> prefabs;
    // Built in the creation step from `prefabs`.
    std::map<TType, engine::Ref<engine::SceneObject>> prefabDictionary;

protected:
    BaseFactory() = default;
};

}  // namespace Telvo
