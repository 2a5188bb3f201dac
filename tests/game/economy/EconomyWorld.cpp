/*
 * Builds the level that the economy tests play in and offers the helpers that act on it. launch()
 * ends the previous runtime, makes the data assets, then assembles the objects under an inactive
 * root and activates that root last, so that components wake with their references in place. The
 * pointers it fills belong to the current runtime and go stale at the next launch. A recorder
 * inside the level appends broadcast names to a list owned by the fixture, which sent() counts.
 */
#include "tests/game/economy/EconomyWorld.h"

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoExtensions.h"
#include "game/economy/BuildController.h"
#include "game/economy/BuildingData.h"
#include "game/economy/CoinUpdate.h"
#include "game/economy/GearData.h"
#include "game/economy/PieceData.h"
#include "game/economy/PieceManager.h"
#include "game/economy/PlayerGearController.h"
#include "game/flow/DataSO.h"
#include "game/flow/Database.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/Tags.h"
#include "game/harvest/StackController.h"
#include "game/player/ObjectRotator.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"

#include <algorithm>

namespace economy_test {

namespace {
// Writes the name of every economy broadcast into the world's list.
class EventRecorder : public engine::Component {
public:
    // Not owned. While it is null, add() drops the names.
    std::vector<std::string>* out = nullptr;

    // Runs when the level root is activated, so broadcasts before that moment are not in the list.
    void onEnable() override {
        using Telvo::TelvoExtensions;
        TelvoExtensions::addListener(*this, Events::UPDATE_COIN, &EventRecorder::onCoin);
        TelvoExtensions::addListener(*this, Events::OPEN_PIECE, &EventRecorder::onPiece);
        TelvoExtensions::addListener(*this, Events::LEVEL_COMPLETED, &EventRecorder::onLevel);
        TelvoExtensions::addListener(*this, Events::UPGRADE_GEAR, &EventRecorder::onGear);
        TelvoExtensions::addListener(*this, Events::SAVE_BUILDING_DATA, &EventRecorder::onBuilding);
    }
    void onCoin(engine::Object*, Telvo::Event<std::int32_t>& e) { add(e.eventName()); }
    void onPiece(engine::Object*, Telvo::Event<engine::SceneObject*>& e) { add(e.eventName()); }
    void onLevel(engine::Object*, Telvo::Event<engine::Object*>& e) { add(e.eventName()); }
    void onGear(engine::Object*, Telvo::Event<UpgradeUI::UpgradeType>& e) { add(e.eventName()); }
    void onBuilding(engine::Object*, Telvo::Event<engine::Object*>& e) { add(e.eventName()); }

private:
    void add(const std::string& name) {
        if (out) out->push_back(name);
    }
};

// Makes a pair of assets with equal numbers: the live one at `path` and its default at `path` +
// "Default", as in "data/BladeGearDefault". The default comes first because the live asset refers
// to it.
GearData& gearAsset(const char* path, UpgradeUI::UpgradeType type, int maxLevel, int increase) {
    auto& factory = engine::Resources::create<GearData>(std::string(path) + "Default");
    factory.gears.type = type;
    factory.gears.maxUpgradeLevel = maxLevel;
    factory.gears.increaseValue = increase;
    auto& live = engine::Resources::create<GearData>(path);
    live.gears.type = type;
    live.gears.maxUpgradeLevel = maxLevel;
    live.gears.increaseValue = increase;
    live.defaultGear.reset(&factory);
    return live;
}
}  // namespace

EconomyWorld::EconomyWorld() = default;

// Members are destroyed in reverse order of declaration, which would take `events` before the
// runtime. Ending the runtime here keeps the list alive for as long as the recorder can point to
// it.
EconomyWorld::~EconomyWorld() { rt.reset(); }

// Needs the scene and root that launch() sets. A null parent means the level root, not the top of
// the scene.
engine::SceneObject& EconomyWorld::make(const std::string& name, engine::Transform* parent) {
    engine::SceneObject& o = scene->createObject(name);
    o.transform().setParent(parent ? parent : &root->transform(), false);
    return o;
}

void EconomyWorld::launch(std::int32_t authoredCoin, const std::function<void()>& content) {
    if (rt) rt->quit();  // the player quits: what is dirty is committed
    // The old runtime goes before the new one opens the same data folder. The lists are cleared
    // after it, so broadcasts made while quitting do not count toward the new launch.
    rt.reset();
    events.clear();
    bladeModels.clear();
    engine::RuntimeOptions o;
    o.assetsDir = testing_support::assetsDir();
    o.dataDir = dataDir.path();
    rt = std::make_unique<engine::Runtime>(o);
    scene = &rt->createScene("Level");

    // Stands outside the inactive root, so it is already present when the level's components wake
    // and add their listeners.
    scene->createObject("Dispatcher").addComponent<Telvo::Dispatcher>();

    mainData = &engine::Resources::create<DataSO>("data/DataSO");
    mainData->version = 1;
    pieceData = &engine::Resources::create<PieceData>("data/PieceData");
    buildingData = &engine::Resources::create<BuildingData>("data/BuildingData");
    bladeData = &gearAsset("data/BladeGear", UpgradeUI::UpgradeType::blade, 6, 1);
    carriageData = &gearAsset("data/CarriageGear", UpgradeUI::UpgradeType::carriage, 5, 2);
    speedData = &gearAsset("data/SpeedGear", UpgradeUI::UpgradeType::speed, 5, 1);
    engine::SceneObject& store = scene->createObject("Database");
    // Inactive while it is filled, so that the store wakes with its complete list of assets rather
    // than an empty one.
    store.setActive(false);
    db = &store.addComponent<Database>();
    db->setSaveData({mainData, pieceData, buildingData, bladeData, carriageData, speedData});
    store.setActive(true);

    root = &scene->createObject("Level");
    // Must come before the first make(): children of an active root would wake one by one, half
    // configured.
    root->setActive(false);

    make("Recorder").addComponent<EventRecorder>().out = &events;
    game = &make("GameManager").addComponent<GameManager>();

    engine::SceneObject& hud = make("HUD");
    // Replaced before the label is made, since the label takes the address of this transform as
    // its parent.
    hud.replaceTransform<engine::RectTransform>();
    ui = &hud.addComponent<UIManager>();
    engine::SceneObject& label = make("Coins", &hud.transform());
    label.replaceTransform<engine::RectTransform>();
    coinLabel = &label.addComponent<engine::Text>();
    ui->coinUI.reset(coinLabel);

    coins = &make("Coins").addComponent<CoinUpdate>();
    // Has to be set before activation, as it is the balance a new installation starts with.
    coins->coin = authoredCoin;

    engine::SceneObject& camera = make("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({0, 30, 30});
    camera.transform().lookAt(engine::Vector3{0, 0, 0});
    camera.addComponent<engine::Camera>();
    brain = &camera.addComponent<engine::CameraBrain>();

    vehicle = &make("Vehicle");
    vehicle->setTag(Tags::PLAYER);
    vehicle->addComponent<engine::BoxCollider>().setSize({2, 1, 3});
    // Kinematic, so gravity and contacts do not move it away from where driveTo() puts it.
    vehicle->addComponent<engine::Rigidbody>().setIsKinematic(true);
    driver = &vehicle->addComponent<PlayerController>();
    driver->frontSpeed = 6;
    driver->currentSpeed = 6;
    driver->setEnabled(false);  // driven by the tests

    carriage = &make("Carriage", &vehicle->transform());
    stack = &carriage->addComponent<StackController>();
    stack->playerTransform.reset(&vehicle->transform());
    stack->capacity = 10;

    engine::SceneObject& blades = make("Blades", &vehicle->transform());
    // Four blade models with only the first active. The first three turn as a whole, while the
    // last has no rotator of its own and carries two turning children, so both layouts are
    // covered.
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& b = make("Blade" + std::to_string(i), &blades.transform());
        if (i < 3) {
            b.addComponent<ObjectRotator>().rotateSpeed = 100;
        } else {
            for (int c = 0; c < 2; ++c)
                make("Spinner" + std::to_string(c), &b.transform()).addComponent<ObjectRotator>().rotateSpeed = 100;
        }
        b.setActive(i == 0);
        bladeModels.push_back(&b);
    }
    engine::SceneObject& engineModel = make("Engine", &vehicle->transform());

    gear = &vehicle->addComponent<PlayerGearController>();
    PlayerGears blade;
    blade.type = UpgradeUI::UpgradeType::blade;
    // The order of the models matters: index 0 is the one left active above.
    for (engine::SceneObject* b : bladeModels) blade.gear.emplace_back(b);
    PlayerGears carriageGear;
    carriageGear.type = UpgradeUI::UpgradeType::carriage;
    carriageGear.gear.emplace_back(carriage);
    PlayerGears speed;
    speed.type = UpgradeUI::UpgradeType::speed;
    speed.gear.emplace_back(&engineModel);
    gear->gears = {blade, carriageGear, speed};
    // Listed in the same order of types as `gears`: blade, carriage, speed.
    gear->gear_Datas = {bladeData, carriageData, speedData};

    // Runs with the pointers above already set, so a test can change a component or add objects
    // that still wake together with the rest.
    if (content) content();
    root->setActive(true);
}

void EconomyWorld::stackBlocks(int n) {
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& block = scene->createObject("Block");
        block.transform().setParent(&carriage->transform(), false);
        // The list's size is the number of blocks already below, so the block must be placed
        // before it is added. With two stacked, the third sits at 1.0 + 0.5 * 2 = 2.0; blocks 0.4
        // high leave gaps of 0.1.
        block.transform().setLocalPosition({0, 1.0f + 0.5f * static_cast<float>(stack->stackedHair.size()), 0});
        block.setTag(Tags::STACKED_HAIR);
        auto& collider = block.addComponent<engine::BoxCollider>();
        collider.setSize({0.4f, 0.4f, 0.4f});
        collider.setEnabled(false);  // as on the carriage; a throw switches it on
        block.addComponent<engine::Rigidbody>().setIsKinematic(true);
        stack->stackedHair.emplace_back(&block);
        // Kept in step with the list by hand, because the blocks bypass the stack's own pickup.
        // Nothing here stops at `capacity`, so a caller can lay more than 10.
        stack->currentCapacity += 1;
    }
}

// A world position, so it holds whether the vehicle is still under the level root or has been
// released from it.
void EconomyWorld::driveTo(float x, float y, float z) { vehicle->transform().setPosition({x, y, z}); }

// Read from the game controller rather than from CoinUpdate, so it shows what the rest of the game
// sees.
std::int32_t EconomyWorld::balance() const { return game->currentCoin; }

std::string EconomyWorld::coinText() const { return coinLabel->text(); }

// Matches the whole name. The list starts empty at each launch, so earlier launches are not
// counted.
int EconomyWorld::sent(const std::string& eventName) const {
    return static_cast<int>(std::count(events.begin(), events.end(), eventName));
}

}  // namespace economy_test

