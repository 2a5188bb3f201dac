/*
 * Picks the jobs that are due when a screen is announced and runs them one after another. The
 * event handler walks the job list, tests each job against the progress in dataSo and the stored
 * preferences, and puts the positions of due jobs in pendingJobs. runQueue then takes the front
 * job, records it as run and hands its listeners a continuation that calls runQueue again. The
 * listener is attached in onEnable and removed in onDisable.
 */
#include "framework/services/TimeBasedActionManager.h"

#include "engine/core/Ref.h"
#include "engine/platform/Network.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/TelvoConstants.h"
#include "framework/core/TelvoExtensions.h"
#include "framework/core/Utils.h"

#include <algorithm>
#include <memory>

namespace Telvo {

namespace {

using Type = Condition::Type;
using OneTime = Condition::OneTimeConditions;
using Frequency = Condition::FrequencyConditions;

bool isLevelBased(const Job& j) {
    return j.condition.conditionType == Type::FREQUENCY && j.condition.frequencyCondition == Frequency::LEVEL_BASED;
}

// Whole minutes of play since `initialPlayTime`: a job waiting 90 minutes runs after 90 minutes,
// not whenever the clock's minute hand passes 30.
long long minutesPlayed(std::int64_t initialPlayTime) {
    // Integer division drops the rest: 119 seconds count as 1 minute.
    return (Utility::Utils::timestamp() - initialPlayTime) / 60;
}

}  // namespace

void TimeBasedActionManager::onEnable() {
    TelvoExtensions::addListener(*this, TelvoConstants::Events::ON_JOB_SCENE_CHANGE,
                                 &TimeBasedActionManager::onSceneEvent);
}

void TimeBasedActionManager::onDisable() {
    TelvoExtensions::removeListener(*this, TelvoConstants::Events::ON_JOB_SCENE_CHANGE,
                                    &TimeBasedActionManager::onSceneEvent);
}

void TimeBasedActionManager::onSceneEvent(engine::Object*, Event<JobScene>& e) { onJobSceneChange(e.data()); }

void TimeBasedActionManager::onJobSceneChange(JobScene scene) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        // A job still waiting from an earlier announcement is not queued twice. Jobs join the
        // queue during this loop and levelTest looks at the queue, so within a group the job
        // listed first wins.
        if (job.jobScene != scene || isQueued(i) || !isDue(job)) continue;
        pendingJobs.push_back(i);
    }
    runQueue();
}

bool TimeBasedActionManager::isQueued(std::size_t index) const {
    return std::find(pendingJobs.begin(), pendingJobs.end(), index) != pendingJobs.end();
}

bool TimeBasedActionManager::networkTest(const Job& job) const {
    return !job.connectionNeeds ||
           engine::Network::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool TimeBasedActionManager::levelTest(const Job& job) const {
    const int level = dataSo.level;
    const int distance = level - job.minLevel;
    bool onInterval;
    if (job.levelInterval == 0)
        onInterval = level == job.minLevel;
    else if (job.levelInterval == -1)
        onInterval = true;
    else
        onInterval = distance % job.levelInterval == 0;
    // With minLevel 3 and levelInterval 5, level 13 gives distance 10 and passes, while level 14
    // leaves a remainder of 1 and fails. An interval of 0 accepts minLevel alone, and -1 accepts
    // every level.
    if (!onInterval) return false;
    // runQueue stores the level of the last run under this key, so announcing the screen again at
    // the same level does not repeat the job.
    if (level == engine::Prefs::getInt(job.GetKey(), 0)) return false;
    // maxLevel is exclusive, and 0 means no upper limit: with maxLevel 10 the last possible level
    // is 9.
    if (job.maxLevel != 0 && level >= job.maxLevel) return false;
    // Group 0 means no group; of any other group only one level-based job can join while another
    // member waits.
    if (job.groupId != 0) {
        for (std::size_t queued : pendingJobs)
            if (queued < jobs.size() && jobs[queued].groupId == job.groupId) return false;
    }
    return true;
}

bool TimeBasedActionManager::isDue(const Job& job) const {
    switch (job.condition.conditionType) {
        case Type::NONE: return job.condition.frequencyCondition == Frequency::LEVEL_BASED;
        case Type::ONE_TIME:
            if (engine::Prefs::getInt(job.GetKey(), 0) == 1) return false;
            if (job.condition.oneTimeCondition == OneTime::MIN_LEVEL)
                return dataSo.level >= job.minLevel && networkTest(job);
            // minPlayTime is in minutes, as it is compared with whole minutes played.
            if (job.condition.oneTimeCondition == OneTime::PLAY_TIME)
                return job.minPlayTime <= static_cast<float>(minutesPlayed(dataSo.initialPlayTime)) &&
                       networkTest(job);
            return false;
        case Type::FREQUENCY:
            if (job.condition.frequencyCondition == Frequency::LEVEL_BASED) return levelTest(job) && networkTest(job);
            return false;
    }
    return false;
}

void TimeBasedActionManager::runQueue() {
    while (!pendingJobs.empty()) {
        const std::size_t index = pendingJobs.front();
        // The job leaves the queue before its handler runs, so a handler that calls its
        // continuation straight away starts the next job and not this one again.
        pendingJobs.pop_front();
        if (index >= jobs.size()) continue;  // the list shrank while the job waited
        Job& job = jobs[index];
        const OneTime oneTime = job.condition.oneTimeCondition;
        // The run is saved before the handler is invoked, so the job counts as run even when the
        // handler never calls its continuation.
        if (isLevelBased(job)) {
            engine::Prefs::setInt(job.GetKey(), dataSo.level);
            engine::Prefs::save();
        } else if (job.condition.conditionType == Type::ONE_TIME &&
                   (oneTime == OneTime::MIN_LEVEL || oneTime == OneTime::PLAY_TIME)) {
            engine::Prefs::setInt(job.GetKey(), 1);
            engine::Prefs::save();
        }
        if (!job.onJobComplete.hasListeners()) return;
        // Each continuation runs the next job once; a handler that calls it twice does not skip one.
        auto used = std::make_shared<bool>(false);
        // The handler may keep the continuation and call it late; the Ref lets it find out that
        // the manager is gone, where a plain pointer would dangle.
        engine::Ref<TimeBasedActionManager> self(this);
        job.onJobComplete.invoke([self, used] {
            if (*used) return;
            *used = true;
            if (TimeBasedActionManager* m = self.get()) m->runQueue();
        });
        // The loop repeats only to skip stale positions; after a started job the continuation
        // carries the queue on.
        return;
    }
}

void TimebasedData::reflect(engine::TypeBuilder<TimebasedData>& t) {
    t.field("level", &TimebasedData::level).field("initialPlayTime", &TimebasedData::initialPlayTime);
}

ENGINE_STRUCT(TimebasedData)

void TimeBasedActionManager::reflect(engine::TypeBuilder<TimeBasedActionManager>& t) {
    // The progress and the job list are registered; pendingJobs is not.
    t.field("dataSo", &TimeBasedActionManager::dataSo).field("jobs", &TimeBasedActionManager::jobs);
}

ENGINE_TYPE(TimeBasedActionManager, engine::Component)

}  // namespace Telvo
