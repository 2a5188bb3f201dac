/*
 * Turns the engine's trigger callbacks into named events and describes the volume for the editor's
 * drawing. Enter and exit share one sending path, which differs only in the event name. The
 * collider found at start serves as a check and for drawing; sending does not read it.
 */
#include "framework/core/TriggerArea.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/Event.h"
#include "framework/core/TelvoExtensions.h"

#include <stdexcept>

namespace Telvo {

void TriggerArea::start() {
    // An authored collider wins; the lookup only fills an empty reference.
    if (!_triggerCollider) _triggerCollider.reset(getComponent<engine::Collider>());
    if (!_triggerCollider) throw std::logic_error("[TriggerArea::Start] TriggerArea MUST have a collider!");
}

void TriggerArea::onTriggerEnter(engine::Collider& other) { send(_triggerEnterEventName, other); }

void TriggerArea::onTriggerExit(engine::Collider& other) { send(_triggerExitEventName, other); }

// In both modes this component's scene object is the sender and the other collider is the payload.
void TriggerArea::send(const std::string& eventName, engine::Collider& other) {
    Event<engine::Collider*> e(eventName, &other);
    if (_useGlobalDispatch)
        TelvoExtensions::dispatchEvent(*this, e, false);
    else
        TelvoExtensions::propagateEvent(*this, e);
}

std::vector<TriggerAreaGizmo> TriggerArea::editorGizmos() const {
    std::vector<TriggerAreaGizmo> out;
    if (!engine::Application::isEditor()) return out;
    // Before start the reference may be empty, so the object's own collider is used for this call
    // without being stored.
    const engine::Collider* c = _triggerCollider ? _triggerCollider.get() : getComponent<engine::Collider>();
    if (!c) return out;
    const engine::Bounds b = c->bounds();
    if (!_useWireframe) {
        out.push_back({TriggerAreaGizmo::Kind::SolidBox, b.center, b.size(), 0, _color});
        return out;
    }
    // The centre stays put, so a side of 10 is drawn 11 long and overhangs by 0.5 at each end.
    out.push_back({TriggerAreaGizmo::Kind::WireBox, b.center, b.size() * 1.1f, 0, _color});
    out.push_back(
        {TriggerAreaGizmo::Kind::Sphere, transform().position(), engine::Vector3(0), 0.25f, _color});
    return out;
}

void TriggerArea::reflect(engine::TypeBuilder<TriggerArea>& t) {
    t.field("_triggerCollider", &TriggerArea::_triggerCollider)
        .field("_useWireframe", &TriggerArea::_useWireframe)
        .field("_color", &TriggerArea::_color)
        .field("_triggerEnterEventName", &TriggerArea::_triggerEnterEventName)
        .field("_triggerExitEventName", &TriggerArea::_triggerExitEventName)
        .field("_useGlobalDispatch", &TriggerArea::_useGlobalDispatch);
}

ENGINE_TYPE(TriggerArea, engine::Component)

}  // namespace Telvo
