/*
 * Small value types for layout, culling-style box tests and ray hits. Rect stores a corner and a
 * size, Bounds a center and half sizes, and both derive their edges on request. Ray and Plane
 * normalize their vectors in the constructors, and Plane::raycast relies on that for its result to
 * be a distance.
 */
#pragma once
// Rectangles, axis-aligned bounds, rays and planes.

#include "engine/math/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool contains(const Vector2& p) const {
        // The far edges are excluded, so a point on the border between two adjacent rectangles
        // belongs to just one of them.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool overlaps(const Rect& o) const {
        // Strict comparisons: rectangles spanning 0 to 2 and 2 to 4 only touch and do not overlap.
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // The corners are not sorted; swapped ones give a negative size, and such a rectangle contains
    // no point.
    static Rect minMax(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};  // half the size

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void setMinMax(const Vector3& mn, const Vector3& mx) {
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
    // Default bounds are a point at the origin, which stays included: adding (4, 0, 0) gives
    // center x 2 and extent x 2. Start from the first point to avoid that.
    void encapsulate(const Vector3& p) { setMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        encapsulate(b.min());
        encapsulate(b.max());
    }
    // The amount is added to the full size, half on each side: size 2 expanded by 1 becomes 3.
    void expand(float amount) { extents += Vector3(amount * 0.5f); }
    bool contains(const Vector3& p) const {
        const Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    bool intersects(const Bounds& o) const {
        const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        // Boxes that only touch do intersect, unlike Rect::overlaps.
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    Vector3 closestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
};

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};  // unit length

    Ray() = default;
    // Unit length makes the argument of getPoint a true distance; assigning direction directly
    // skips this.
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(math::normalized(d)) {}
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;  // signed distance of the origin from the plane along -normal

    Plane() = default;
    // The distance uses the normalized member, which works because normal is declared first.
    // Normal (0, 2, 0) through (0, 3, 0) gives distance -3, so the point (0, 5, 0) lies 2 in
    // front.
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(math::normalized(inNormal)), distance(-math::dot(normal, inPoint)) {}
    float getDistanceToPoint(const Vector3& p) const { return math::dot(normal, p) + distance; }
    // Distance along the ray to the plane; false when the ray is parallel or points away.
    bool raycast(const Ray& ray, float& enter) const {
        const float vdot = math::dot(ray.direction, normal);
        const float ndot = -math::dot(ray.origin, normal) - distance;
        if (std::fabs(vdot) < 1e-12f) {
            enter = 0;
            return false;
        }
        // From (0, 5, 0) straight down onto the plane y = 0, this is -5 / -1 = 5. Pointing up
        // gives -5 and false, so enter is meaningful as a hit only when true is returned; a ray
        // starting on the plane also returns false.
        enter = ndot / vdot;
        return enter > 0;
    }
};

}  // namespace engine
