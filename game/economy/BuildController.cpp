/*
 * Turns blocks from a visiting vehicle into a building's progress, kept in buildingInfo. At start
 * the manager supplies the record before the counter, material and trigger are set from it.
 * Entering starts one routine that takes a block per step until the building is done, the stack is
 * empty or the vehicle has left. Progress counts when a block leaves the stack, so its landing
 * changes no numbers. Changes reach the manager directly through recordChanged, and as a save
 * event when the record differs from the one last sent.
 */
#include "game/economy/BuildController.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/TelvoExtensions.h"
#include "game/economy/BuildManager.h"
#include "game/flow/Events.h"
#include "game/cameras/CloseUpFraming.h"
#include "game/economy/TriggerZone.h"
#include "game/flow/Tags.h"
#include "game/harvest/StackController.h"

#include <string>

namespace {
// Changes the default blend of the main camera's brain, not of this site's camera alone; without a
// camera or brain it does nothing.
void setMainBlendTime(float seconds) {
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* brain = cam->getComponent<engine::CameraBrain>()) brain->defaultBlend.time = seconds;
}
}  // namespace

void BuildController::start() {
    // The manager's load must come first: this site shows whatever record it holds now.
    if (BuildManager* manager = BuildManager::instance()) manager->registerSite(*this);
    // Copied after the load, so that the record just read does not count as a change to report.
    lastSent_ = buildingInfo;

    buildingCam.reset(getComponentInChildren<engine::VirtualCamera>());
    if (engine::SceneObject* model = buildingMainModel.get()) buildingRenderer.reset(model->getComponent<engine::Renderer>());
    // The close-up shows the building from outside (following the vehicle would put the camera
    // inside it).
    const engine::Bounds drawn = TriggerZone::fit(*this, {triggerAreaModel.get()});
    if (engine::VirtualCamera* cam = buildingCam.get()) CloseUpFraming::place(*cam, drawn);
    UpdateBuildingUI();
    // With a cost of 10, the restart leaves 10 blocks needed and progress 0. It returns early
    // because the switch-off of a finished site cannot apply to it.
    if (resetBuilding) {
        buildingInfo.buildingCurrentCost = buildingInfo.buildingCost;
        buildingInfo.buildingAplha = 0;
        // The restart is what the store saves next, not the record it loaded.
        if (BuildManager* manager = BuildManager::instance()) manager->recordChanged();
        lastSent_ = buildingInfo;
        UpdateBuildingUI();
        return;
    }
    // A building loaded as finished gets no further visits: with its collider off, nothing enters
    // the trigger to start the routine.
    if (complete()) {
        if (engine::WorldText* counter = buildingUI.get()) counter->sceneObject().setActive(false);
        if (engine::SceneObject* marker = triggerAreaModel.get()) marker->setActive(false);
        if (auto* c = getComponent<engine::Collider>()) c->setEnabled(false);
    }
    setAlpha();
}

void BuildController::UpdateBuildingUI() {
    engine::WorldText* counter = buildingUI.get();
    if (!counter) return;
    // The record counts down while the text counts up: with 10 needed and 7 left it reads "3/10".
    counter->setText(std::to_string(buildingInfo.buildingCost - buildingInfo.buildingCurrentCost) + "/" +
                     std::to_string(buildingInfo.buildingCost));
}

void BuildController::setAlpha() {
    // Progress is inverted for the material: 0.3 built sets the parameter to 0.7.
    if (engine::Renderer* r = buildingRenderer.get()) r->material().setFloat(kAlphaParameter, 1.0f - buildingInfo.buildingAplha);
}

void BuildController::sendSaveEvent() {
    // One event per change: a finished site reports its completion, and then the exit its
    // switched-off trigger causes, with nothing new to save.
    const BuildingInfo& r = buildingInfo;
    // Exact float comparison works here because lastSent_ is a copy of the record, not a value
    // computed again.
    if (r.buildingCost == lastSent_.buildingCost && r.buildingCurrentCost == lastSent_.buildingCurrentCost &&
        r.buildingAplha == lastSent_.buildingAplha)
        return;
    // Updated before the dispatch, so a listener that leads back here finds nothing new and sends
    // no second event.
    lastSent_ = r;
    Telvo::Event<engine::Object*> e(Events::SAVE_BUILDING_DATA, this);
    Telvo::TelvoExtensions::dispatchEvent(*this, e);
}

void BuildController::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.sceneObject();
    if (o.compareTag(Tags::PLAYER)) {
        // canBuild and the stack are set before the routine starts, as its first pass reads both
        // and would end without them.
        canBuild = true;
        stack.reset(o.getComponentInChildren<StackController>());
        // Back inside before the last visit's routine ended: that one goes on.
        slots_.start(*this, "build", build(build_Rate));
        // The blend time is set before the priority rises, so that the switch to the close-up
        // already uses it.
        setMainBlendTime(kCameraBlendSeconds);
        if (engine::VirtualCamera* cam = buildingCam.get()) cam->setPriority(kCameraPriorityInside);
    }
    if (o.compareTag(Tags::DROPED_HAIR)) {
        o.setActive(false);
        engine::destroy(&o, kBlockRemoveDelay);
    }
}

void BuildController::onTriggerExit(engine::Collider& other) {
    if (!other.sceneObject().compareTag(Tags::PLAYER)) return;
    if (engine::VirtualCamera* cam = buildingCam.get()) cam->setPriority(kCameraPriorityOutside);
    // A routine waiting between blocks is not stopped here; it sees the flag when it wakes and
    // takes no further block.
    canBuild = false;
    sendSaveEvent();
}

engine::Routine BuildController::build(float rate) {
    for (;;) {
        // Fetched again on each pass, since the stack may have gone or been replaced by another
        // vehicle's during the wait.
        StackController* s = stack.get();
        if (canBuild && s && !s->stackedHair.empty() && buildingInfo.buildingAplha < 1.0f) {
            s->UnStactToBuilding(transform());
            // With 10 needed, going from 7 left to 6 gives progress 0.4. At 0 left the division
            // yields exactly 1, the value complete() tests for.
            buildingInfo.buildingCurrentCost -= 1;
            // A site authored with no need is complete at its first block.
            buildingInfo.buildingAplha =
                buildingInfo.buildingCost > 0
                    ? static_cast<float>(buildingInfo.buildingCost - buildingInfo.buildingCurrentCost) /
                          static_cast<float>(buildingInfo.buildingCost)
                    : 1.0f;
            setAlpha();
            // The block has left the stack: its delivery is committed with the frame.
            if (BuildManager* manager = BuildManager::instance()) manager->recordChanged();
            UpdateBuildingUI();
            co_await engine::seconds(rate);
            continue;
        }
        // Reached when no block can be taken. If the building is unfinished the routine just ends,
        // so a stack refilled while inside is not used until the next entry.
        if (complete()) {
            if (BuildManager* manager = BuildManager::instance()) manager->recordChanged();
            if (engine::WorldText* counter = buildingUI.get()) counter->sceneObject().setActive(false);
            if (engine::SceneObject* model = buildingMainModel.get()) model->setActive(true);
            if (engine::SceneObject* marker = triggerAreaModel.get()) marker->setActive(false);
            co_await engine::seconds(kReleaseDelay);
            // If the vehicle left during the delay, its exit has already sent this record and
            // nothing is sent here.
            sendSaveEvent();
            if (engine::VirtualCamera* cam = buildingCam.get()) cam->setPriority(kCameraPriorityOutside);
            if (auto* c = getComponent<engine::Collider>()) c->setEnabled(false);
        }
        co_return;
    }
}

void BuildController::reflect(engine::TypeBuilder<BuildController>& t) {
    t.field("buildingInfo", &BuildController::buildingInfo)
        .field("buildingMainModel", &BuildController::buildingMainModel)
        .field("triggerAreaModel", &BuildController::triggerAreaModel)
        .field("buildingRenderer", &BuildController::buildingRenderer)
        .field("stack", &BuildController::stack)
        .field("build_Rate", &BuildController::build_Rate)
        .field("canBuild", &BuildController::canBuild)
        .field("buildingUI", &BuildController::buildingUI)
        .field("resetBuilding", &BuildController::resetBuilding)
        .field("buildingCam", &BuildController::buildingCam);
}

ENGINE_TYPE(BuildController, engine::Component)
