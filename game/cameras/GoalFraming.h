#pragma once
// The play view's lean toward where the player should go next. Placed beside the play view's
// virtual camera (which follows the vehicle and looks at it), it is handed a goal each frame (the
// bounds of a shop's or a pay point's zone) and, when the vehicle and the goal both fit the view
// within kMaxZoom times the authored distance, pans the view toward the goal (camera and look
// point alike, so the view never turns and up on the screen stays the joystick's up) and pulls
// back just far enough that both are in view. A goal farther than that is left to the pointer
// beside the vehicle (framesGoal() is then false) and the view goes back to the plain follow.
// The view glides there (smooth-damp over smoothTime), never stands within a solid collider or
// under one (it pulls back along its view line instead), and the vehicle stays in view
// throughout.
//
//   framing.setGoal(shopZone);   // every frame there is a goal
//   framing.clearGoal();         // nothing to show: the plain follow view

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/vcam/CameraPose.h"

#include <optional>

namespace engine {
template <class T>
class TypeBuilder;
class VirtualCamera;
}  // namespace engine

class GoalFraming : public engine::Component {
public:
    // The farthest pull-back, as a multiple of the authored follow offset.
    static constexpr float kMaxZoom = 1.7f;
    // A goal already shown stays shown up to this much farther (no flicker at the limit).
    static constexpr float kKeepZoom = 1.85f;
    // The share of the view's half-angles the vehicle and the goal may take up.
    static constexpr float kViewShare = 0.82f;
    // How far toward the goal the view may pan (share of the way there).
    static constexpr float kMaxLean = 0.5f;
    // The framing is searched again at most this often (and at once when the goal changes); the
    // glide in between follows the last answer.
    static constexpr float kSolveInterval = 0.1f;

    float smoothTime = 0.5f;
    // Half the size of the box kept in view around the vehicle's position.
    engine::Vector3 vehicleExtents{1.6f, 1.2f, 2.4f};

    void setGoal(const engine::Bounds& goal);
    void clearGoal();
    // Whether the view is bringing the current goal into view (false: none, or too far).
    [[nodiscard]] bool framesGoal() const noexcept { return framing_; }

    // The pose the view would take at this offset (from the look point) and lean (of the look
    // point from the vehicle at `vehicle`).
    [[nodiscard]] engine::CameraPose poseAt(const engine::Vector3& vehicle, const engine::Vector3& offset,
                                            const engine::Vector3& lean) const;

    void start() override;
    void lateUpdate() override;

    static void reflect(engine::TypeBuilder<GoalFraming>& t);

private:
    bool capture();
    // The offset and lean that show both the vehicle and the goal, if any does within `maxZoom`.
    [[nodiscard]] bool solve(const engine::Vector3& vehicle, float maxZoom, engine::Vector3& offset,
                             engine::Vector3& lean) const;
    [[nodiscard]] bool shows(const engine::CameraPose& pose, const engine::Bounds& b) const;

    engine::VirtualCamera* camera();

    engine::Ref<engine::VirtualCamera> camera_;
    bool captured_ = false;
    engine::Vector3 baseOffset_{0, 16, 14};
    engine::Vector3 baseLookAt_{0, 0, 0};
    std::optional<engine::Bounds> goal_;
    bool framing_ = false;
    bool goalChanged_ = true;
    float sinceSolve_ = 0;
    engine::Vector3 wantedOffset_{0}, wantedLean_{0};
    engine::Vector3 offset_{0}, offsetVelocity_{0};
    engine::Vector3 lean_{0}, leanVelocity_{0};
};
