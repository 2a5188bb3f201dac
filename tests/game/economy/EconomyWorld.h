#pragma once
// A small level built in code for the economy scenarios: the dispatcher, the save-data store with
// the economy's assets, the game controller, the menu manager with its coin counter, the coin
// balance, a main camera with its blender, and the vehicle (tagged "Player": a kinematic box with
// a disabled PlayerController, its gear controller and a carriage carrying the stack).
// relaunch() quits the runtime and starts a new one on the same data folder, as a new launch.

#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Text;
class Transform;
class CameraBrain;
}  // namespace engine
namespace Telvo {
class Dispatcher;
}

class BuildingData;
class CoinUpdate;
class DataSO;
class Database;
class GameManager;
class GearData;
class PieceData;
class PlayerController;
class PlayerGearController;
class StackController;
class UIManager;

namespace economy_test {

class EconomyWorld : public ::testing::Test {
protected:
    EconomyWorld();
    ~EconomyWorld() override;

    // A fresh runtime on the data folder with the common objects. `authoredCoin` is CoinUpdate's
    // authored starting balance; `beforeActivation` may author more content (it runs before the
    // objects are activated, so everything wakes up together as in a loaded scene).
    void launch(std::int32_t authoredCoin = 0, const std::function<void()>& content = {});
    void relaunch(std::int32_t authoredCoin = 0, const std::function<void()>& content = {}) {
        launch(authoredCoin, content);
    }
    void frames(int n, float dt = 1.0f / 60.0f) { rt->step(n, dt); }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // An object under the level root (inactive until launch() activates the root).
    engine::SceneObject& make(const std::string& name, engine::Transform* parent = nullptr);
    // Blocks laid on the carriage, as the stack would have placed them.
    void stackBlocks(int n);
    // Moves the vehicle (its physics picks the move up at the next step).
    void driveTo(float x, float y, float z);
    [[nodiscard]] std::int32_t balance() const;
    [[nodiscard]] std::string coinText() const;
    // Number of broadcasts of `eventName` seen since launch.
    [[nodiscard]] int sent(const std::string& eventName) const;

    testing_support::TempDir dataDir;
    std::unique_ptr<engine::Runtime> rt;
    engine::Scene* scene = nullptr;
    engine::SceneObject* root = nullptr;

    Database* db = nullptr;
    DataSO* mainData = nullptr;
    PieceData* pieceData = nullptr;
    BuildingData* buildingData = nullptr;
    GearData* bladeData = nullptr;
    GearData* carriageData = nullptr;
    GearData* speedData = nullptr;

    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    engine::Text* coinLabel = nullptr;
    CoinUpdate* coins = nullptr;
    engine::CameraBrain* brain = nullptr;

    engine::SceneObject* vehicle = nullptr;
    PlayerController* driver = nullptr;
    PlayerGearController* gear = nullptr;
    engine::SceneObject* carriage = nullptr;
    StackController* stack = nullptr;
    std::vector<engine::SceneObject*> bladeModels;

    std::vector<std::string> events;  // names of the economy's broadcasts, in order
};

}  // namespace economy_test
