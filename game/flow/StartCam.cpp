#include "game/flow/StartCam.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"

namespace {

// Counts real seconds, so a changed game time scale does not alter the hold.
engine::Routine dropPriority(engine::VirtualCamera* camera) {
    // The routine belongs to the StartCam; the camera is on the same object, so it lives as long.
    co_await engine::realSeconds(StartCam::kHoldRealSeconds);
    camera->setPriority(StartCam::kPlayPriority);
}

engine::Routine announceStart(StartCam* self, float wait) {
    co_await engine::seconds(wait);
    engine::Log::info("[StartCam::initialize] START_GAME");
    Telvo::Event<engine::Object*> e(Events::START_GAME, self);
    Telvo::TelvoExtensions::dispatchEvent(*self, e);
}

}  // namespace

// A tagged object without a brain falls through to the wider search, whose result may still be
// null.
engine::CameraBrain* StartCam::mainBrain() {
    if (engine::SceneObject* main = engine::Runtime::current().findWithTag("MainCamera"))
        if (auto* brain = main->getComponent<engine::CameraBrain>()) return brain;
    return engine::findObjectOfType<engine::CameraBrain>();
}

engine::VirtualCamera* StartCam::virtualCamera() const { return getComponent<engine::VirtualCamera>(); }

void StartCam::awake() {
    const engine::VirtualCamera* vcam = virtualCamera();
    engine::CameraBrain* brain = mainBrain();
    if (!vcam || !brain) return;
    // What the brain's first step will show (it cuts to the first camera it shows), shown already
    // on the frames before it: otherwise they show the main camera's own placement.
    const engine::CameraPose pose = vcam->pose();
    brain->transform().setPositionAndRotation(pose.position, pose.rotation);
    if (auto* camera = brain->getComponent<engine::Camera>()) camera->fieldOfView = pose.fieldOfView;
}

void StartCam::initialize() {
    engine::VirtualCamera* vcam = virtualCamera();
    engine::CameraBrain* brain = mainBrain();
    if (vcam) vcam->setPriority(kStartPriority);
    // Set before the priority drops, so the sweep that the drop sets off uses this blend time.
    if (brain) brain->defaultBlend.time = kBlendSeconds;
    if (vcam) startRoutine(dropPriority(vcam));
    // At normal time scale the priority drops at 1 s and the 3 s sweep ends at about 4 s, so
    // START_GAME at 3 s comes while the view is still moving. Without a brain the same constant is
    // used.
    const float wait = brain ? brain->defaultBlend.time : kBlendSeconds;
    engine::Log::infoFormat("[StartCam::initialize] start view for {0} s, sweep of {1} s", kHoldRealSeconds, wait);
    startRoutine(announceStart(this, wait));
}

void StartCam::reflect(engine::TypeBuilder<StartCam>&) {}

ENGINE_TYPE(StartCam, engine::Component)
