#pragma once
// The harvest field scene (assets/scenes/HarvestField.json) loaded into a test runtime, with
// handles on its parts and a finger on its joystick. Tests steer by screen direction, as a
// player does: up is world -Z, right is world -X.

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "game/flow/LayerMasks.h"
#include "game/harvest/HairCut.h"
#include "game/harvest/StackController.h"
#include "game/player/PlayerController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace harvest_test {

struct HarvestField {
    engine::SceneObject* vehicle = nullptr;
    PlayerController* player = nullptr;
    StackController* stack = nullptr;
    std::vector<HairCut*> tufts;

    // Loads the scene at the end of the next frame and runs that frame and one more (starts).
    void load(engine::Runtime& rt) {
        rt_ = &rt;
        LayerMasks::applyCollisionMatrix();  // as the game's start-up sets it
        const std::string text =
            testing_support::readFile(testing_support::assetsDir() / "scenes/HarvestField.json");
        auto op = engine::Scenes::loadFromText(text, "scenes/HarvestField.json");
        rt.step(2);
        ASSERT_TRUE(op->isDone() && op->error().empty()) << op->error();
        vehicle = rt.find("Vehicle");
        ASSERT_NE(vehicle, nullptr);
        player = vehicle->getComponent<PlayerController>();
        stack = vehicle->getComponentInChildren<StackController>();
        tufts = rt.findObjectsOfType<HairCut>();
        ASSERT_TRUE(player && stack);
    }

    // The finger: pressed in the lower middle of the screen (a frame of its own), then moved to
    // `dir` away from there; the joystick reads that direction until the finger moves again.
    void steer(engine::Vector2 dir) {
        const engine::Vector2 press(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.3f);
        if (!down_) {
            engine::Input::pushTouch(0, engine::TouchPhase::Began, press);
            rt_->step(1);
            down_ = true;
        }
        engine::Input::pushTouch(0, engine::TouchPhase::Moved, press + dir * 400.0f);
    }
    void release() {
        if (!down_) return;
        const engine::Vector2 press(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.3f);
        engine::Input::pushTouch(0, engine::TouchPhase::Ended, press);
        down_ = false;
    }

private:
    engine::Runtime* rt_ = nullptr;
    bool down_ = false;
};

}  // namespace harvest_test
