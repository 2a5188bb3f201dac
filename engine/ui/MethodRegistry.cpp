/*
 * Keeps the table from type and method name to callable, filled by ENGINE_METHOD during static
 * initialisation and searched by find.
 */
#include "engine/ui/MethodRegistry.h"

#include "engine/core/SceneObject.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

MethodRegistry& MethodRegistry::instance() {
    // Built on first use, so registrations from other source files work in whatever order their
    // statics are initialised.
    static MethodRegistry registry;
    return registry;
}

void MethodRegistry::add(std::type_index type, std::string method, Invoker invoker) {
    // Registering the same type and name again replaces the earlier invoker.
    methods_[type][std::move(method)] = std::move(invoker);
}

const MethodRegistry::Invoker* MethodRegistry::find(const Object& target, std::string_view method) const {
    // Starts at the object's own type, so a derived registration wins over a base one.
    for (const TypeInfo* info = TypeRegistry::instance().typeOf(target); info; info = info->base()) {
        auto t = methods_.find(info->type());
        if (t == methods_.end()) continue;
        auto m = t->second.find(method);
        if (m != t->second.end()) return &m->second;
    }
    return nullptr;
}

void MethodRegistry::badArgument(const char* expected, const Value& got) {
    throw std::runtime_error(
        fmt::format("the argument must be {0}, not {1}", expected, Value::kindName(got.kind())));
}

// Scene objects are often switched on and off straight from a button.
ENGINE_METHOD(SceneObject, setActive)

}  // namespace engine
