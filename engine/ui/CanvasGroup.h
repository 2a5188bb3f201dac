#pragma once
// Alpha and input switches for a whole UI subtree. Groups multiply down the hierarchy (alpha) and
// combine with "and" (interactable, blocksRaycasts) until a group that ignores its parents.
// Only enabled groups on active objects count.

#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

class CanvasGroup : public Component {
public:
    CanvasGroup();
    ~CanvasGroup() override;

    // 0..1; tweens fade whole panels through it.
    float alpha = 1.0f;
    // Selectables below respond to input.
    bool interactable = true;
    // Graphics below can be hit by pointers (false lets pointers through to what lies beneath).
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values for an object and its ancestors.
    [[nodiscard]] static float alphaOf(const SceneObject& obj);
    [[nodiscard]] static bool interactableAt(const SceneObject& obj);
    [[nodiscard]] static bool blocksRaycastsAt(const SceneObject& obj);

    static void reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
