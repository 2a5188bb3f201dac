/*
 * Implements the engine's vector, quaternion, angle and easing helpers on top of glm. Nothing is
 * stored here; smoothDamp carries its state between calls in the velocity the caller passes by
 * reference. Near-zero directions are handled by one convention: normalized returns the zero
 * vector, and the rotation builders test for it and fall back to identity. The wrapping angle
 * helpers rest on repeat, which deltaAngle turns into the shortest signed turn for lerpAngle and
 * moveTowardsAngle.
 */
#include "engine/math/Math.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {

Quaternion euler(const Vector3& degrees) {
    const Quaternion qx = glm::angleAxis(degrees.x * kDeg2Rad, kRight);
    const Quaternion qy = glm::angleAxis(degrees.y * kDeg2Rad, kUp);
    const Quaternion qz = glm::angleAxis(degrees.z * kDeg2Rad, kForward);
    // The rightmost factor acts on a vector first. eulerAngles takes its matrix apart under this
    // same order, so the two must change together.
    return qy * qx * qz;
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Rounding noise just below zero would otherwise come out as nearly 360; -0.00001 becomes 0
    // here, while -90 still becomes 270.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vector3 eulerAngles(const Quaternion& qIn) {
    const Quaternion q = glm::normalize(qIn);
    // Rotation matrix of q = Y * X * Z; read X from element (row 1, col 2).
    const glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row]
    const float sinX = -m[2][1];
    float x, y, z;
    // Within about 0.26 degrees of straight up or down, Y and Z turn about the same axis and
    // cannot be told apart. The other branch puts the whole turn into Y: euler(90, 30, 10) reads
    // back as (90, 20, 0).
    if (std::fabs(sinX) < 0.99999f) {
        x = std::asin(std::clamp(sinX, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sinX > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quaternion angleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = normalized(axis);
    if (sqrMagnitude(n) == 0) return identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quaternion lookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 f = normalized(forwardIn);
    if (sqrMagnitude(f) == 0) return identity();
    // Up cross forward gives right in this left-handed world: (0,1,0) x (0,0,1) = (1,0,0).
    // Swapping the operands would mirror the basis.
    Vector3 r = cross(upIn, f);
    if (sqrMagnitude(r) < 1e-10f) {
        // forward parallel to up: pick any perpendicular right
        r = cross(std::fabs(f.y) < 0.99f ? kUp : kForward, f);
    }
    r = normalized(r);
    // f and r are perpendicular unit vectors, so u already has length one.
    const Vector3 u = cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion fromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = normalized(from), b = normalized(to);
    if (sqrMagnitude(a) == 0 || sqrMagnitude(b) == 0) return identity();
    const float d = std::clamp(dot(a, b), -1.0f, 1.0f);
    if (d > 0.999999f) return identity();
    // Opposite directions have no usable cross product, so this makes a half turn about an axis
    // perpendicular to a; kUp steps in when a lies along X.
    if (d < -0.999999f) {
        Vector3 axis = cross(kRight, a);
        if (sqrMagnitude(axis) < 1e-6f) axis = cross(kUp, a);
        return glm::angleAxis(kPi, normalized(axis));
    }
    return glm::angleAxis(std::acos(d), normalized(cross(a, b)));
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, clamp01(t)); }

float angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle, and the cap keeps rounding from taking it out of the range of acos.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0) return to;
    // Turns the step into a fraction of the way: 30 of 90 degrees gives t = 1/3. The cap at 1
    // prevents overshoot.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / total));
}

Quaternion normalize(const Quaternion& q) { return glm::normalize(q); }

float magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
float sqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
Vector3 normalized(const Vector3& v) {
    const float m = magnitude(v);
    // Callers may compare the squared length of the result with exactly 0, since it is either the
    // zero vector or about one.
    return m > kEpsilon ? v / m : Vector3(0);
}
float distance(const Vector3& a, const Vector3& b) { return magnitude(a - b); }
float dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 cross(const Vector3& a, const Vector3& b) {
    // Plain component formula; the handedness lives in how axes are read, not in the product.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float angle(const Vector3& from, const Vector3& to) {
    const float denom = std::sqrt(sqrMagnitude(from) * sqrMagnitude(to));
    if (denom < 1e-15f) return 0;
    return std::acos(std::clamp(dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}
float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float a = angle(from, to);
    // The cross product points along axis for a positive turn: from kForward to kRight about kUp
    // gives +90.
    return dot(axis, cross(from, to)) < 0 ? -a : a;
}
Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * clamp01(t); }
Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float m = magnitude(d);
    // Returns the exact target once it is in reach, so repeated calls do arrive. The zero test
    // keeps a negative maxDelta from dividing by zero.
    if (m <= maxDelta || m == 0) return target;
    return current + d / m * maxDelta;
}
Vector3 projectOnPlane(const Vector3& v, const Vector3& normal) {
    const float s = sqrMagnitude(normal);
    if (s < 1e-15f) return v;
    // Dividing by the squared length means normal need not be a unit vector.
    return v - normal * (dot(v, normal) / s);
}
Vector3 clampMagnitude(const Vector3& v, float maxLength) {
    const float m = magnitude(v);
    return m > maxLength && m > 0 ? v / m * maxLength : v;
}
Vector3 scale(const Vector3& a, const Vector3& b) { return a * b; }

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of e^-x; at x = 1 it gives about 0.368.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Detects passing the real target from either side. Snapping to it also leaves velocity at
    // zero, so the spring does not swing back.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0;
    }
    return output;
}

Vector3 smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    const Vector3 originalTo = target;
    // Limits the length of the gap as a whole, not each component, so the direction of travel is
    // kept.
    change = clampMagnitude(change, maxSpeed * smoothTime);
    const Vector3 tgt = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector3 output = tgt + (change + temp) * exp;
    // The vector form of the overshoot test: positive once the output lies beyond the target as
    // seen from current.
    if (dot(originalTo - current, output - originalTo) > 0) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : Vector3(0);
    }
    return output;
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}
// floor rounds towards minus infinity, so negative input wraps upwards too: repeat(-30, 360) is
// 330.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // Folds the second half of the doubled period back: t = 7 with length 5 gives 5 - |7 - 5| = 3.
    return length - std::fabs(t - length);
}
float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // Leaves a result in (-180, 180]: from 350 to 10 is +20, and from 10 to 350 is 340 - 360 =
    // -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Heads for current + d and not target, to go the short way round: from 350 towards 10 with
    // maxDelta 5 gives 355.
    return moveTowards(current, current + d, maxDelta);
}
float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    // The curve 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
bool approximately(float a, float b) {
    // The tolerance is relative for magnitudes above 8 and a fixed 8e-6 below that, so values near
    // zero can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

Matrix4x4 trs(const Vector3& position, const Quaternion& rotation, const Vector3& s) {
    Matrix4x4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns equals rotation times scale, so a point is scaled along its
    // local axes, then rotated, then translated.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

std::string toString(const Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
std::string toString(const Vector2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string toString(const Quaternion& q) {
    // Prints w last, although the quaternion constructor takes it first; identity ends in 1.00000.
    return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w);
}

}  // namespace engine::math
