#pragma once
// Turns what enters and leaves a trigger volume into dispatcher events. Put it on an object whose
// collider is a trigger; each collider that enters sends an Event<engine::Collider*> named
// `triggerEnterEventName` with the entering collider as payload, each that leaves the same with
// `triggerExitEventName`. By default the event travels upward from this object (its own
// listeners, then its parents'); with `useGlobalDispatch` it is broadcast to every listener.
//
//   // on the area's object or a parent of it:
//   void Shop::onEnable() { TelvoExtensions::addListener(*this, "ShopArea.Enter", &Shop::onCustomer); }
//   void Shop::onCustomer(engine::Object* area, Event<engine::Collider*>& e) { ... e.data() ... }
//
// The collider is the authored one or, when none is authored, the object's own, looked up when
// the component starts; an object without one is an authoring fault reported from start.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/physics/Collider.h"

#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

// One shape of the editor's drawing of a trigger area (world space).
struct TriggerAreaGizmo {
    enum class Kind { SolidBox, WireBox, Sphere };
    Kind kind = Kind::SolidBox;
    engine::Vector3 center{0};
    engine::Vector3 size{0};  // boxes
    float radius = 0;         // sphere
    engine::Color color;
};

class TriggerArea : public engine::Component {
public:
    static constexpr const char* kDefaultEnterEventName = "TriggerArea.DefaultEnterEvent";
    static constexpr const char* kDefaultExitEventName = "TriggerArea.DefaultExitEvent";

    // The trigger volume; empty until the component starts when none is authored.
    [[nodiscard]] engine::Collider* triggerCollider() const noexcept { return _triggerCollider.get(); }
    void setTriggerCollider(engine::Collider* collider) { _triggerCollider.reset(collider); }

    [[nodiscard]] const std::string& triggerEnterEventName() const noexcept { return _triggerEnterEventName; }
    void setTriggerEnterEventName(std::string name) { _triggerEnterEventName = std::move(name); }
    [[nodiscard]] const std::string& triggerExitEventName() const noexcept { return _triggerExitEventName; }
    void setTriggerExitEventName(std::string name) { _triggerExitEventName = std::move(name); }

    // True: broadcast; false: upward propagation from this object.
    [[nodiscard]] bool useGlobalDispatch() const noexcept { return _useGlobalDispatch; }
    void setUseGlobalDispatch(bool global) noexcept { _useGlobalDispatch = global; }

    // Editor drawing only.
    [[nodiscard]] bool useWireframe() const noexcept { return _useWireframe; }
    void setUseWireframe(bool wireframe) noexcept { _useWireframe = wireframe; }
    [[nodiscard]] const engine::Color& color() const noexcept { return _color; }
    void setColor(const engine::Color& color) noexcept { _color = color; }

    // What the editor draws for the volume: a solid box of the collider's bounds, or with
    // `useWireframe` an outline 1.1 times their size and a sphere of radius 0.25 at the object's
    // position, all in `color`. Empty outside the editor and without a collider.
    [[nodiscard]] std::vector<TriggerAreaGizmo> editorGizmos() const;

    // Takes the object's own collider when none is authored; throws std::logic_error when there
    // is none.
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<TriggerArea>& t);

private:
    void send(const std::string& eventName, engine::Collider& other);

    engine::Ref<engine::Collider> _triggerCollider;
    bool _useWireframe = false;
    engine::Color _color = engine::Color::red();
    std::string _triggerEnterEventName = kDefaultEnterEventName;
    std::string _triggerExitEventName = kDefaultExitEventName;
    bool _useGlobalDispatch = false;
};

}  // namespace Telvo
