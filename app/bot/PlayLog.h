#pragma once
// What a long autoplay run did, for the soak and for runs by hand: the levels cleared and the
// frames each took, the longest stretch of frames without clearing a level (from the start to
// the first clear, between clears, from the last clear to the end), and the process's peak
// resident memory when the game first wrapped from its last level to level 1 and at the end.
//
//   bot::PlayLog log;
//   log.levelCleared(frame, report.level, report.frames);   // from Bot::onLevelCleared
//   log.wrapped();                                          // level 1 loaded after the last level
//   log.finish(frame);
//   engine::Log::info(log.summary());

#include <string>
#include <utility>
#include <vector>

namespace bot {

class PlayLog {
public:
    void levelCleared(long long frame, int level, long long frames);
    // The first call records the peak resident memory; later ones only count.
    void wrapped();
    void finish(long long frame);

    [[nodiscard]] int levelsCleared() const noexcept { return static_cast<int>(levels_.size()); }
    [[nodiscard]] int wraps() const noexcept { return wraps_; }
    // Frames of the longest stretch without a clear, and the frame it began at.
    [[nodiscard]] long long longestStretch() const noexcept { return longest_; }
    [[nodiscard]] long long longestStretchFrom() const noexcept { return longestFrom_; }
    // Peak resident memory in kB (0: not known, or no wrap yet).
    [[nodiscard]] long long peakAtFirstWrapKb() const noexcept { return peakAtWrap_; }
    [[nodiscard]] long long peakAtEndKb() const noexcept { return peakAtEnd_; }
    // (level, frames) per clear, in order.
    [[nodiscard]] const std::vector<std::pair<int, long long>>& levels() const noexcept { return levels_; }

    // One line: "[Autoplay] run: 9 levels cleared, 1 wraps, longest stretch without clearing a
    // level 98000 frames (from frame 170000), peak RSS 45000 kB at the first wrap and 45296 kB at
    // the end; frames per level: 1:21990 2:24375 ..."
    [[nodiscard]] std::string summary() const;

    // The process's peak resident memory so far in kB (VmHWM), 0 where it cannot be read.
    [[nodiscard]] static long long peakResidentKb();

private:
    void stretchTo(long long frame);

    std::vector<std::pair<int, long long>> levels_;
    long long lastClear_ = 0;
    long long longest_ = 0;
    long long longestFrom_ = 0;
    long long peakAtWrap_ = 0;
    long long peakAtEnd_ = 0;
    int wraps_ = 0;
};

}  // namespace bot
