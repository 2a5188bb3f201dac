#pragma once
// Decides when the player's progress reaches the disk. Game code never saves in the middle of a
// frame: it asks for a save (request), which marks the store dirty, and the end of the frame
// commits everything that changed — every changed save file and the pending preferences (coin
// balance, prices, steps, "Level_Reset") — in one all-or-nothing commit, so that a relaunch
// finds the state of one frame boundary. At most one commit a frame; while something keeps
// changing (coins paid one per frame) no more often than the preference store's flush interval.
// Quitting, SIGTERM/SIGINT, closing the window and going to the background commit at once.
//
// One per runtime (a runtime module, made by the save-data store when it wakes). While it exists
// the preference store leaves its frame-end flushes to these commits.

#include "engine/core/Runtime.h"

#include <functional>
#include <utility>

namespace engine {
class PrefsStore;
}

class SaveCoordinator : public engine::RuntimeModule {
public:
    SaveCoordinator();

    // Marks the progress dirty; the end of this frame commits it (or the end of the first frame
    // after the flush interval, when the last commit was more recent). Without a runtime, nothing.
    static void request();
    // The same, committed at the end of this frame whatever the interval: a level change.
    static void requestAtFrameEnd();
    // Commits what is dirty at once (quit, pause, background). Without a runtime, nothing.
    static void commitNow();

    // Commits made by this runtime (for tests and the run's summary).
    [[nodiscard]] int commits() const noexcept { return commits_; }
    [[nodiscard]] bool dirty() const;
    // Called after every commit (for the run's own reports); one listener, replaced by the next.
    void setCommitListener(std::function<void()> listener) { listener_ = std::move(listener); }

    void onEndOfFrame() override;
    void onApplicationQuit() override;
    // Before the preference store (1000): its pending changes go out with this commit.
    [[nodiscard]] int order() const override { return 900; }

private:
    void commit();

    engine::Runtime* runtime_ = nullptr;
    bool dirty_ = false;
    bool urgent_ = false;
    int commits_ = 0;
    long long lastCommitFrame_ = -1;
    double lastCommit_ = -1e300;  // real seconds
    std::function<void()> listener_;
};
