#pragma once
// The placement of a UI element: a rectangle laid out inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle (equal anchors pin the element to one point, apart
// anchors stretch it with the parent); the pivot is a fraction of the element's own rectangle and is
// the point that sits at the local position. The anchored position is the pivot's offset from the
// anchor reference point, and the size delta is how much larger the element is than the span
// between its anchors. Units are canvas units: screen pixels divided by the canvas scale factor.
//
// The local position is derived from these values and the parent's rectangle and is re-derived
// whenever that rectangle changes. Setting the local position (tweens do) moves the anchored
// position instead, so either may be animated. An element whose parent is not a rectangle (a
// canvas root) treats the parent's rectangle as an empty one at the parent's origin.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Geometry.h"

#include <array>

namespace engine {

template <class T>
class TypeBuilder;
class Camera;

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform();
    ~RectTransform() override;

    // The object's RectTransform, made by replacing its plain Transform when it has none yet (the
    // local placement, the parent and the children are kept).
    static RectTransform& ensure(SceneObject& obj);

    [[nodiscard]] const Vector2& anchorMin() const noexcept { return anchorMin_; }
    [[nodiscard]] const Vector2& anchorMax() const noexcept { return anchorMax_; }
    [[nodiscard]] const Vector2& pivot() const noexcept { return pivot_; }
    [[nodiscard]] const Vector2& anchoredPosition() const noexcept { return anchoredPosition_; }
    [[nodiscard]] const Vector2& sizeDelta() const noexcept { return sizeDelta_; }
    void setAnchorMin(const Vector2& v);
    void setAnchorMax(const Vector2& v);
    void setAnchors(const Vector2& min, const Vector2& max);
    // Keeps the anchored position, so the rectangle moves around the new pivot point.
    void setPivot(const Vector2& v);
    void setAnchoredPosition(const Vector2& v);
    void setSizeDelta(const Vector2& v);

    // Offsets of the lower-left and upper-right corners from their anchors. Setting one corner
    // keeps the other where it is.
    [[nodiscard]] Vector2 offsetMin() const;
    [[nodiscard]] Vector2 offsetMax() const;
    void setOffsetMin(const Vector2& v);
    void setOffsetMax(const Vector2& v);

    // The rectangle in local space: its origin is the pivot.
    [[nodiscard]] Rect rect() const;
    // The parent's rectangle in the parent's local space (empty when the parent is not a rect).
    [[nodiscard]] Rect parentRect() const;
    // Corners in local and in world space: bottom-left, top-left, top-right, bottom-right.
    [[nodiscard]] std::array<Vector3, 4> localCorners() const;
    [[nodiscard]] std::array<Vector3, 4> worldCorners() const;

    // Sets the size along one axis while keeping the anchors (the size delta absorbs the change).
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Pins the element to one edge of its parent, `inset` from it, with `size` along that axis.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Screen conversions. `camera` is the canvas's event camera: nullptr for screen-space
    // overlay canvases, whose world space is screen pixels. False when the screen point's ray
    // does not meet the element's plane (in front of the camera).
    bool screenPointToWorldPoint(const Vector2& screen, const Camera* camera, Vector3& world) const;
    bool screenPointToLocalPoint(const Vector2& screen, const Camera* camera, Vector2& local) const;
    [[nodiscard]] bool containsScreenPoint(const Vector2& screen, const Camera* camera) const;

    // Derives the local position from the layout values again and lays out the children.
    void relayout();

    static void reflect(TypeBuilder<RectTransform>& t);

protected:
    void onTransformChanged() override;
    void onParentChanged(bool worldPositionStays) override;

private:
    [[nodiscard]] Vector2 anchorReference(const Rect& parent) const;
    // Moves the local position to where the layout values put it.
    void applyPosition();
    // Position, then every RectTransform child (their rectangles follow this one).
    void applyLayout();
    void layoutChildren();
    void deriveAnchoredPosition();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};

    // What the last layout saw, to tell a re-parenting that kept the local values (the layout
    // is kept) from one that kept the world placement (the anchored position follows it).
    Ref<Transform> seenParent_;
    Vector3 seenLocal_{0};
    bool applying_ = false;
};

}  // namespace engine
