// Scheduled jobs: TimeBasedActionManager runs occasional jobs when the application announces a
// screen with "ON_JOB_SCENE_CHANGE": a rating prompt once from level 3, an offer every second
// level from level 2 (below level 9). Jobs run one at a time: each handler gets a continuation
// and calls it when it is done. What ran is kept in the preference store, so a relaunch does not
// ask for a rating again.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoConstants.h"
#include "framework/services/TimeBasedActionManager.h"

#include <cstdio>
#include <filesystem>
#include <string>

using Telvo::Condition;
using Telvo::Job;
using Telvo::JobScene;

namespace {

int runs = 0;

Telvo::TimeBasedActionManager& boot(engine::Runtime& rt) {
    engine::Scene& s = rt.createScene("Menu");
    s.createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
    auto& m = s.createObject("Jobs").addComponent<Telvo::TimeBasedActionManager>();
    Job rate;
    rate.jobKey = "rate";
    rate.condition.conditionType = Condition::Type::ONE_TIME;
    rate.condition.oneTimeCondition = Condition::OneTimeConditions::MIN_LEVEL;
    rate.minLevel = 3;
    Job offer;
    offer.jobKey = "offer";
    offer.condition.conditionType = Condition::Type::FREQUENCY;
    offer.condition.frequencyCondition = Condition::FrequencyConditions::LEVEL_BASED;
    offer.minLevel = 2;
    offer.levelInterval = 2;
    offer.maxLevel = 9;
    m.jobs = {rate, offer};
    for (Job& j : m.jobs) {
        const std::string key = j.jobKey;
        j.onJobComplete.addListener([key](Telvo::JobContinuation done) {
            ++runs;
            std::printf("    job %s runs (the prompt would show here), then continues\n", key.c_str());
            done();
        });
    }
    return m;
}

void menuAt(Telvo::TimeBasedActionManager& m, int level) {
    std::printf("  menu at level %d\n", level);
    m.dataSo.level = level;
    Telvo::Event<JobScene> e(Telvo::TelvoConstants::Events::ON_JOB_SCENE_CHANGE, JobScene::MENU);
    Telvo::Dispatcher::instance()->dispatch(nullptr, e);
}

}  // namespace

int main() {
    engine::Log::setConsoleOutput(false);
    const auto data = std::filesystem::temp_directory_path() / "trimlands-example-scheduler";
    std::filesystem::remove_all(data);
    engine::RuntimeOptions o;
    o.dataDir = data;
    {
        std::printf("first launch\n");
        engine::Runtime rt(o);
        auto& m = boot(rt);
        for (int level = 1; level <= 4; ++level) menuAt(m, level);
    }
    {
        std::printf("relaunch\n");
        engine::Runtime rt(o);
        auto& m = boot(rt);
        for (int level = 4; level <= 6; ++level) menuAt(m, level);
    }
    std::filesystem::remove_all(data);
    std::printf("scheduler: done, %d jobs ran\n", runs);
    return 0;
}
