// Singletons: one manager of a kind, found from anywhere with `T::instance()`.
//
//   BaseSingleton<T>         scene-scoped: each scene brings its own copy and it goes with its
//                            scene. A surplus copy removes only its own component.
//   SingletonDontDestroy<T>  persistent: the first copy's object survives every scene load; a
//                            copy met later is destroyed with its whole object.
//
// The scenes are loaded from text, as they would be from assets/scenes/*.json.

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/SingletonDontDestroy.h"

#include <cstdio>
#include <string>

// One per level: knows the level it runs.
class LevelManager : public Telvo::BaseSingleton<LevelManager> {
public:
    int level = 0;
    static void reflect(engine::TypeBuilder<LevelManager>& t) { t.field("level", &LevelManager::level); }
};
// Scene files create components by their registered name and set fields by name.
ENGINE_TYPE(LevelManager, engine::Component)

// One for the whole run: its state outlives the levels.
class AudioManager : public Telvo::SingletonDontDestroy<AudioManager> {
public:
    float volume = 1.0f;
    static void reflect(engine::TypeBuilder<AudioManager>& t) { t.field("volume", &AudioManager::volume); }
};
ENGINE_TYPE(AudioManager, engine::Component)

// Level 1 carries a second LevelManager by mistake; level 2 carries its own AudioManager, as
// every level that can be started on its own must.
const char* kLevel1 = R"({"objects": [
  {"id": 1, "name": "Managers", "components": [{"type": "LevelManager", "fields": {"level": 1}}]},
  {"id": 2, "name": "Stray", "components": [{"type": "LevelManager", "fields": {"level": 99}}]},
  {"id": 3, "name": "Audio", "components": [{"type": "AudioManager", "fields": {"volume": 0.8}}]}]})";
const char* kLevel2 = R"({"objects": [
  {"id": 1, "name": "Managers", "components": [{"type": "LevelManager", "fields": {"level": 2}}]},
  {"id": 2, "name": "Audio", "components": [{"type": "AudioManager", "fields": {"volume": 0.1}}]}]})";

// Loads take effect at the end of the frame.
void load(engine::Runtime& rt, const char* text, const char* path) {
    auto op = engine::Scenes::loadFromText(text, path);
    rt.step(1);
    std::printf("loaded %s\n", path);
    if (!op->error().empty()) std::printf("  load failed: %s\n", op->error().c_str());
}

int main() {
    {
        engine::Runtime rt;

        load(rt, kLevel1, "scenes/Level1");
        std::printf("  LevelManager::instance()->level = %d\n", LevelManager::instance()->level);
        engine::SceneObject* stray = rt.find("Stray");
        std::printf("  the stray copy removed its component, its object stays: %s, component %s\n",
                    stray ? "object kept" : "object gone",
                    stray && stray->getComponent<LevelManager>() ? "kept" : "gone");
        std::printf("  AudioManager volume %.1f, persistent: %s\n", AudioManager::instance()->volume,
                    AudioManager::instance()->sceneObject().isPersistent() ? "yes" : "no");

        AudioManager::instance()->volume = 0.5f;  // state gathered at run time
        engine::Ref<LevelManager> oldLevel(LevelManager::instance());

        load(rt, kLevel2, "scenes/Level2");
        const int level = LevelManager::instance()->level;
        const float volume = AudioManager::instance()->volume;
        const std::size_t audioManagers = rt.findObjectsOfType<AudioManager>().size();
        std::printf("  level 1's manager went with its scene: %s\n", oldLevel ? "no" : "yes");
        std::printf("  LevelManager::instance()->level = %d\n", level);
        std::printf("  AudioManager volume %.1f: the original kept its state, level 2's copy is gone\n",
                    volume);

        // From the moment the application quits, no manager is handed out any more.
        rt.quit();
        std::printf("after quit: LevelManager::instance() is %s\n",
                    LevelManager::instance() ? "set" : "null");

        std::printf("singletons: done, level %d, volume %.1f, %zu AudioManager\n", level, volume,
                    audioManagers);
    }
    return 0;
}
