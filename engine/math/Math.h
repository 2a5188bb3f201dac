#pragma once
// Vector, quaternion and colour types of the engine, and the geometry helpers the layers above use.
// The world is left-handed: +X right, +Y up, +Z forward. Angles given to or read from Euler
// functions are in degrees; a rotation from Euler angles applies Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

inline const Vector3 kZero{0, 0, 0};
inline const Vector3 kOne{1, 1, 1};
inline const Vector3 kUp{0, 1, 0};
inline const Vector3 kDown{0, -1, 0};
inline const Vector3 kRight{1, 0, 0};
inline const Vector3 kLeft{-1, 0, 0};
inline const Vector3 kForward{0, 0, 1};
inline const Vector3 kBack{0, 0, -1};

inline Quaternion identity() { return Quaternion(1, 0, 0, 0); }

// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quaternion euler(const Vector3& degrees);
inline Quaternion euler(float x, float y, float z) { return euler(Vector3(x, y, z)); }
// Euler angles in degrees, each in [0, 360).
Vector3 eulerAngles(const Quaternion& q);
Quaternion angleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
Quaternion lookRotation(const Vector3& forward, const Vector3& up = kUp);
Quaternion fromToRotation(const Vector3& from, const Vector3& to);
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float angle(const Quaternion& a, const Quaternion& b);
Quaternion normalize(const Quaternion& q);

float magnitude(const Vector3& v);
float sqrMagnitude(const Vector3& v);
Vector3 normalized(const Vector3& v);  // zero for a (near) zero vector
float distance(const Vector3& a, const Vector3& b);
float dot(const Vector3& a, const Vector3& b);
Vector3 cross(const Vector3& a, const Vector3& b);
// Unsigned angle in degrees between two directions.
float angle(const Vector3& from, const Vector3& to);
// Signed angle in degrees from `from` to `to` around `axis`.
float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 lerp(const Vector3& a, const Vector3& b, float t);
Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta);
Vector3 projectOnPlane(const Vector3& v, const Vector3& normal);
Vector3 clampMagnitude(const Vector3& v, float maxLength);
Vector3 scale(const Vector3& a, const Vector3& b);
// Critically damped spring towards `target`; `velocity` is kept by the caller between calls.
Vector3 smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = INFINITY);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);
float moveTowards(float current, float target, float maxDelta);
float repeat(float t, float length);
float pingPong(float t, float length);
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
float smoothStep(float from, float to, float t);
bool approximately(float a, float b);
float sign(float v);  // 1 for zero and positive values, as game code expects

Matrix4x4 trs(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

std::string toString(const Vector3& v);
std::string toString(const Vector2& v);
std::string toString(const Quaternion& q);

}  // namespace math
}  // namespace engine
