/*
 * Builds the text key that identifies a job and lists the job's fields for reflection. The key
 * joins the manager's tag, jobKey and the names from Condition::nameOf().
 */
#include "framework/services/Job.h"

#include "engine/reflect/TypeRegistry.h"
#include "framework/services/TimeBasedActionManager.h"

namespace Telvo {

// Job "rate" with FREQUENCY and LEVEL_BASED ends in "rateFREQUENCYLEVEL_BASED"; a NONE condition
// adds just "NONE". Levels, days and intervals are not part of the key, so jobs that differ only
// in those share one and need different jobKey values.
std::string Job::GetKey() const {
    std::string key = std::string(TimeBasedActionManager::TAG) + jobKey + Condition::nameOf(condition.conditionType);
    if (condition.conditionType == Condition::Type::ONE_TIME)
        key += Condition::nameOf(condition.oneTimeCondition);
    else if (condition.conditionType == Condition::Type::FREQUENCY)
        key += Condition::nameOf(condition.frequencyCondition);
    return key;
}

void Job::reflect(engine::TypeBuilder<Job>& t) {
    t.field("condition", &Job::condition)
        .field("jobScene", &Job::jobScene)
        .field("jobKey", &Job::jobKey)
        .field("groupId", &Job::groupId)
        .field("minLevel", &Job::minLevel)
        .field("maxLevel", &Job::maxLevel)
        .field("minPlayTime", &Job::minPlayTime)
        .field("afterDays", &Job::afterDays)
        .field("levelInterval", &Job::levelInterval)
        .field("connectionNeeds", &Job::connectionNeeds)
        .field("expend", &Job::expend)
        .field("onJobComplete", &Job::onJobComplete);
}

ENGINE_STRUCT(Job)

}  // namespace Telvo
