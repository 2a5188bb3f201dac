/*
 * Keeps an element's local position and its layout values (anchors, pivot, anchored position, size
 * delta) in step in both directions. A setter changes the values, then applyPosition moves the
 * element and layoutChildren carries the layout down the subtree. A move from outside arrives in
 * onTransformChanged or onParentChanged and is turned back into an anchored position by
 * deriveAnchoredPosition. Both directions record the parent and local position they saw, so that a
 * later callback can recognise a re-parenting. Rectangles are not stored: rect() works them out
 * through the parent chain at each call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace engine {

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

RectTransform& RectTransform::ensure(SceneObject& obj) {
    if (auto* r = dynamic_cast<RectTransform*>(&obj.transform())) return *r;
    RectTransform& r = obj.replaceTransform<RectTransform>();
    // The copied local position stands; the anchored position is what puts the pivot there.
    r.deriveAnchoredPosition();
    // Until now the children had no rectangle above them and were laid out against an empty one.
    r.layoutChildren();
    return r;
}

void RectTransform::setAnchorMin(const Vector2& v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    applyLayout();
}

void RectTransform::setAnchorMax(const Vector2& v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    applyLayout();
}

// Both anchors are stored before the single layout pass, so children are not placed against one
// old and one new anchor.
void RectTransform::setAnchors(const Vector2& min, const Vector2& max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    applyLayout();
}

void RectTransform::setPivot(const Vector2& v) {
    if (v == pivot_) return;
    pivot_ = v;
    // The children's anchors refer to a rectangle measured from this pivot, so their local
    // positions shift as well.
    applyLayout();
}

void RectTransform::setAnchoredPosition(const Vector2& v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    // No layout of the children: rect() does not depend on the anchored position.
    applyPosition();
}

void RectTransform::setSizeDelta(const Vector2& v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    // The anchor reference point does not depend on the size, so this element stays put and only
    // its children can move.
    layoutChildren();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vector2(1) - pivot_); }

void RectTransform::setOffsetMin(const Vector2& v) {
    const Vector2 d = v - offsetMin();
    if (d == Vector2(0)) return;
    sizeDelta_ -= d;
    // Width 100, pivot 0.5 and anchored position 0 give offsets -50 and 50. Setting the minimum to
    // -30 makes d = 20, the width 80 and the anchored position 10: the offsets become -30 and 50.
    anchoredPosition_ += d * (Vector2(1) - pivot_);
    applyLayout();
}

void RectTransform::setOffsetMax(const Vector2& v) {
    const Vector2 d = v - offsetMax();
    if (d == Vector2(0)) return;
    sizeDelta_ += d;
    anchoredPosition_ += d * pivot_;
    applyLayout();
}

Rect RectTransform::parentRect() const {
    if (!ownerOrNull()) return {};
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    const Rect pr = parentRect();
    // With a parent 400 wide, anchors 0.25 and 0.75 and a size delta of 20, the width is 400 * 0.5
    // + 20 = 220; a pivot of 0.5 then puts the left side at -110.
    const Vector2 size = pr.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::localCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    auto c = localCorners();
    for (Vector3& v : c) v = transformPoint(v);
    return c;
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = static_cast<int>(axis);
    const Rect pr = parentRect();
    Vector2 sd = sizeDelta_;
    // Solves rect()'s size formula for the size delta: size 300 in a parent 400 wide with anchors
    // 0 and 1 needs a delta of -100.
    sd[a] = size - pr.size()[a] * (anchorMax_[a] - anchorMin_[a]);
    setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool far = edge == Edge::Top || edge == Edge::Right;
    const float anchor = far ? 1.0f : 0.0f;
    anchorMin_[a] = anchor;
    anchorMax_[a] = anchor;
    sizeDelta_[a] = size;
    // The offset runs from the edge to the pivot, and is negative from the far edges. Inset 10,
    // size 100 and pivot 0.5 give 60 from the left and -60 from the right.
    anchoredPosition_[a] = far ? -inset - size * (1.0f - pivot_[a]) : inset + size * pivot_[a];
    applyLayout();
}

bool RectTransform::screenPointToWorldPoint(const Vector2& screen, const Camera* camera,
                                            Vector3& world) const {
    const Vector3 normal = forward();
    const Vector3 onPlane = position();
    if (!camera) {
        // Screen-space overlay: world space is pixels, so the point lies on the line along Z.
        if (std::fabs(normal.z) < 1e-6f) return false;
        const Vector3 o(screen.x, screen.y, 0);
        // The t for which o + (0, 0, t) lies on the plane; a plane seen edge-on would divide by
        // zero and was turned away above.
        const float t = math::dot(onPlane - o, normal) / normal.z;
        world = o + Vector3(0, 0, t);
        return true;
    }
    const Ray ray = camera->screenPointToRay(screen);
    const float denom = math::dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-6f) return false;
    const float t = math::dot(onPlane - ray.origin, normal) / denom;
    // The plane is behind the ray's origin. `world` is left untouched whenever false is returned.
    if (t < 0) return false;
    world = ray.getPoint(t);
    return true;
}

bool RectTransform::screenPointToLocalPoint(const Vector2& screen, const Camera* camera,
                                            Vector2& local) const {
    Vector3 world;
    if (!screenPointToWorldPoint(screen, camera, world)) return false;
    const Vector3 l = inverseTransformPoint(world);
    local = Vector2(l.x, l.y);
    return true;
}

bool RectTransform::containsScreenPoint(const Vector2& screen, const Camera* camera) const {
    Vector2 local;
    if (!screenPointToLocalPoint(screen, camera, local)) return false;
    const Rect r = rect();
    // Closed on every side, so that an element's edge pixels and a zero-size probe both count.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

void RectTransform::relayout() { applyLayout(); }

Vector2 RectTransform::anchorReference(const Rect& pr) const {
    // The pivot fraction is taken between the anchors: in a parent spanning -200 to 200, anchors
    // 0.25 and 0.75 with pivot 0 give -100, with pivot 1 they give 100. With equal anchors the
    // pivot drops out.
    return pr.min() + pr.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

void RectTransform::applyPosition() {
    if (!ownerOrNull()) return;
    const Vector2 ref = anchorReference(parentRect());
    const Vector3 current = localPosition();
    // Layout decides x and y only; the depth set by others is kept.
    const Vector3 wanted(ref + anchoredPosition_, current.z);
    if (wanted != current) {
        // While this is set both change callbacks return at once, so the layout's own move is not
        // read back as a move from outside.
        applying_ = true;
        setLocalPosition(wanted);
        applying_ = false;
    }
    seenLocal_ = wanted;
    seenParent_.reset(parent());
}

void RectTransform::applyLayout() {
    applyPosition();
    layoutChildren();
}

// Recurses through applyLayout. The walk ends at a child without a RectTransform; whatever hangs
// below that child is not visited.
void RectTransform::layoutChildren() {
    if (!ownerOrNull()) return;
    // Children may be re-parented by whoever reacts to a change; walk a snapshot.
    const std::vector<SceneObject*> kids = sceneObject().children();
    for (SceneObject* c : kids)
        if (auto* r = dynamic_cast<RectTransform*>(&c->transform())) r->applyLayout();
}

// The inverse of applyPosition: with the reference point at -100, a local x of -70 becomes an
// anchored x of 30.
void RectTransform::deriveAnchoredPosition() {
    if (!ownerOrNull()) return;
    const Vector3 lp = localPosition();
    anchoredPosition_ = Vector2(lp.x, lp.y) - anchorReference(parentRect());
    seenLocal_ = lp;
    seenParent_.reset(parent());
}

void RectTransform::onTransformChanged() {
    if (applying_ || !ownerOrNull()) return;
    if (parent() != seenParent_.get()) {
        // Re-parented. Unchanged local values mean the caller kept them: the element keeps its
        // layout in the new parent. Otherwise the world placement was kept and the anchored
        // position follows the new local position.
        if (localPosition() == seenLocal_)
            applyLayout();
        else {
            deriveAnchoredPosition();
            layoutChildren();
        }
        return;
    }
    // Same parent, so something set the local position directly. The rectangle's size and pivot
    // are unchanged, and the children can stay as they are.
    deriveAnchoredPosition();
}

// Both branches also record the new parent, so a later onTransformChanged does not take the
// element for re-parented again.
void RectTransform::onParentChanged(bool worldPositionStays) {
    if (applying_ || !ownerOrNull()) return;
    if (worldPositionStays) {
        // The world placement was kept: the anchored position follows the new local position.
        deriveAnchoredPosition();
        layoutChildren();
    } else {
        applyLayout();  // the layout values were kept: lay out in the new parent
    }
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    using R = RectTransform;
    // Properties go through the setters, so a value written by reflection lays the element out
    // like one set in code.
    t.property<Vector2>(
         "anchorMin", [](const R& r) { return r.anchorMin(); },
         [](R& r, const Vector2& v) { r.setAnchorMin(v); })
        .property<Vector2>(
            "anchorMax", [](const R& r) { return r.anchorMax(); },
            [](R& r, const Vector2& v) { r.setAnchorMax(v); })
        .property<Vector2>(
            "anchoredPosition", [](const R& r) { return r.anchoredPosition(); },
            [](R& r, const Vector2& v) { r.setAnchoredPosition(v); })
        .property<Vector2>(
            "sizeDelta", [](const R& r) { return r.sizeDelta(); },
            [](R& r, const Vector2& v) { r.setSizeDelta(v); })
        .property<Vector2>(
            "pivot", [](const R& r) { return r.pivot(); }, [](R& r, const Vector2& v) { r.setPivot(v); });
}

ENGINE_TYPE(RectTransform, Transform)

}  // namespace engine
