#pragma once
// One-line conveniences on components. The listener functions use the component's scene object
// as the listener key and as the sender, and do nothing, silently, while there is no dispatcher
// (none in the loaded scenes, or the application is quitting).
//
//   void CoinUpdate::onEnable() { TelvoExtensions::addListener(*this, Events::UPDATE_COIN,
//   &CoinUpdate::onCoin); } void CoinUpdate::onDisable() { TelvoExtensions::removeListener(*this,
//   Events::UPDATE_COIN, &CoinUpdate::onCoin); }

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/Event.h"
#include "framework/core/EventHandler.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {
class Graphic;
class RectTransform;
class Sprite;
}  // namespace engine

namespace Telvo {

class TelvoExtensions {
public:
    template <class TEventData>
    static void addListener(engine::Component& child, std::string_view eventName,
                            const EventHandler<TEventData>& handler) {
        if (Dispatcher* d = Dispatcher::instance()) d->add(eventName, child.sceneObject(), handler);
    }
    // The handler `method` bound to `child` itself.
    template <class Obj, class C, class TEventData>
    requires std::is_base_of_v<C, Obj> && std::is_base_of_v<engine::Component, Obj>
    static void addListener(Obj& child, std::string_view eventName,
                            void (C::*method)(engine::Object*, Event<TEventData>&)) {
        addListener(child, eventName, EventHandler<TEventData>(&child, method));
    }

    // The same with the method fixed at compile time (a cheaper call):
    //   TelvoExtensions::addListener<&CoinUpdate::onCoin>(*this, Events::UPDATE_COIN);
    template <auto Method, class Obj>
    requires std::is_base_of_v<engine::Component, Obj>
    static void addListener(Obj& child, std::string_view eventName) {
        addListener(child, eventName, handlerOf<Method>(child));
    }

    template <class TEventData>
    static void removeListener(engine::Component& child, std::string_view eventName,
                               const EventHandler<TEventData>& handler) {
        if (Dispatcher* d = Dispatcher::instance()) d->remove(eventName, child.sceneObject(), handler);
    }
    template <class Obj, class C, class TEventData>
    requires std::is_base_of_v<C, Obj> && std::is_base_of_v<engine::Component, Obj>
    static void removeListener(Obj& child, std::string_view eventName,
                               void (C::*method)(engine::Object*, Event<TEventData>&)) {
        removeListener(child, eventName, EventHandler<TEventData>(&child, method));
    }

    template <auto Method, class Obj>
    requires std::is_base_of_v<engine::Component, Obj>
    static void removeListener(Obj& child, std::string_view eventName) {
        removeListener(child, eventName, handlerOf<Method>(child));
    }

    template <class TEventData>
    static void dispatchEvent(engine::Component& child, Event<TEventData>& e, bool localPropagation = false) {
        if (Dispatcher* d = Dispatcher::instance()) d->dispatch(&child.sceneObject(), e, localPropagation);
    }
    template <class TEventData>
    static void propagateEvent(engine::Component& child, Event<TEventData>& e) {
        if (Dispatcher* d = Dispatcher::instance()) d->propagate(&child.sceneObject(), e);
    }

    // The T component of the child's scene object, added first when there is none.
    template <class T>
    static T& GetOrAddComponent(engine::Component& child) {
        if (T* found = child.getComponent<T>()) return *found;
        return child.sceneObject().addComponent<T>();
    }

    // A random float between the vector's two components (both included).
    [[nodiscard]] static float random(const engine::Vector2& v);

    // Sets one coordinate of the world position and returns that coordinate's previous value.
    static float setX(engine::Transform& transform, float x);
    static float setY(engine::Transform& transform, float y);
    static float setZ(engine::Transform& transform, float z);

    // The UI conveniences below are defined by the framework's UI library (framework_ui): link it
    // to use them.
    // Sets only the alpha of an image's or a text's colour.
    static void setAlpha(engine::Graphic& graphic, float alpha);
    // A uniform local scale.
    static void setScale(engine::RectTransform& rectTransform, float scale);
    // The whole `width` x `height` texture at `texturePath` as a sprite with its pivot at the
    // lower-left corner and 100 pixels per unit.
    [[nodiscard]] static std::shared_ptr<engine::Sprite> convertToSprite(const std::string& texturePath,
                                                                         int width, int height);

private:
    template <class M>
    struct PayloadOf;
    template <class C, class TEventData>
    struct PayloadOf<void (C::*)(engine::Object*, Event<TEventData>&)> {
        using type = TEventData;
    };
    template <auto Method, class Obj>
    static auto handlerOf(Obj& child) {
        using TEventData = typename PayloadOf<decltype(Method)>::type;
        return EventHandler<TEventData>::template bind<Method>(&child);
    }
};

}  // namespace Telvo
