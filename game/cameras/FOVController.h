#pragma once
// Fits the main camera's vertical field of view to the screen's shape once, at creation: tall
// phones (aspect <= 9/19) get fov_IPhoneX, tablets (aspect >= 0.75) fov_IPad, everything in
// between fov_1080. A later change of screen size does not redo the choice.

#include "engine/core/Component.h"

namespace engine {
class Camera;
template <class T>
class TypeBuilder;
}  // namespace engine

class FOVController : public engine::Component {
public:
    // The aspect ratio (width / height) at and below which the tall-phone value applies.
    static constexpr float kTallAspect = 9.0f / 19.0f;
    // The aspect ratio at and above which the tablet value applies.
    static constexpr float kTabletAspect = 0.75f;

    FOVController();
    ~FOVController() override;

    // The value chosen at creation (degrees).
    [[nodiscard]] float currentFOV() const noexcept { return m_currentFOV; }
    [[nodiscard]] float defaultFOV() const noexcept { return fov_1080; }

    // The value for a screen of this aspect ratio.
    [[nodiscard]] float fovForAspect(float aspect) const noexcept;

    void awake() override;

    static void reflect(engine::TypeBuilder<FOVController>& t);

private:
    float fov_IPad = 55.0f;
    float fov_1080 = 60.0f;
    float fov_IPhoneX = 65.0f;
    float m_currentFOV = 0;  // written only by this component
};
