#pragma once
// Keeps a camera's horizontal field of view, and its orthographic width, constant when the
// screen's aspect ratio changes: on a narrow phone the camera sees as far to the sides as on a
// wide one. Adjusts when enabled, when FieldOfView or OrthographicSize changes, and in any frame
// in which the camera's aspect ratio differs from the last adjustment.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class HorizontalCamera : public engine::Component {
public:
    HorizontalCamera();
    ~HorizontalCamera() override;

    // Horizontal field of view in degrees. Setting a different value adjusts the camera at once.
    [[nodiscard]] float FieldOfView() const noexcept { return m_fieldOfView; }
    void setFieldOfView(float degrees);
    // The orthographic size that applies at aspect ratio 1 (the size is this / aspect).
    [[nodiscard]] float OrthographicSize() const noexcept { return m_orthographicSize; }
    void setOrthographicSize(float size);

    // The aspect ratio (width / height) of the last adjustment; 0 before the first.
    [[nodiscard]] float lastAdjustedAspect() const noexcept { return lastAspect; }

    void onEnable() override;
    void update() override;

    static void reflect(engine::TypeBuilder<HorizontalCamera>& t);

private:
    void refresh();
    void adjust(float aspect);

    engine::Ref<engine::Camera> m_camera;  // filled from the same scene object when empty
    float lastAspect = 0;
    float m_fieldOfView = 60.0f;
    float m_orthographicSize = 5.0f;
    engine::Vector2 _fovMinMax{0.0f, 180.0f};  // bounds of the resulting vertical field of view
};

}  // namespace Telvo
