/*
 * Looks up an enumerator's spelling with a switch; the results are string literals, so callers may
 * keep the pointer and must not free it.
 */
#include "framework/haptics/HapticFeedbackType.h"

namespace Telvo {

const char* hapticFeedbackTypeName(HapticFeedbackType type) noexcept {
    switch (type) {
        case HapticFeedbackType::FeedbackLight: return "FeedbackLight";
        case HapticFeedbackType::FeedbackMedium: return "FeedbackMedium";
        case HapticFeedbackType::FeedbackHeavy: return "FeedbackHeavy";
        case HapticFeedbackType::FeedbackSoft: return "FeedbackSoft";
        case HapticFeedbackType::FeedbackRigid: return "FeedbackRigid";
        case HapticFeedbackType::FeedbackSuccess: return "FeedbackSuccess";
        case HapticFeedbackType::FeedbackWarning: return "FeedbackWarning";
        case HapticFeedbackType::FeedbackError: return "FeedbackError";
        case HapticFeedbackType::FeedbackSelection: return "FeedbackSelection";
    }
    // Reached by a number with no enumerator, such as 9 cast from an int. A new enumerator needs
    // its own case above, or it ends here too.
    return "Unknown";
}

}  // namespace Telvo
