/*
 * Turns the three condition enums into fixed names and lists the fields of Condition for
 * reflection. The names are more than labels: Job::GetKey() joins them into a job's key, so
 * changing one of these strings changes the keys built from it.
 */
#include "framework/services/Condition.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

const char* Condition::nameOf(Type t) noexcept {
    switch (t) {
        case Type::NONE: return "NONE";
        case Type::ONE_TIME: return "ONE_TIME";
        case Type::FREQUENCY: return "FREQUENCY";
    }
    // Reached only by an integer cast to the enum that matches no enumerator; the result is then
    // an empty string, never null.
    return "";
}

const char* Condition::nameOf(OneTimeConditions c) noexcept {
    switch (c) {
        case OneTimeConditions::NONE: return "NONE";
        case OneTimeConditions::MIN_LEVEL: return "MIN_LEVEL";
        case OneTimeConditions::PLAY_TIME: return "PLAY_TIME";
        case OneTimeConditions::AFTER_DAYS: return "AFTER_DAYS";
    }
    return "";
}

// PLAY_TIME and AFTER_DAYS give the same text as in the one-time overload; the type's name in
// front keeps the two kinds apart in a key.
const char* Condition::nameOf(FrequencyConditions c) noexcept {
    switch (c) {
        case FrequencyConditions::NONE: return "NONE";
        case FrequencyConditions::LEVEL_BASED: return "LEVEL_BASED";
        case FrequencyConditions::PLAY_TIME: return "PLAY_TIME";
        case FrequencyConditions::AFTER_DAYS: return "AFTER_DAYS";
    }
    return "";
}

void Condition::reflect(engine::TypeBuilder<Condition>& t) {
    t.field("conditionType", &Condition::conditionType)
        .field("oneTimeCondition", &Condition::oneTimeCondition)
        .field("frequencyCondition", &Condition::frequencyCondition);
}

ENGINE_STRUCT(Condition)

}  // namespace Telvo
