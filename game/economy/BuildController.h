#pragma once
// A building site (its collider is a trigger). While the vehicle stands inside, the close-up
// camera takes the view and one block is taken off the stack every build_Rate seconds; each
// block lowers the need by one and makes the model more solid ("_Alpha" = 1 - progress). When the
// need reaches zero the counter and the marker vanish, and 2 s later the camera is released and
// the site stops reacting.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineSlots.h"
#include "game/economy/BuildingInfo.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class Renderer;
class WorldText;
class VirtualCamera;
class Collider;
}  // namespace engine

class StackController;

class BuildController : public engine::Component {
public:
    static constexpr const char* kAlphaParameter = "_Alpha";
    static constexpr int kCameraPriorityInside = 20;
    static constexpr int kCameraPriorityOutside = 1;
    static constexpr float kCameraBlendSeconds = 1.0f;
    static constexpr float kReleaseDelay = 2.0f;  // from completion to releasing the camera
    static constexpr float kBlockRemoveDelay = 2.0f;

    BuildingInfo buildingInfo;  // replaced by the saved record at load
    engine::Ref<engine::SceneObject> buildingMainModel;
    engine::Ref<engine::SceneObject> triggerAreaModel;
    engine::Ref<engine::Renderer> buildingRenderer;  // from buildingMainModel
    engine::Ref<StackController> stack;             // the stack of the vehicle that entered last
    float build_Rate = 0.2f;                         // seconds between two blocks
    bool canBuild = false;                           // the vehicle is inside
    engine::Ref<engine::WorldText> buildingUI;       // "<delivered>/<needed>"
    bool resetBuilding = false;  // development setting: restart the building at every start-up
    engine::Ref<engine::VirtualCamera> buildingCam;

    void UpdateBuildingUI();

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    [[nodiscard]] bool complete() const noexcept { return buildingInfo.buildingAplha >= 1.0f; }

    static void reflect(engine::TypeBuilder<BuildController>& t);

private:
    engine::Routine build(float rate);
    void setAlpha();
    void sendSaveEvent();

    engine::RoutineSlots slots_;
    BuildingInfo lastSent_;  // the record as the last SAVE_BUILDING_DATA reported it
};
