#pragma once
// The one type registry: every class that is read or written by field name (components, data
// assets, nested records) lists its fields once, base class fields first, in declaration order.
//
//   // in the class:   static void reflect(engine::TypeBuilder<Tuft>& t);
//   // in its .cpp:    void Tuft::reflect(engine::TypeBuilder<Tuft>& t) {
//                          t.field("cutDuration", &Tuft::cutDuration).field("force", &Tuft::force);
//                      }
//                      ENGINE_TYPE(Tuft, engine::Component)
//
// ENGINE_TYPE registers at load time under the class name as written (use it inside the class's
// namespace, without qualification). Types without fields need no reflect function.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/reflect/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// Resolves references while reading (scene files: file-local ids; everywhere: asset paths).
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // The object with this file-local id, or nullptr.
    virtual Object* resolveLocal(std::int64_t /*id*/) { return nullptr; }
    // The asset (or template root) at this path under the assets folder, or nullptr.
    virtual Object* resolveAsset(const std::string& path);
    // The object that a saved {"instanceID": n} names. What is read comes from a file, which
    // outlives the run: an authored identifier (> 0) names the same object at every launch, a
    // run-time one (< 0) names nothing (it reads as empty).
    virtual Object* resolveInstanceId(InstanceId id);
    // Content that reads but is most likely a mistake: a field the type does not have, a
    // reference that names another kind of object than the field holds. `field` is the field's
    // name. Ignored unless the reader reports it (scene, template and data-asset files do).
    virtual void warning(std::string_view /*field*/, const std::string& /*text*/) {}
    // The field being read (set while a field of a record is read), for warnings from below it.
    std::string_view currentField;
};

// Names references while writing.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual std::optional<std::int64_t> localIdOf(const Object* /*obj*/) { return std::nullopt; }
    virtual std::string assetPathOf(const Object* obj);
};

// A field error; the readers add the file, object and field to it.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string name;
    std::function<Value(const void* obj, WriteContext& ctx)> get;
    std::function<void(void* obj, const Value& v, ReadContext& ctx)> set;
};

class TypeInfo {
public:
    TypeInfo(std::string name, std::type_index type, std::optional<std::type_index> base);

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] std::type_index type() const noexcept { return type_; }
    [[nodiscard]] const TypeInfo* base() const;
    // Own fields and then, recursively, the base's: base first.
    [[nodiscard]] std::vector<const FieldInfo*> fields() const;
    [[nodiscard]] const FieldInfo* findField(std::string_view name) const;
    [[nodiscard]] bool isA(const TypeInfo& other) const;
    [[nodiscard]] bool canCreate() const noexcept { return static_cast<bool>(factory_); }
    // A new default object of this type; throws when the type is abstract.
    [[nodiscard]] std::unique_ptr<Object> create() const;
    [[nodiscard]] std::uint32_t hooks() const noexcept { return hooks_; }
    [[nodiscard]] bool isComponent() const noexcept { return isComponent_; }

    // Used by TypeBuilder.
    void addField(FieldInfo f) { own_.push_back(std::move(f)); }
    std::function<std::unique_ptr<Object>()> factory_;
    std::function<void(void* dst, const void* src)> copyStruct_;  // plain records only
    std::uint32_t hooks_ = 0;
    bool isComponent_ = false;

private:
    std::string name_;
    std::type_index type_;
    std::optional<std::type_index> baseType_;
    std::vector<FieldInfo> own_;
};

template <class T>
class TypeBuilder;

class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class T, class Base = void>
    bool add(std::string name);

    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    template <class T>
    [[nodiscard]] const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    // The registered type of a live object (its most derived registered class), or nullptr.
    [[nodiscard]] const TypeInfo* typeOf(const Object& obj) const;
    [[nodiscard]] std::vector<const TypeInfo*> all() const;

private:
    TypeInfo& insert(std::string name, std::type_index type, std::optional<std::type_index> base);
    struct Impl;
    Impl* impl_;
    TypeRegistry();
};

// --- whole-object reading and writing (implemented in Reflect.cpp) ---

// All fields of `obj` as an object value, base fields first.
Value writeFields(const Object& obj, WriteContext& ctx);
Value writeFields(const Object& obj);
// Applies the members of `v` to `obj`: present members overwrite, missing keep their value,
// unknown members are ignored. A member of the wrong type throws FieldError naming the field.
void readFields(Object& obj, const Value& v, ReadContext& ctx);
void readFields(Object& obj, const Value& v);
// Field access by name on any registered object; an unknown field throws FieldError.
Value getField(const Object& obj, std::string_view field);
void setField(Object& obj, std::string_view field, const Value& v);
bool hasField(const Object& obj, std::string_view field);
// A component of the named registered type added to `obj`.
Component& addComponentByName(SceneObject& obj, std::string_view typeName);

}  // namespace engine

#include "engine/reflect/FieldCodec.h"

namespace engine {

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A field read and written through a member pointer (members of base classes too).
    template <class F, class C>
    TypeBuilder& field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        info_.addField(FieldInfo{std::move(name),
                                 [member](const void* obj, WriteContext& ctx) {
                                     return FieldCodec<F>::write(static_cast<const T*>(obj)->*member, ctx);
                                 },
                                 [member](void* obj, const Value& v, ReadContext& ctx) {
                                     FieldCodec<F>::read(static_cast<T*>(obj)->*member, v, ctx);
                                 }});
        return *this;
    }
    // A field read and written through accessors.
    template <class F>
    TypeBuilder& property(std::string name, std::function<F(const T&)> get,
                          std::function<void(T&, const F&)> set) {
        info_.addField(FieldInfo{std::move(name),
                                 [get](const void* obj, WriteContext& ctx) {
                                     return FieldCodec<F>::write(get(*static_cast<const T*>(obj)), ctx);
                                 },
                                 [set](void* obj, const Value& v, ReadContext& ctx) {
                                     F tmp{};
                                     FieldCodec<F>::read(tmp, v, ctx);
                                     set(*static_cast<T*>(obj), tmp);
                                 }});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T, class Base>
bool TypeRegistry::add(std::string name) {
    std::optional<std::type_index> base;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>, "ENGINE_TYPE: the base must be a base class");
        base = std::type_index(typeid(Base));
    }
    TypeInfo& info = insert(std::move(name), std::type_index(typeid(T)), base);
    if constexpr (std::is_base_of_v<Object, T>) {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.factory_ = [] { return std::unique_ptr<Object>(new T()); };
        if constexpr (std::is_base_of_v<Component, T>) {
            info.isComponent_ = true;
            info.hooks_ = hookMaskOf<T>();
        }
    } else {
        info.copyStruct_ = [](void* dst, const void* src) {
            *static_cast<T*>(dst) = *static_cast<const T*>(src);
        };
    }
    if constexpr (requires(TypeBuilder<T> & b) { T::reflect(b); }) {
        TypeBuilder<T> b(info);
        T::reflect(b);
    }
    return true;
}

}  // namespace engine

#define ENGINE_CONCAT_IMPL(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_IMPL(a, b)
// Registers T (a class of the current namespace) with its registered base class.
#define ENGINE_TYPE(T, Base)                                                            \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineTypeRegistered_, __LINE__) = \
        ::engine::TypeRegistry::instance().add<T, Base>(#T);
// Lists the values an enumeration field may hold; a file holding any other value is an error
// naming the field. Enumerations not listed accept any value of their underlying type.
//   ENGINE_ENUM(LightType, LightType::Spot, LightType::Directional, LightType::Point)
#define ENGINE_ENUM(T, ...)                                                             \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineEnumRegistered_, __LINE__) = \
        ::engine::detail::registerEnum(typeid(T), #T, [] {                              \
            std::vector<std::int64_t> out;                                              \
            for (T v : {__VA_ARGS__}) out.push_back(static_cast<std::int64_t>(v));      \
            return out;                                                                 \
        }());
// Registers a plain record (not an engine object) used as a field type.
#define ENGINE_STRUCT(T)                                                                \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineTypeRegistered_, __LINE__) = \
        ::engine::TypeRegistry::instance().add<T, void>(#T);
