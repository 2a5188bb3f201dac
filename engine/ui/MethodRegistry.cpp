/*
 * Keeps a table of invokers per type, filled by static registrations such as the one at the end,
 * and searches it by an object's runtime type and a method name.
 */
#include "engine/ui/MethodRegistry.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeNames.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

MethodRegistry& MethodRegistry::instance() {
    // Built on first call, so registrations run by static initialisers find it ready whatever
    // order the source files initialise in.
    static MethodRegistry registry;
    return registry;
}

void MethodRegistry::add(std::type_index type, std::string method, Invoker invoker) {
    auto& methods = methods_[type];
    // Checked first because emplace would silently keep the old invoker.
    if (methods.find(method) != methods.end())
        throw std::logic_error(fmt::format(
            "[MethodRegistry::add] {0}.{1} is registered already: register each method once, next to its "
            "type's registration",
            TypeNames::of(type), method));
    methods.emplace(std::move(method), std::move(invoker));
}

const MethodRegistry::Invoker* MethodRegistry::find(const Object& target, std::string_view method) const {
    // Runs from the target's own type towards its bases, so a derived registration hides a base
    // one of the same name.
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
