#pragma once
// Cloning of scene objects and templates. The clone copies the object, its children, every
// component and every registered field; references inside the cloned tree point at the clones,
// references outside it stay as they are.

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// A clone of `original` under `parent` (nullptr: the root of the active scene). It keeps the
// original's local placement under the new parent unless `worldPositionStays`.
SceneObject& instantiate(const SceneObject& original, Transform* parent = nullptr,
                         bool worldPositionStays = false);
// A clone placed at a world position and rotation, optionally under `parent`.
SceneObject& instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
// A clone of the object that carries `component`; returns the clone's matching component.
template <class T>
T& instantiate(const T& component, Transform* parent = nullptr) {
    SceneObject& clone = instantiate(component.sceneObject(), parent);
    // The matching component is the one at the same position on the clone.
    const auto& src = component.sceneObject().components();
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == &component) return static_cast<T&>(*clone.components()[i]);
    return *clone.getComponent<T>();
}

}  // namespace engine
