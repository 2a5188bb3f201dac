#pragma once
// The named kinds of haptic feedback; each platform bridge turns them into a vibration.

#include <cstdint>

namespace Telvo {

enum class HapticFeedbackType : std::int32_t {
    FeedbackLight = 0,
    FeedbackMedium = 1,
    FeedbackHeavy = 2,
    FeedbackSoft = 3,
    FeedbackRigid = 4,
    FeedbackSuccess = 5,
    FeedbackWarning = 6,
    FeedbackError = 7,
    FeedbackSelection = 8,
};

// "FeedbackHeavy"; "Unknown" for a value outside the list.
[[nodiscard]] const char* hapticFeedbackTypeName(HapticFeedbackType type) noexcept;

}  // namespace Telvo
