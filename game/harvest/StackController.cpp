/*
 * Accepts hair pieces, shows them as blocks on the carriage and throws blocks off again. A piece
 * passes from the event handler to StackHair(), jumps for half a second, and is swapped for a
 * block in placeBlock(). currentCapacity goes up at acceptance, while stackedHair grows at
 * landing, so the two differ while pieces are in the air. columnCount and line describe the next
 * slot and must stay in step with stackedHair; placeBlock() and takeTop() are where they change.
 * Removal runs through takeTop() for shops and buildings alike.
 */
#include "game/harvest/StackController.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/Tags.h"
#include "game/harvest/GroundTouchCheck.h"
#include "game/harvest/HairDataManager.h"
#include "framework/core/SingletonState.h"
#include "game/ui/UIManager.h"

#include <algorithm>

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// Paired with onDisable(): while the component is disabled, offered pieces stay where they are.
void StackController::onEnable() {
    Telvo::TelvoExtensions::addListener(*this, Events::STACK_HAIR, &StackController::onStackHair);
}

void StackController::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::STACK_HAIR, &StackController::onStackHair);
}

void StackController::onStackHair(engine::Object* /*sender*/, Telvo::Event<SceneObject*>& e) {
    if (e.data()) StackHair(*e.data());
}

Vector3 StackController::slotPosition(int column, int lineNumber) const {
    const Vector3 first = stackFirstPos ? stackFirstPos->localPosition() : Vector3(0);
    return first +
           Vector3(offsetx * static_cast<float>(column), offsety * static_cast<float>(lineNumber - 1), 0);
}

void StackController::StackHair(SceneObject& piece) {
    // A piece is offered on every physics step, possibly from several pick-up colliders; once
    // it is on its way to the carriage it is taken.
    if (piece.transform().parent() == &transform()) return;
    // Pieces still in the air count here, so with capacity 10 and 9 accepted, one more is taken
    // and the next is refused even before the tenth lands.
    if (currentCapacity >= capacity) {
        if (startOutline) startWarning();
        return;
    }
    if (auto* collider = piece.getComponent<engine::Collider>()) collider->setEnabled(false);
    // The jump, not gravity, carries the piece from here on.
    if (auto* body = piece.getComponent<engine::Rigidbody>()) body->setIsKinematic(true);
    ++currentCapacity;
    // Regrowing tufts' pieces have parentID 0 and add nothing, so idList can be shorter than the
    // stack.
    if (auto* touch = piece.getComponent<GroundTouchCheck>(); touch && touch->parentID != 0)
        idList.push_back(touch->parentID);
    Transform& carriage = transform();
    // Parenting comes before the jump for two reasons: the local jump then moves along with the
    // carriage, and the parent test at the top recognises the piece as taken.
    piece.transform().setParent(&carriage, true);
    if (stackFirstPos) piece.transform().setRotation(stackFirstPos->rotation());
    Ref<SceneObject> p(&piece);
    // The slot is only where the jump ends. placeBlock() works out the block's real slot at
    // landing, so pieces in the air together do not reserve places.
    engine::Tweens::doLocalJump(piece.transform(), slotPosition(columnCount, line), kPickJumpPower, 1,
                                kPickJumpSeconds)
        .setEase(stackEase)
        .setLink(*this)
        .onComplete([this, p] { placeBlock(p); });
}

void StackController::placeBlock(const Ref<SceneObject>& piece) {
    SceneObject* p = piece.get();
    if (!p) return;
    // Hidden now but destroyed 2 s later, so its renderer can still be read below for the
    // material.
    p->setActive(false);
    engine::destroy(*p, 2.0f);
    if (!stackPrefab) {
        engine::Log::error(
            "[StackController::StackHair] stackPrefab is not set: the piece is counted but shows no block");
        return;
    }
    Transform& carriage = transform();
    const Vector3 at = stackFirstPos ? stackFirstPos->position() : carriage.position();
    const auto rot = stackFirstPos ? stackFirstPos->rotation() : carriage.rotation();
    SceneObject& block = engine::instantiate(*stackPrefab, at, rot, &carriage);
    block.setActive(true);
    // The block shows the colour of the hair it came from.
    auto* from = p->getComponentInChildren<engine::Renderer>(true);
    auto* to = block.getComponentInChildren<engine::Renderer>(true);
    if (from && to && from->sharedMaterial()) to->setSharedMaterial(from->sharedMaterial());
    if (static_cast<std::int32_t>(stackedHair.size()) >= columnCapacity * line) {
        ++line;
        columnCount = 0;
    }
    block.transform().setLocalPosition(slotPosition(columnCount, line));
    if (Transform* outline = outLine.get()) {
        const Vector3 s = outline->localScale();
        outline->setLocalScale({s.x, offsety * static_cast<float>(line + 1), s.z});
    }
    ++columnCount;
    stackedHair.emplace_back(&block);
    block.setTag(Tags::STACKED_HAIR);
}

void StackController::startWarning() {
    Transform* outline = outLine.get();
    if (!outline) return;
    outline->sceneObject().setActive(true);
    Transform* first = outline->childCount() > 0 ? outline->getChild(0) : nullptr;
    auto* renderer = first ? first->getComponent<engine::Renderer>() : nullptr;
    if (!renderer) return;
    engine::Material& m = renderer->material();
    // Without outlineAlpha_0 the pulse fades the outline's own colour to alpha 0.
    const engine::Color end =
        outlineAlpha_0 ? outlineAlpha_0->color() : engine::Color(m.color().r, m.color().g, m.color().b, 0);
    // Endless back-and-forth pulse: half a second toward the end colour and half a second back.
    stackFullAlarm =
        engine::Tweens::to<engine::Color>([&m] { return m.color(); },
                                          [&m](engine::Color c) { m.setColor(c); }, end, kPulseSeconds, &m)
            .setLoops(-1, engine::LoopType::Yoyo)
            .setEase(engine::Ease::Linear);
    // Keeps the offers that follow on later physics steps from starting a second pulse. The early
    // returns above leave the flag set, so a later offer tries again.
    startOutline = false;
}

void StackController::CheckCapacity() {
    // Nothing to end while the stack is still full or when the pulse handle is empty (id 0).
    if (currentCapacity >= capacity || stackFullAlarm.id() == 0) return;
    startOutline = true;
    if (Transform* outline = outLine.get()) outline->sceneObject().setActive(false);
    // Rewinding before the kill restores the outline's starting colour; otherwise the next pulse
    // would start from whatever half-faded colour was left.
    stackFullAlarm.rewind(true);
    stackFullAlarm.kill(false);
}

SceneObject* StackController::takeTop(Transform& target, float turnSeconds) {
    // Lowered before CheckCapacity(), which has to see the new count to end the warning.
    --currentCapacity;
    CheckCapacity();
    if (stackedHair.empty()) return nullptr;
    SceneObject* top = stackedHair.back().get();
    stackedHair.pop_back();
    current.reset(top);
    const auto n = static_cast<std::int32_t>(stackedHair.size());
    // The line never drops below the first, so a piece accepted by an empty stack jumps to slot 0.
    if (n <= columnCapacity * (line - 1)) line = std::max(1, line - 1);
    columnCount = n % columnCapacity;
    // The slot bookkeeping is already done, so a block that no longer exists still frees its
    // place.
    if (!top) return nullptr;
    // Detached first, so the thrown block no longer moves with the carriage.
    top->transform().setParent(nullptr, true);
    if (auto* collider = top->getComponent<engine::Collider>()) collider->setEnabled(true);
    top->setTag(Tags::DROPED_HAIR);
    // The target's position is read once here; a target that moves during the jump is not
    // followed.
    engine::Tweens::doJump(top->transform(), target.position(), unstack_MovementHigh, 1, kThrowSeconds);
    engine::Tweens::doRotate(top->transform(), target.localEulerAngles(), turnSeconds);
    return top;
}

void StackController::UnStackHair(Transform& target) {
    if (!idList.empty()) {
        // The id is simply the newest one, not necessarily that of the block thrown. With idList
        // holding 11 and a regrowing tuft's block on top, the first sale already releases 11.
        const std::int32_t id = idList.back();
        idList.pop_back();
        if (HairDataManager* data = HairDataManager::instance()) data->RemoveHair(id);
    }
    takeTop(target, 0.5f);
}

void StackController::UnStactToBuilding(Transform& target) { takeTop(target, 1.0f); }

void StackController::update() {
    // The HUD registers itself when it wakes. UIManager::instance() would search the whole scene
    // on every frame in a scene without one (thousands of tufts make that milliseconds).
    auto* ui = dynamic_cast<UIManager*>(Telvo::SingletonState<Telvo::UI::BaseUIManager<UIMenuType>>::registered());
    Transform* player = playerTransform.get();
    if (!ui || !player) return;
    // The count includes pieces still jumping, so the HUD is told of a load at acceptance, before
    // the first block appears.
    if (currentCapacity == 0)
        ui->PointSell(*player, false);
    else if (currentCapacity > 0)
        ui->PointSell(*player, true);
}

// Registers the public data fields except stackFullAlarm, the handle of the running pulse.
void StackController::reflect(engine::TypeBuilder<StackController>& t) {
    t.field("stackedHair", &StackController::stackedHair)
        .field("unstack_MovementHigh", &StackController::unstack_MovementHigh)
        .field("stackFirstPos", &StackController::stackFirstPos)
        .field("stackPrefab", &StackController::stackPrefab)
        .field("columnCapacity", &StackController::columnCapacity)
        .field("columnCount", &StackController::columnCount)
        .field("line", &StackController::line)
        .field("offsety", &StackController::offsety)
        .field("offsetx", &StackController::offsetx)
        .field("capacity", &StackController::capacity)
        .field("currentCapacity", &StackController::currentCapacity)
        .field("startOutline", &StackController::startOutline)
        .field("outLine", &StackController::outLine)
        .field("outlineAlpha_0", &StackController::outlineAlpha_0)
        .field("stackEase", &StackController::stackEase)
        .field("playerTransform", &StackController::playerTransform)
        .field("current", &StackController::current)
        .field("idList", &StackController::idList);
}

ENGINE_TYPE(StackController, engine::Component)
