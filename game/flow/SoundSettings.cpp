/*
 * Carries the sound switch between the saved state and the current audio manager in both
 * directions. applyToManager() pushes the saved flag once per manager, at start and after scene
 * loads; lateUpdate() then copies later changes back and requests a save.
 */
#include "game/flow/SoundSettings.h"

#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/flow/SaveCoordinator.h"

void SoundSettings::awake() {
    SingletonDontDestroy<SoundSettings>::awake();
    // The base awake can leave this object destroyed, and a token already held means the listener
    // is registered; either way a second one must not be added.
    if (isDestroyed() || _sceneLoadedToken) return;
    // The listener holds a Ref instead of `this`, so a call after the component is gone does
    // nothing.
    engine::Ref<SoundSettings> self(this);
    _sceneLoadedToken =
        engine::Runtime::current().addSceneLoadedListener([self](engine::Scene&, engine::LoadSceneMode) {
            if (SoundSettings* s = self.get()) s->applyToManager();
        });
}

void SoundSettings::start() { applyToManager(); }

void SoundSettings::onDestroy() {
    if (_sceneLoadedToken)
        if (engine::Runtime* rt = engine::Runtime::currentOrNull())
            rt->removeSceneLoadedListener(_sceneLoadedToken);
    _sceneLoadedToken = 0;
    SingletonDontDestroy<SoundSettings>::onDestroy();
}

void SoundSettings::applyToManager() {
    Telvo::AudioManager* m = Telvo::AudioManager::instance();
    if (!m || m == _appliedTo.get()) return;
    Telvo::BaseDatabase* db = Telvo::BaseDatabase::instance();
    // Returning before `_appliedTo` is set leaves this manager open for the next attempt.
    if (!db) return;
    m->setIsSoundOn(db->getDatabaseSO().sound);
    _appliedTo = m;
}

void SoundSettings::lateUpdate() {
    // Until a manager has received the saved flag this is null, so its own initial switch cannot
    // overwrite the player's choice.
    Telvo::AudioManager* m = _appliedTo.get();
    Telvo::BaseDatabase* db = m ? Telvo::BaseDatabase::instance() : nullptr;
    if (!db) return;
    Telvo::BaseDataSO& state = db->getDatabaseSO();
    if (state.sound == m->isSoundOn()) return;
    state.sound = m->isSoundOn();
    SaveCoordinator::request();
}

void SoundSettings::reflect(engine::TypeBuilder<SoundSettings>&) {}

ENGINE_TYPE(SoundSettings, engine::Component)
