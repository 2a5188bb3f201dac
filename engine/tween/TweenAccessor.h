#pragma once
// How a generic tween reads and writes its value: a getter and a setter of a float, vector,
// colour or quaternion, packed into up to four floats for the engine.

#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// The kinds of value a generic tween can carry.
enum class TweenValueType : std::uint8_t { Float, Vector2, Vector3, Vector4, Color, Quaternion };

// The general case is declared but not defined, so an unsupported type fails the Tweenable check.
template <class T>
struct TweenValueTraits;  // not a tweenable type

template <>
struct TweenValueTraits<float> {
    static constexpr TweenValueType kType = TweenValueType::Float;
    static void pack(float v, float* o) { o[0] = v; }
    static float unpack(const float* i) { return i[0]; }
};
template <>
struct TweenValueTraits<Vector2> {
    static constexpr TweenValueType kType = TweenValueType::Vector2;
    static void pack(const Vector2& v, float* o) { o[0] = v.x, o[1] = v.y; }
    static Vector2 unpack(const float* i) { return {i[0], i[1]}; }
};
template <>
struct TweenValueTraits<Vector3> {
    static constexpr TweenValueType kType = TweenValueType::Vector3;
    static void pack(const Vector3& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
    static Vector3 unpack(const float* i) { return {i[0], i[1], i[2]}; }
};
template <>
struct TweenValueTraits<Vector4> {
    static constexpr TweenValueType kType = TweenValueType::Vector4;
    static void pack(const Vector4& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w; }
    static Vector4 unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
template <>
struct TweenValueTraits<Color> {
    static constexpr TweenValueType kType = TweenValueType::Color;
    static void pack(const Color& v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
    static Color unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
template <>
struct TweenValueTraits<Quaternion> {
    static constexpr TweenValueType kType = TweenValueType::Quaternion;
    static void pack(const Quaternion& q, float* o) { o[0] = q.x, o[1] = q.y, o[2] = q.z, o[3] = q.w; }
    // The constructor takes w first, while the floats are stored as x, y, z, w. quatOf and
    // packQuat in the engine rely on the same order.
    static Quaternion unpack(const float* i) { return Quaternion(i[3], i[0], i[1], i[2]); }
};

template <class T>
concept Tweenable = requires(const T& v, float* o, const float* i) {
    {TweenValueTraits<T>::kType};
    TweenValueTraits<T>::pack(v, o);
    {TweenValueTraits<T>::unpack(i)};
};

class TweenAccessor {
public:
    virtual ~TweenAccessor() = default;
    // The caller provides room for the value's floats, at most four.
    virtual void get(float* out) = 0;
    virtual void set(const float* in) = 0;

    // Small accessors (a getter and a setter capturing a pointer or two) come from slabs of
    // their own in the order they are made, so that a frame's pass over many value tweens reads
    // them one after the other in memory. Larger ones use the usual heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

template <Tweenable T>
class TypedTweenAccessor final : public TweenAccessor {
public:
    // The accessor owns both functions. References they capture must stay valid for as long as the
    // accessor may be called.
    TypedTweenAccessor(std::function<T()> getter, std::function<void(T)> setter)
        : getter_(std::move(getter)), setter_(std::move(setter)) {}
    void get(float* out) override { TweenValueTraits<T>::pack(getter_(), out); }
    void set(const float* in) override { setter_(TweenValueTraits<T>::unpack(in)); }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
};

// The same for getters and setters kept as they were given (lambdas): a step calls the setter
// straight from the accessor, without a std::function in between.
template <Tweenable T, class Getter, class Setter>
class CallableTweenAccessor final : public TweenAccessor {
public:
    CallableTweenAccessor(Getter getter, Setter setter) : getter_(std::move(getter)), setter_(std::move(setter)) {}
    void get(float* out) override { TweenValueTraits<T>::pack(getter_(), out); }
    void set(const float* in) override { setter_(TweenValueTraits<T>::unpack(in)); }

private:
    Getter getter_;
    Setter setter_;
};

}  // namespace engine
