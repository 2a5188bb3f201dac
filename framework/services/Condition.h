#pragma once
// When a scheduled job is due: once (from a level or after some play time) or repeatedly (every
// few levels).

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

struct Condition {
    enum class Type : int { NONE = 0, ONE_TIME = 1, FREQUENCY = 2 };
    enum class OneTimeConditions : int { NONE = 0, MIN_LEVEL = 1, PLAY_TIME = 2, AFTER_DAYS = 3 };
    enum class FrequencyConditions : int { NONE = 0, LEVEL_BASED = 1, PLAY_TIME = 2, AFTER_DAYS = 3 };

    Type conditionType = Type::NONE;
    OneTimeConditions oneTimeCondition = OneTimeConditions::NONE;
    FrequencyConditions frequencyCondition = FrequencyConditions::NONE;

    [[nodiscard]] static const char* nameOf(Type t) noexcept;
    [[nodiscard]] static const char* nameOf(OneTimeConditions c) noexcept;
    [[nodiscard]] static const char* nameOf(FrequencyConditions c) noexcept;

    static void reflect(engine::TypeBuilder<Condition>& t);
};

}  // namespace Telvo
