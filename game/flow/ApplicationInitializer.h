#pragma once
// Starts the application: a persistent singleton in the first scene that initialises analytics and
// the frame rate in its creation step, runs the application's start hooks in its start step, and
// announces every scene load with "SceneLoaded" (payload: the scene; sender: this component).
//
// The four hooks are where an application adds language selection, configuration, game-data
// refresh and save handling; here they do nothing.

#include "framework/core/SingletonDontDestroy.h"

#include <cstddef>

namespace engine {
class Scene;
}

class ApplicationInitializer : public Telvo::SingletonDontDestroy<ApplicationInitializer> {
public:
    static constexpr const char* kSceneLoaded = "SceneLoaded";
    static constexpr int kTargetFrameRate = 60;

    // Registration, then analytics, then 60 frames per second.
    void awake() override;
    // Subscribes to / unsubscribes from the engine's scene-loaded notification.
    void onEnable() override;
    void onDisable() override;
    void start() override { applicationDidStart(); }
    // Regaining focus refreshes the game data; losing it does nothing.
    void onApplicationFocus(bool hasFocus) override;
    // The quit step, then the save hook.
    void onApplicationQuit() override;

    // No vertical sync, 60 frames per second, then setLanguage, setConfigData, updateGameData,
    // setDatabaseOperations in this order.
    void applicationDidStart();

    virtual void setLanguage() {}
    virtual void setConfigData() {}
    virtual void updateGameData() {}
    virtual void setDatabaseOperations() {}

private:
    void onSceneLoaded(engine::Scene& scene);

    int sceneLoadedToken_ = 0;
};
