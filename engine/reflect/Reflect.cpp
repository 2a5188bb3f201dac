/*
 * Gives saved data its way into and out of engine objects by field name. Registration fills one
 * table of types, found by name or by C++ type, and reading and writing look the object's type up
 * there. Writing calls each field's get to build an object value; reading walks the members of a
 * value and hands each one to the set of the field it names. References to other objects go
 * through the context passed along, which falls back on the process-wide asset links for paths.
 */
#include "engine/core/SceneObject.h"
#include "engine/core/TypeNames.h"
#include "engine/reflect/AssetLinks.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace engine {

// --- asset links ---

namespace {
// Built on the first call, so it is ready even for code that runs during static initialization.
AssetLinks& links() {
    static AssetLinks l;
    return l;
}
}  // namespace

// Hands back the links that were in place, so a caller can put them back later.
AssetLinks setAssetLinks(AssetLinks l) {
    AssetLinks old = links();
    links() = std::move(l);
    return old;
}
const AssetLinks& assetLinks() { return links(); }

// With no resolver installed the result is nullptr, which readReference reports as a missing
// asset.
Object* ReadContext::resolveAsset(const std::string& path) {
    return links().resolve ? links().resolve(path) : nullptr;
}
Object* ReadContext::resolveInstanceId(InstanceId id) { return id > 0 ? Object::findById(id) : nullptr; }
std::string WriteContext::assetPathOf(const Object* obj) {
    return links().pathOf ? links().pathOf(obj) : std::string();
}

// --- registry ---

struct TypeRegistry::Impl {
    // Owns the entries. Each sits behind its own pointer, so byType and callers can keep its
    // address while the map grows; std::less<> allows lookup by string_view without building a
    // string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

TypeRegistry::TypeRegistry() : impl_(new Impl) {}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

// Registering a type again returns its existing entry and ignores the new name and base. A second
// type under a taken name throws; from ENGINE_TYPE that happens during static initialization,
// where an uncaught exception ends the program.
TypeInfo& TypeRegistry::insert(std::string name, std::type_index type, std::optional<std::type_index> base) {
    auto existing = impl_->byType.find(type);
    if (existing != impl_->byType.end()) return *existing->second;
    if (impl_->byName.count(name))
        throw std::logic_error(fmt::format("[TypeRegistry::add] two types are registered as '{0}'", name));
    auto info = std::make_unique<TypeInfo>(name, type, base);
    TypeInfo* raw = info.get();
    impl_->byName.emplace(name, std::move(info));
    impl_->byType.emplace(type, raw);
    TypeNames::set(type, name);
    return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = impl_->byType.find(type);
    return it == impl_->byType.end() ? nullptr : it->second;
}

// typeid gives the object's exact dynamic class. A class that is not registered itself yields
// nullptr, even when its base is registered.
const TypeInfo* TypeRegistry::typeOf(const Object& obj) const { return find(std::type_index(typeid(obj))); }

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [k, v] : impl_->byName) out.push_back(v.get());
    return out;
}

TypeInfo::TypeInfo(std::string name, std::type_index type, std::optional<std::type_index> base)
    : name_(std::move(name)), type_(type), baseType_(base) {}

// Looked up on every call rather than stored, so a derived class may register before its base,
// whatever order the source files initialize in. An unregistered base reads as no base and ends
// the chain there.
const TypeInfo* TypeInfo::base() const {
    return baseType_ ? TypeRegistry::instance().find(*baseType_) : nullptr;
}

// The pointers lead into the own_ vectors, so a later addField on the type or a base can
// invalidate them.
std::vector<const FieldInfo*> TypeInfo::fields() const {
    std::vector<const FieldInfo*> out;
    if (const TypeInfo* b = base()) out = b->fields();
    for (auto& f : own_) out.push_back(&f);
    return out;
}

// Own fields are searched first, so a field hides a base field of the same name, though fields()
// lists both.
const FieldInfo* TypeInfo::findField(std::string_view name) const {
    for (auto& f : own_)
        if (f.name == name) return &f;
    const TypeInfo* b = base();
    return b ? b->findField(name) : nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Object> TypeInfo::create() const {
    if (!factory_)
        throw std::logic_error(fmt::format(
            "[TypeInfo::create] type '{0}' cannot be created (abstract or not an object)", name_));
    return factory_();
}

// --- codec helpers ---

namespace detail {

// Never returns; callers go on to use the value as the expected kind without another check.
void fieldTypeError(const char* expected, const Value& got) {
    throw FieldError(fmt::format("expected {0}, found {1}", expected, Value::kindName(got.kind())));
}
void fieldError(const std::string& text) { throw FieldError(text); }

// Tries the most local name first: file-local id, then asset path, then instance id. Null and
// destroyed objects are written as null.
Value writeReference(const Object* obj, WriteContext& ctx) {
    if (!obj || obj->isDestroyed()) return Value();
    if (auto id = ctx.localIdOf(obj)) {
        Value v = Value::object();
        v.set("$ref", Value(static_cast<long long>(*id)));
        return v;
    }
    std::string path = ctx.assetPathOf(obj);
    if (path.empty()) {
        // A scene object's component: the asset path of its root template, if any.
        if (auto* c = dynamic_cast<const Component*>(obj)) path = ctx.assetPathOf(&c->sceneObject());
    }
    Value v = Value::object();
    if (!path.empty())
        v.set("$asset", Value(path));
    else
        v.set("instanceID", Value(static_cast<long long>(obj->instanceId())));
    return v;
}

// Accepts the forms writeReference produces; if several keys are present, the first one tested
// here wins. An unresolved "$ref" or "$asset" throws, while an unresolved "instanceID" quietly
// gives nullptr.
Object* readReference(const Value& v, ReadContext& ctx) {
    if (v.isNull()) return nullptr;
    if (!v.isObject()) fieldTypeError("a reference ({\"$ref\": id}, {\"$asset\": path} or null)", v);
    if (const Value* id = v.find("$ref")) {
        if (!id->isNumber()) fieldTypeError("an integer id in \"$ref\"", *id);
        Object* o = ctx.resolveLocal(id->asInt());
        if (!o) fieldError(fmt::format("reference to a missing object (id {0})", id->asInt()));
        return o;
    }
    if (const Value* p = v.find("$asset")) {
        if (!p->isString()) fieldTypeError("a path in \"$asset\"", *p);
        Object* o = ctx.resolveAsset(p->asString());
        if (!o) fieldError(fmt::format("reference to a missing asset '{0}'", p->asString()));
        return o;
    }
    if (const Value* id = v.find("instanceID")) {
        if (!id->isNumber()) fieldTypeError("an integer in \"instanceID\"", *id);
        const std::int64_t n = id->asInt();
        // Tested before the cast: cut down to 32 bits, 4294967297 would become 1 and could name an
        // unrelated object.
        if (n < INT32_MIN || n > INT32_MAX) return nullptr;  // names no object of any run
        return ctx.resolveInstanceId(static_cast<InstanceId>(n));
    }
    fieldError("a reference needs \"$ref\", \"$asset\" or \"instanceID\"");
}

// False for a null o, since dynamic_cast of null gives null.
bool isOtherComponent(const Object* o, const Object* t) {
    return o != t && dynamic_cast<const Component*>(o) != nullptr;
}

void fieldWarning(ReadContext& ctx, const std::string& text) { ctx.warning(ctx.currentField, text); }

const TypeInfo* structInfo(std::type_index type) { return TypeRegistry::instance().find(type); }

namespace {
std::map<std::type_index, std::vector<std::int64_t>>& enumTable() {
    static std::map<std::type_index, std::vector<std::int64_t>> t;
    return t;
}
}  // namespace

const std::vector<std::int64_t>* enumValues(std::type_index type) {
    auto& t = enumTable();
    auto it = t.find(type);
    return it == t.end() ? nullptr : &it->second;
}

// The result only gives ENGINE_ENUM a static bool to initialize, which makes the call run at load
// time. Listing a type again replaces its values.
bool registerEnum(std::type_index type, std::string name, std::vector<std::int64_t> values) {
    enumTable()[type] = std::move(values);
    TypeNames::set(type, std::move(name));
    return true;
}

float toFloat(const Value& v) {
    if (!v.isNumber()) fieldTypeError("a number", v);
    const double d = v.asDouble();
    // Up to half a unit past the largest float still rounds to it ("3.4028235e+38", the shortest
    // text of that float, reads back slightly above it).
    constexpr double kFloatLimit = 0x1.ffffffp+127;
    // The limit itself is refused because it lies midway between the largest float and 2^128, and
    // the tie rounds up to infinity. So 3.4028235e+38 passes and 3.5e+38 throws. NaN needs the
    // isfinite test, as it compares false with everything.
    if (!std::isfinite(d) || std::fabs(d) >= kFloatLimit)
        fieldError(fmt::format("{0} is out of range for a single-precision number", d));
    return static_cast<float>(d);
}

// obj is passed on unadjusted, and each get casts it to the class that listed the field. This
// relies on base classes sharing the address of the whole object.
Value writeStruct(const TypeInfo& info, const void* obj, WriteContext& ctx) {
    Value out = Value::object();
    for (const FieldInfo* f : info.fields()) out.set(f->name, f->get(obj, ctx));
    return out;
}

// Driven by the members of v, so fields it does not mention are left alone. Members are applied in
// order, and a throw leaves the earlier ones already changed.
void readStruct(const TypeInfo& info, void* obj, const Value& v, ReadContext& ctx) {
    if (!v.isObject()) fieldTypeError("an object", v);
    for (const auto& [key, member] : v.members()) {
        const FieldInfo* f = info.findField(key);
        if (!f) {
            ctx.warning(key, fmt::format("{0} has no field '{1}'; the value is ignored", info.name(), key));
            continue;
        }
        // Kept so that a nested record read through the same context gives the outer field name
        // back. currentField is only a view of key, so it must not stay set once v may be gone.
        const std::string_view outer = ctx.currentField;
        ctx.currentField = key;
        try {
            f->set(obj, member, ctx);
        } catch (const std::exception& e) {
            ctx.currentField = outer;
            // Each level adds its own prefix, so an error in b inside a reads "field 'a': field
            // 'b': ...". Other standard exceptions become FieldError here too.
            throw FieldError(fmt::format("field '{0}': {1}", key, e.what()));
        }
        ctx.currentField = outer;
    }
}

}  // namespace detail

// --- whole objects ---

namespace {
const TypeInfo& requireType(const Object& obj) {
    const TypeInfo* info = TypeRegistry::instance().typeOf(obj);
    if (!info) throw FieldError(fmt::format("type '{0}' is not registered", obj.typeName()));
    return *info;
}
}  // namespace

Value writeFields(const Object& obj, WriteContext& ctx) {
    return detail::writeStruct(requireType(obj), &obj, ctx);
}
Value writeFields(const Object& obj) {
    // The plain context knows no file-local ids, so references come out as "$asset" or
    // "instanceID".
    WriteContext ctx;
    return writeFields(obj, ctx);
}

void readFields(Object& obj, const Value& v, ReadContext& ctx) {
    detail::readStruct(requireType(obj), &obj, v, ctx);
}
void readFields(Object& obj, const Value& v) {
    // The plain context resolves no file-local ids, so a "$ref" member throws; warnings are
    // dropped.
    ReadContext ctx;
    readFields(obj, v, ctx);
}

Value getField(const Object& obj, std::string_view field) {
    const FieldInfo* f = requireType(obj).findField(field);
    if (!f) throw FieldError(fmt::format("{0} has no field '{1}'", obj.typeName(), field));
    WriteContext ctx;
    return f->get(&obj, ctx);
}

void setField(Object& obj, std::string_view field, const Value& v) {
    const FieldInfo* f = requireType(obj).findField(field);
    if (!f) throw FieldError(fmt::format("{0} has no field '{1}'", obj.typeName(), field));
    ReadContext ctx;
    try {
        f->set(&obj, v, ctx);
    } catch (const FieldError& e) {
        // The set function does not know its field's name, so it is added here, as readStruct does
        // for whole objects.
        throw FieldError(fmt::format("field '{0}': {1}", field, e.what()));
    }
}

// An unregistered type gives false here, where getField and setField throw.
bool hasField(const Object& obj, std::string_view field) {
    const TypeInfo* info = TypeRegistry::instance().typeOf(obj);
    return info && info->findField(field);
}

Component& addComponentByName(SceneObject& obj, std::string_view typeName) {
    const TypeInfo* info = TypeRegistry::instance().find(typeName);
    if (!info) throw FieldError(fmt::format("unknown component type '{0}'", typeName));
    if (!info->isComponent()) throw FieldError(fmt::format("'{0}' is not a component type", typeName));
    std::unique_ptr<Object> made = info->create();
    // The downcast holds because add sets isComponent_ only for classes derived from Component.
    // create() has already thrown if the type is abstract or has no default constructor.
    std::unique_ptr<Component> c(static_cast<Component*>(made.release()));
    return obj.addComponent(std::move(c), info->hooks());
}

}  // namespace engine
