/*
 * Converts fields to and from Values by choosing a FieldCodec specialization from the field's
 * static type at compile time. Lists call the codec of their element type, so nested types
 * compose, while records and references go through the detail functions with the read or write
 * context. A read checks the Value's kind and range before converting, and reports a mismatch
 * through error functions that don't return. Types without a specialization fall back to the
 * record codec, which looks them up at run time.
 */
#pragma once
// How each field type becomes a Value and back. Numbers, booleans, texts, enums (as integers),
// vectors, quaternions ([x, y, z, w]), colours ([r, g, b, a]), rects, lists, references and
// registered plain records (ENGINE_STRUCT) are supported.

#include "engine/core/Ref.h"
#include "engine/core/TypeNames.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/reflect/Value.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// Names are enough here because the codecs pass these types by pointer or reference; castReference
// needs two of them complete and is therefore defined at the end, after SceneObject.h.
class ReadContext;
class WriteContext;
class FieldError;
class SceneObject;
class Component;
class TypeInfo;

namespace detail {
// Callers rely on this not returning: the integer codecs would otherwise go on with an unset
// number.
[[noreturn]] void fieldTypeError(const char* expected, const Value& got);
[[noreturn]] void fieldError(const std::string& text);
// References: write and resolve through the contexts.
Value writeReference(const Object* obj, WriteContext& ctx);
// A null result means an empty reference, which the Ref codec stores as such.
Object* readReference(const Value& v, ReadContext& ctx);
// For Ref<T> to a component: a reference to a scene object reads as its first T.
template <class T>
T* castReference(Object* o);
// Whether the reference `o` read as `t` through its object, `o` being a component.
bool isOtherComponent(const Object* o, const Object* t);
// Warns, through `ctx`, about the field being read.
void fieldWarning(ReadContext& ctx, const std::string& text);
// Plain registered records.
const TypeInfo* structInfo(std::type_index type);
// The values an enumeration may hold when it was registered with ENGINE_ENUM, else nullptr.
const std::vector<std::int64_t>* enumValues(std::type_index type);
bool registerEnum(std::type_index type, std::string name, std::vector<std::int64_t> values);
// A number read into a float: out of the float's range is an error, not an infinity.
float toFloat(const Value& v);
// `obj` is untyped, so `info` must describe its real type; the record codec ensures this by
// looking up typeid(T) for the same T it points to.
Value writeStruct(const TypeInfo& info, const void* obj, WriteContext& ctx);
void readStruct(const TypeInfo& info, void* obj, const Value& v, ReadContext& ctx);
}  // namespace detail

// `Enable` exists so that the specializations below can select whole families of types, such as
// integers and enums, with enable_if. A type that matches none of them still compiles here, and
// fails when it is first written or read if it was never registered.
template <class T, class Enable = void>
struct FieldCodec {
    // Registered plain records.
    static Value write(const T& value, WriteContext& ctx) {
        const TypeInfo* info = detail::structInfo(typeid(T));
        if (!info) detail::fieldError(fmt::format("type '{0}' is not registered", typeid(T).name()));
        return detail::writeStruct(*info, &value, ctx);
    }
    static void read(T& value, const Value& v, ReadContext& ctx) {
        const TypeInfo* info = detail::structInfo(typeid(T));
        if (!info) detail::fieldError(fmt::format("type '{0}' is not registered", typeid(T).name()));
        detail::readStruct(*info, &value, v, ctx);
    }
};

template <>
struct FieldCodec<bool> {
    static Value write(bool b, WriteContext&) { return Value(b); }
    static void read(bool& b, const Value& v, ReadContext&) {
        // Strict on purpose of the format: a number such as 0 or 1 is not accepted as a boolean.
        if (!v.isBool()) detail::fieldTypeError("a boolean", v);
        b = v.asBool();
    }
};

// bool is an integral type too, so it is excluded here to leave it to its own codec.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Value write(T i, WriteContext&) { return Value(static_cast<long long>(i)); }
    static void read(T& i, const Value& v, ReadContext&) {
        if (!v.isNumber()) detail::fieldTypeError("an integer", v);
        std::int64_t x;
        // A number may still have no integer form; whatever asInt() throws then is replaced by the
        // same type error that a non-number gets.
        try {
            x = v.asInt();
        } catch (...) {
            detail::fieldTypeError("an integer", v);
        }
        if constexpr (std::is_unsigned_v<T>) {
            // The sign is tested first because a negative number cast to unsigned becomes huge,
            // and for a 64-bit field it would pass the upper limit. For an 8-bit field, 255 is
            // accepted and 256 refused.
            if (x < 0 || static_cast<std::uint64_t>(x) > std::numeric_limits<T>::max())
                detail::fieldError(fmt::format("{0} is out of range", x));
        } else {
            // Without this check the cast below would silently change the number: 200 in a signed
            // 8-bit field would become -56.
            if (x < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                x > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                detail::fieldError(fmt::format("{0} is out of range", x));
        }
        i = static_cast<T>(x);
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    // Stored by number, so renumbering an enumerator changes what existing data means, while
    // renaming it does not.
    static Value write(T e, WriteContext&) { return Value(static_cast<long long>(e)); }
    static void read(T& e, const Value& v, ReadContext&) {
        if (!v.isNumber()) detail::fieldTypeError("an integer (enumeration value)", v);
        std::int64_t x;
        try {
            x = v.asInt();
        } catch (...) {
            detail::fieldTypeError("an integer (enumeration value)", v);
        }
        using U = std::underlying_type_t<T>;
        // A registered enumeration accepts just its listed values: with 0, 1 and 4 listed, 3 is
        // refused. An unregistered one accepts whatever fits its underlying type, so 3 would pass
        // there.
        bool known;
        if (const auto* values = detail::enumValues(typeid(T)))
            known = std::find(values->begin(), values->end(), x) != values->end();
        else if constexpr (std::is_unsigned_v<U>)
            known = x >= 0 && static_cast<std::uint64_t>(x) <= std::numeric_limits<U>::max();
        else
            known = x >= static_cast<std::int64_t>(std::numeric_limits<U>::min()) &&
                    x <= static_cast<std::int64_t>(std::numeric_limits<U>::max());
        if (!known) detail::fieldError(fmt::format("{0} is not a value of {1}", x, TypeNames::of(typeid(T))));
        e = static_cast<T>(x);
    }
};

template <>
struct FieldCodec<float> {
    static Value write(float f, WriteContext&) { return Value(f); }
    // Goes through toFloat because a number that is valid as a double can be too large for a
    // float.
    static void read(float& f, const Value& v, ReadContext&) { f = detail::toFloat(v); }
};

template <>
struct FieldCodec<double> {
    static Value write(double d, WriteContext&) { return Value(d); }
    static void read(double& d, const Value& v, ReadContext&) {
        // Whole numbers count as numbers here, so 2 reads as 2.0. No narrowing takes place, hence
        // no range check as for float.
        if (!v.isNumber()) detail::fieldTypeError("a number", v);
        d = v.asDouble();
    }
};

template <>
struct FieldCodec<std::string> {
    static Value write(const std::string& s, WriteContext&) { return Value(s); }
    static void read(std::string& s, const Value& v, ReadContext&) {
        if (!v.isString()) detail::fieldTypeError("a text", v);
        s = v.asString();
    }
};

// Passes the Value through unchanged, for fields whose content has no fixed type; no kind of
// content is refused.
template <>
struct FieldCodec<Value> {
    static Value write(const Value& x, WriteContext&) { return x; }
    static void read(Value& x, const Value& v, ReadContext&) { x = v; }
};

namespace detail {
// `out` must have room for N floats, which are stored one after another. The error text covers N
// from 2 to 4.
template <int N>
void readFloats(float* out, const Value& v) {
    // The length must match exactly: [1, 2] is refused for three floats, and extra elements are
    // not ignored.
    if (!v.isArray() || v.size() != N)
        fieldTypeError(
            N == 2 ? "an array of 2 numbers" : (N == 3 ? "an array of 3 numbers" : "an array of 4 numbers"),
            v);
    for (int i = 0; i < N; ++i) {
        const Value& e = v.asArray()[i];
        out[i] = toFloat(e);
    }
}
template <int N>
Value writeFloats(const float* in) {
    Value a = Value::array();
    for (int i = 0; i < N; ++i) a.push(Value(in[i]));
    return a;
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    // Treats the address of the first component as an array of floats, so the components must lie
    // next to each other in the order the data lists them. The other codecs that pass a member's
    // address to these helpers depend on the same layout.
    static Value write(const Vector2& x, WriteContext&) { return detail::writeFloats<2>(&x.x); }
    static void read(Vector2& x, const Value& v, ReadContext&) { detail::readFloats<2>(&x.x, v); }
};
template <>
struct FieldCodec<Vector3> {
    static Value write(const Vector3& x, WriteContext&) { return detail::writeFloats<3>(&x.x); }
    static void read(Vector3& x, const Value& v, ReadContext&) { detail::readFloats<3>(&x.x, v); }
};
template <>
struct FieldCodec<Vector4> {
    static Value write(const Vector4& x, WriteContext&) { return detail::writeFloats<4>(&x.x); }
    static void read(Vector4& x, const Value& v, ReadContext&) { detail::readFloats<4>(&x.x, v); }
};
template <>
struct FieldCodec<Quaternion> {
    static Value write(const Quaternion& q, WriteContext&) {
        // Copied by name so that the stored order stays x, y, z, w whatever the order in memory.
        const float f[4] = {q.x, q.y, q.z, q.w};
        return detail::writeFloats<4>(f);
    }
    static void read(Quaternion& q, const Value& v, ReadContext&) {
        float f[4];
        detail::readFloats<4>(f, v);
        // The constructor takes w first, so the stored [0, 0, 0, 1] becomes Quaternion(1, 0, 0,
        // 0), the identity. The length is not normalized here.
        q = Quaternion(f[3], f[0], f[1], f[2]);
    }
};
template <>
struct FieldCodec<Color> {
    static Value write(const Color& c, WriteContext&) { return detail::writeFloats<4>(&c.r); }
    // Accepts a hex text, three numbers or four numbers, whereas write() produces the four-number
    // form, so a colour read from text is not written back as text.
    static void read(Color& c, const Value& v, ReadContext&) {
        if (v.isString()) {
            if (!Color::fromHex(v.asString(), c))
                detail::fieldTypeError("a colour (\"#RRGGBB\" or [r, g, b, a])", v);
            return;
        }
        // Three numbers mean an opaque colour: [1, 0.5, 0] reads with alpha 1. Any other length
        // falls through to the four-number read, which reports the error.
        if (v.isArray() && v.size() == 3) {
            float f[3];
            detail::readFloats<3>(f, v);
            c = Color(f[0], f[1], f[2], 1.0f);
            return;
        }
        detail::readFloats<4>(&c.r, v);
    }
};
template <>
struct FieldCodec<Rect> {
    static Value write(const Rect& r, WriteContext&) { return detail::writeFloats<4>(&r.x); }
    static void read(Rect& r, const Value& v, ReadContext&) { detail::readFloats<4>(&r.x, v); }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static Value write(const std::vector<E>& list, WriteContext& ctx) {
        Value a = Value::array();
        for (const auto& e : list) a.push(FieldCodec<E>::write(e, ctx));
        return a;
    }
    static void read(std::vector<E>& list, const Value& v, ReadContext& ctx) {
        if (!v.isArray()) detail::fieldTypeError("an array", v);
        // Elements are collected in a local list and moved over at the end, so a failing element
        // leaves the field's old list untouched. On success the old contents are replaced, not
        // appended to, and an empty array empties the list.
        std::vector<E> out;
        out.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            E e{};
            try {
                FieldCodec<E>::read(e, v.asArray()[i], ctx);
            } catch (const std::exception& ex) {
                // Adds the zero-based position to the message. Nested lists stack these prefixes,
                // as in "element 2: element 0: ...", which leads to the exact entry.
                detail::fieldError(fmt::format("element {0}: {1}", i, ex.what()));
            }
            out.push_back(std::move(e));
        }
        list = std::move(out);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static Value write(const Ref<T>& r, WriteContext& ctx) { return detail::writeReference(r.get(), ctx); }
    static void read(Ref<T>& r, const Value& v, ReadContext& ctx) {
        Object* o = detail::readReference(v, ctx);
        if (!o) {
            // Clears the field explicitly, so that a target it held before the read does not
            // survive an empty reference.
            r.reset();
            return;
        }
        // The object found may differ from the one named, because the cast can step between a
        // scene object and its components. Null means that neither the object nor such a step
        // gives a T.
        T* t = detail::castReference<T>(o);
        if (!t)
            detail::fieldError(
                fmt::format("the referenced object '{0}' is not a {1}", o->name(), TypeNames::of(typeid(T))));
        // A component named where its object is meant reads as that object, but is most often a
        // reference to the wrong entry.
        if (detail::isOtherComponent(o, t))
            detail::fieldWarning(ctx, fmt::format("\"$ref\" names a {0} where a {1} is expected; its object '{2}' is used",
                                    o->typeName(), TypeNames::of(typeid(T)), t->name()));
        // Reached after a warning as well, since the warning reports the substitution without
        // refusing it.
        r.reset(t);
    }
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine::detail {
// An exact or derived match wins; otherwise a scene object gives its component of type T, or a
// component gives its owner when T is SceneObject. With T = Transform, naming a scene object
// yields its Transform, but naming an unrelated component yields null, as siblings are not
// searched.
template <class T>
T* castReference(Object* o) {
    if (auto* t = dynamic_cast<T*>(o)) return t;
    // Decided at compile time so that getComponent is not instantiated for a T that is no
    // component.
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so->getComponent<T>();
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
        if (auto* c = dynamic_cast<Component*>(o)) return &c->sceneObject();
    }
    return nullptr;
}
}  // namespace engine::detail
