#include "game/flow/SaveCoordinator.h"

#include "engine/platform/PrefsStore.h"
#include "framework/core/SingletonState.h"
#include "framework/persistence/BaseDatabase.h"

SaveCoordinator::SaveCoordinator() : runtime_(&engine::Runtime::current()) {
    runtime_->module<engine::PrefsStore>().holdFrameFlush(true);
}

void SaveCoordinator::request() {
    if (engine::Runtime* rt = engine::Runtime::currentOrNull()) rt->module<SaveCoordinator>().dirty_ = true;
}

void SaveCoordinator::requestAtFrameEnd() {
    if (engine::Runtime* rt = engine::Runtime::currentOrNull()) {
        SaveCoordinator& c = rt->module<SaveCoordinator>();
        c.dirty_ = c.urgent_ = true;
    }
}

void SaveCoordinator::commitNow() {
    if (engine::Runtime* rt = engine::Runtime::currentOrNull()) rt->module<SaveCoordinator>().commit();
}

bool SaveCoordinator::dirty() const {
    if (dirty_) return true;
    const auto* prefs = runtime_->findModule<engine::PrefsStore>();
    return prefs && prefs->hasPendingChanges();
}

void SaveCoordinator::onEndOfFrame() {
    if (!dirty()) return;
    const long long frame = runtime_->timeState().frameCount;
    if (frame == lastCommitFrame_) return;
    const double now = runtime_->timeState().realtime;
    if (urgent_ || runtime_->quitRequested() || now - lastCommit_ >= engine::PrefsStore::kFlushInterval) commit();
}

void SaveCoordinator::onApplicationQuit() { commit(); }

void SaveCoordinator::commit() {
    if (!dirty()) return;
    dirty_ = urgent_ = false;
    lastCommitFrame_ = runtime_->timeState().frameCount;
    lastCommit_ = runtime_->timeState().realtime;
    ++commits_;
    // The store stages the preferences into its own commit; without a store they go alone. The
    // registered store is asked for directly: once quitting has begun, instance() is empty.
    Telvo::BaseDatabase* db = Telvo::SingletonState<Telvo::BaseDatabase>::registered();
    if (!db && !runtime_->isQuitting()) db = Telvo::BaseDatabase::instance();
    if (db)
        db->saveGame();
    else if (auto* prefs = runtime_->findModule<engine::PrefsStore>())
        prefs->save();
    if (!listener_) return;
    // Moved out while it runs: it may set another listener, or ask for a commit.
    std::function<void()> listener = std::move(listener_);
    listener_ = nullptr;
    listener();
    if (!listener_) listener_ = std::move(listener);
}
