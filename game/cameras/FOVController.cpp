/*
 * Chooses one of three field-of-view values from the screen's shape in awake and writes it to the
 * main camera when one is found.
 */
#include "game/cameras/FOVController.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/cameras/MainCameraLookup.h"

FOVController::FOVController() = default;
FOVController::~FOVController() = default;

// Both bounds are inclusive: 1080 x 2340 gives about 0.46 and takes fov_IPhoneX, 1080 x 1920 gives
// 0.5625 and takes fov_1080, 1536 x 2048 gives exactly 0.75 and takes fov_IPad.
float FOVController::fovForAspect(float aspect) const noexcept {
    if (aspect <= kTallAspect) return fov_IPhoneX;
    if (aspect >= kTabletAspect) return fov_IPad;
    return fov_1080;
}

void FOVController::awake() {
    const float aspect =
        static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    // Stored before the camera lookup, so currentFOV() reports the choice even without a camera.
    m_currentFOV = fovForAspect(aspect);
    if (engine::Camera* cam = findMainCamera(*this))
        cam->fieldOfView = m_currentFOV;
    else
        engine::Log::warning(
            "[FOVController::Awake] No main camera: tag the scene's camera \"MainCamera\" to fit its field "
            "of view.");
}

void FOVController::reflect(engine::TypeBuilder<FOVController>& t) {
    t.field("fov_IPad", &FOVController::fov_IPad)
        .field("fov_1080", &FOVController::fov_1080)
        .field("fov_IPhoneX", &FOVController::fov_IPhoneX)
        .field("currentFOV", &FOVController::m_currentFOV);
}

ENGINE_TYPE(FOVController, engine::Component)
