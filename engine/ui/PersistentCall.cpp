/*
 * Resolves an authored target and method name at each call and runs the method found. invoke asks
 * the MethodRegistry about the target first, then about its components if it is a scene object,
 * and logs failures instead of passing them on when they are std::runtime_error.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/MethodRegistry.h"

namespace engine {

namespace {
// Components carry no name of their own: name them by their object.
std::string nameOf(const Object& o) {
    if (auto* c = dynamic_cast<const Component*>(&o)) return c->sceneObject().name();
    return o.name();
}
}  // namespace

void PersistentCall::invoke(const Value& eventArgument) const {
    Object* t = target.get();
    if (!t) return;
    const MethodRegistry& reg = MethodRegistry::instance();
    Object* receiver = t;
    const MethodRegistry::Invoker* fn = reg.find(*t, method);
    if (!fn) {
        if (auto* obj = dynamic_cast<SceneObject*>(t)) {
            for (const auto& c : obj->components()) {
                if (c->isDestroyed()) continue;
                if ((fn = reg.find(*c, method))) {
                    // The invoker casts its receiver to the registered type, so it must get the
                    // component that matched, not the scene object.
                    receiver = c.get();
                    break;
                }
            }
        }
    }
    if (!fn) {
        Log::errorFormat("[PersistentCall::invoke] '{0}' has no method '{1}' that content can call",
                         nameOf(*t), method);
        return;
    }
    try {
        (*fn)(*receiver, argument.isNull() ? eventArgument : argument);
    } catch (const std::runtime_error& e) {
        Log::errorFormat("[PersistentCall::invoke] {0}.{1}: {2}", nameOf(*t), method, e.what());
    }
}

void PersistentCall::reflect(TypeBuilder<PersistentCall>& t) {
    t.field("target", &PersistentCall::target)
        .field("method", &PersistentCall::method)
        .field("argument", &PersistentCall::argument);
}

ENGINE_STRUCT(PersistentCall)

}  // namespace engine
