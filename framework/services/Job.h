#pragma once
// One scheduled job: the screen it is tested at, when it is due, and its handler. The handler
// receives a continuation and calls it once the job is done (a prompt closed, say); only then does
// the next queued job run. Code listeners get the continuation; an authored call cannot take it,
// so a job handled only by authored calls ends its run.

#include "engine/ui/UIEvent.h"
#include "framework/services/Condition.h"
#include "framework/services/JobScene.h"

#include <functional>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

using JobContinuation = std::function<void()>;

class OnJobCompletedEvent : public engine::UIEvent<JobContinuation> {
public:
    // Whether anything listens: code listeners or authored calls.
    [[nodiscard]] bool hasListeners() const noexcept { return listenerCount() > 0 || !persistentCalls.empty(); }
};

struct Job {
    Condition condition;
    JobScene jobScene = JobScene::MENU;
    std::string jobKey = "key_???";
    // Level-based jobs of one non-zero group never stand in the queue together.
    int groupId = 0;
    // Threshold of a one-time job, base level of a level-based one.
    int minLevel = 0;
    // Level-based jobs run only below it; 0: no limit.
    int maxLevel = 0;
    // Minutes of play before a one-time play-time job.
    float minPlayTime = 0;
    int afterDays = 0;
    int levelInterval = 0;
    bool connectionNeeds = false;
    bool expend = false;
    OnJobCompletedEvent onJobComplete;

    // "TimeBasedAction_" + jobKey + the condition's names: TimeBasedAction_rateONE_TIMEMIN_LEVEL.
    [[nodiscard]] std::string GetKey() const;

    static void reflect(engine::TypeBuilder<Job>& t);
};

}  // namespace Telvo

namespace engine {
template <>
struct FieldCodec<Telvo::OnJobCompletedEvent> : FieldCodec<UIEvent<Telvo::JobContinuation>> {};
}  // namespace engine
