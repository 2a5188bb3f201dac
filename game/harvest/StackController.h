#pragma once
// The hair stack on the vehicle's carriage (this component's object). Collectable pieces offered
// through Events::STACK_HAIR are accepted up to `capacity`: each jumps onto the carriage and is
// replaced there by a block made from `stackPrefab`, laid out in lines of `columnCapacity` columns
// that grow upward. A piece offered to a full stack starts the pulsing outline around the stack.
// Shops and building sites take blocks off the top and throw them to themselves.
//
// Slots: the block placed when k blocks lie on the carriage takes slot k, in line
// k / columnCapacity + 1 and column k % columnCapacity, at stackFirstPos's local position +
// (offsetx * column, offsety * (line - 1), 0). Taking a block off frees the highest slot.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Material;
class SceneObject;
class Transform;
}  // namespace engine
namespace Telvo {
template <class T>
class Event;
}

class StackController : public engine::Component {
public:
    // The blocks on the carriage, bottom-left first; the last one is the top.
    std::vector<engine::Ref<engine::SceneObject>> stackedHair;
    // Jump height of a block thrown to a shop or a building.
    float unstack_MovementHigh = 1.0f;
    // Position and rotation of the first slot (a child of the carriage).
    engine::Ref<engine::Transform> stackFirstPos;
    // The block that stands for one piece on the carriage.
    engine::Ref<engine::SceneObject> stackPrefab;
    std::int32_t columnCapacity = 6;
    // Column of the next slot in the current line, and the current line (from 1 at the bottom).
    std::int32_t columnCount = 0;
    std::int32_t line = 1;
    float offsety = 0.6f;
    float offsetx = 0.5f;
    // Most pieces accepted; raised by the carriage upgrade.
    std::int32_t capacity = 10;
    // Pieces accepted and not yet taken off (pieces still jumping onto the carriage count).
    std::int32_t currentCapacity = 0;
    // The full-stack warning may start.
    bool startOutline = true;
    // The outline around the stack: inactive unless warning; its first child's renderer pulses.
    engine::Ref<engine::Transform> outLine;
    // Its colour is the far end of the pulse.
    engine::Ref<engine::Material> outlineAlpha_0;
    // The running pulse.
    engine::Tween stackFullAlarm;
    // Easing of the jump onto the carriage.
    engine::Ease stackEase = engine::Ease::OutQuad;
    engine::Ref<engine::Transform> playerTransform;
    // The block last taken off.
    engine::Ref<engine::SceneObject> current;
    // parentIDs of accepted pieces from one-shot tufts, in the order they were accepted.
    std::vector<std::int32_t> idList;

    static constexpr float kPickJumpPower = 5.0f;
    static constexpr float kPickJumpSeconds = 0.5f;
    static constexpr float kThrowSeconds = 1.0f;
    static constexpr float kPulseSeconds = 0.5f;

    // The "STACK_HAIR" handler's work: accept `piece` or, when full, start the warning.
    void StackHair(engine::SceneObject& piece);
    // Take the top block off and throw it to a barber shop; releases the most recent one-shot
    // tuft identity. Callers check that stackedHair is not empty.
    void UnStackHair(engine::Transform& target);
    // The same toward a building under construction (no identity released, a 1 s turn).
    void UnStactToBuilding(engine::Transform& target);
    // Ends the full-stack warning once the stack is below capacity again.
    void CheckCapacity();

    // The local position of the slot in `column` of `lineNumber`.
    [[nodiscard]] engine::Vector3 slotPosition(int column, int lineNumber) const;

    void onEnable() override;
    void onDisable() override;
    // Reports the stack to the HUD's shop pointer (UIManager::PointSell) every frame.
    void update() override;

    static void reflect(engine::TypeBuilder<StackController>& t);

private:
    void onStackHair(engine::Object* sender, Telvo::Event<engine::SceneObject*>& e);
    void placeBlock(const engine::Ref<engine::SceneObject>& piece);
    void startWarning();
    engine::SceneObject* takeTop(engine::Transform& target, float turnSeconds);
};
