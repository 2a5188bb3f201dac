#pragma once
// The scheduler of occasional jobs (a rating prompt once from level 3, an offer every few levels).
// Jobs are authored as a list; when the application announces a screen change with
// "ON_JOB_SCENE_CHANGE" (payload: the JobScene), the jobs of that screen that are due join a
// first-in first-out queue, and the queue runs one job at a time: each job's handler gets a
// continuation, and calling it starts the next job. What ran is kept in the preference store under
// "TimeBasedAction_" keys (1 for a one-time job, the level of the last run for a level-based one),
// so a job that ran is not run again after a relaunch.
//
// The progress the tests use (`dataSo`) is filled by the application before it announces a screen.

#include "engine/core/Component.h"
#include "framework/core/Event.h"
#include "framework/services/Job.h"
#include "framework/services/TimebasedData.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class TimeBasedActionManager : public engine::Component {
public:
    static constexpr const char* TAG = "TimeBasedAction_";

    // Jobs found due and not yet run, as positions in `jobs`.
    std::deque<std::size_t> pendingJobs;
    TimebasedData dataSo;
    std::vector<Job> jobs;

    void onEnable() override;
    void onDisable() override;

    // What "ON_JOB_SCENE_CHANGE" does: queue the due jobs of `scene`, then run the queue.
    void onJobSceneChange(JobScene scene);

    static void reflect(engine::TypeBuilder<TimeBasedActionManager>& t);

private:
    void onSceneEvent(engine::Object* sender, Event<JobScene>& e);
    [[nodiscard]] bool isDue(const Job& job) const;
    [[nodiscard]] bool levelTest(const Job& job) const;
    [[nodiscard]] bool networkTest(const Job& job) const;
    [[nodiscard]] bool isQueued(std::size_t index) const;
    void runQueue();
};

}  // namespace Telvo
