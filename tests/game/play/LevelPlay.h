#pragma once
// One generated level scene loaded into a test runtime and played until the vehicle is released
// (the start sweep and the opening of the start pieces are over), with a finger on the joystick.
// Steering is by screen direction, as a player does: up is world -Z, right is world -X.

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Joystick.h"
#include "game/flow/DataSO.h"
#include "game/player/PlayerController.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace level_play {

class LevelPlay : public testing_support::RuntimeTest {
protected:
    // Loads "scenes/Level<n>.json" as it is checked in and runs its first two frames.
    void loadLevel(int n) {
        engine::Screen::setResolution(540, 960);
        const std::string path = fmt::format("scenes/Level{0}", n);
        const std::string text = testing_support::readFile(testing_support::assetsDir() / (path + ".json"));
        auto op = engine::Scenes::loadFromText(text, path);
        frames(1);
        // The store has read the saves: make level n the saved one, so that level progression
        // keeps this scene instead of switching to the saved level.
        static_cast<DataSO*>(engine::AssetDatabase::current().load("data/DataSO"))->level = n;
        frames(1);
        ASSERT_TRUE(op->isDone() && op->error().empty()) << op->error();
        vehicle = rt->find("Vehicle");
        ASSERT_NE(vehicle, nullptr);
        player = vehicle->getComponent<PlayerController>();
        ASSERT_NE(player, nullptr);
    }
    // Runs frames until the opening animation has released the vehicle and the joystick is shown.
    void untilReleased() {
        const auto ready = [&] {
            engine::Joystick* stick = player->joystick.get();
            return player->enabled() && stick && stick->sceneObject().activeInHierarchy();
        };
        for (int i = 0; i < 60 * 20 && !ready(); ++i) frames(1);
        ASSERT_TRUE(ready()) << "the vehicle was never released";
    }
    // The finger: pressed in the lower middle of the screen (a frame of its own), then held `dir`
    // away from there.
    void steer(engine::Vector2 dir) {
        const engine::Vector2 press = pressPoint();
        if (!down_) {
            engine::Input::pushTouch(0, engine::TouchPhase::Began, press);
            frames(1);
            down_ = true;
        }
        engine::Input::pushTouch(0, engine::TouchPhase::Moved, press + dir * 200.0f);
    }
    void release() {
        if (!down_) return;
        engine::Input::pushTouch(0, engine::TouchPhase::Ended, pressPoint());
        down_ = false;
    }
    static engine::Vector2 pressPoint() {
        return {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.3f};
    }

    engine::SceneObject* vehicle = nullptr;
    PlayerController* player = nullptr;

private:
    bool down_ = false;
};

}  // namespace level_play
