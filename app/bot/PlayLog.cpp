/*
 * Keeps the tallies of a run and formats them as one line; levelCleared() and finish() both close
 * the current stretch through stretchTo(), so finish() has to come before summary() for the last
 * stretch to count.
 */
#include "app/bot/PlayLog.h"

#include <fmt/format.h>

#include <fstream>

namespace bot {

void PlayLog::stretchTo(long long frame) {
    // The strict comparison keeps the earliest of equally long stretches. Clears at frames 100 and
    // 350 give 250, counted from frame 100.
    if (frame - lastClear_ > longest_) {
        longest_ = frame - lastClear_;
        longestFrom_ = lastClear_;
    }
    lastClear_ = frame;
}

void PlayLog::levelCleared(long long frame, int level, long long frames) {
    stretchTo(frame);
    levels_.emplace_back(level, frames);
}

void PlayLog::wrapped() {
    // The old count is tested, so the peak is stored once and later wraps leave it alone.
    if (wraps_++ == 0) peakAtWrap_ = peakResidentKb();
}

void PlayLog::finish(long long frame) {
    stretchTo(frame);
    peakAtEnd_ = peakResidentKb();
}

std::string PlayLog::summary() const {
    std::string perLevel;
    for (const auto& [level, frames] : levels_) perLevel += fmt::format(" {0}:{1}", level, frames);
    return fmt::format("[Autoplay] run: {0} levels cleared, {1} wraps, longest stretch without clearing a level {2} "
                       "frames (from frame {3}), peak RSS {4} kB at the first wrap and {5} kB at the end; frames per "
                       "level:{6}",
                       levels_.size(), wraps_, longest_, longestFrom_, peakAtWrap_, peakAtEnd_,
                       perLevel.empty() ? " none" : perLevel);
}

// Reads Linux's process status line by line; std::stoll skips the blanks after the label and stops
// before the unit.
long long PlayLog::peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
}

}  // namespace bot
