#pragma once
// What every UI event carries: the selected object at the time of the event and whether a
// handler has used the event up.

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class PointerEventData;

class BaseEventData {
public:
    virtual ~BaseEventData() = default;

    // The event system's selected object when the event was sent (empty when none).
    Ref<SceneObject> selectedObject;

    [[nodiscard]] bool used() const noexcept { return used_; }
    void use() noexcept { used_ = true; }
    void reset() noexcept { used_ = false; }

    // This event's pointer data, or nullptr for events that come from no pointer (selection).
    [[nodiscard]] virtual PointerEventData* asPointer() noexcept { return nullptr; }

private:
    bool used_ = false;
};

}  // namespace engine
