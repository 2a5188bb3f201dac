#include "app/bot/PlayLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The soak and the long runs by hand judge the bot by its longest stretch without clearing a
// level: the stretches before the first clear and after the last one count too.
TEST(PlayLogTest, TheLongestStretchCountsTheStartAndTheEnd) {
    struct Case {
        const char* what;
        std::vector<long long> clears;
        long long end, longest, from;
    };
    const Case cases[] = {
        {"between two clears", {100, 400, 450}, 500, 300, 100},
        {"before the first", {300, 350}, 400, 300, 0},
        {"after the last", {100, 150}, 600, 450, 150},
        {"no clear at all", {}, 700, 700, 0},
    };
    for (const Case& c : cases) {
        bot::PlayLog log;
        for (long long at : c.clears) log.levelCleared(at, 1, 10);
        log.finish(c.end);
        EXPECT_EQ(log.longestStretch(), c.longest) << c.what;
        EXPECT_EQ(log.longestStretchFrom(), c.from) << c.what;
        EXPECT_EQ(log.levelsCleared(), static_cast<int>(c.clears.size())) << c.what;
    }
}

TEST(PlayLogTest, PeakMemoryIsTakenAtTheFirstWrapOnlyAndAtTheEnd) {
    bot::PlayLog log;
    EXPECT_EQ(log.peakAtFirstWrapKb(), 0);
    log.wrapped();
    const long long first = log.peakAtFirstWrapKb();
    EXPECT_GT(first, 0);  // read from the process's status
    log.wrapped();
    EXPECT_EQ(log.peakAtFirstWrapKb(), first);
    EXPECT_EQ(log.wraps(), 2);
    log.finish(10);
    EXPECT_GE(log.peakAtEndKb(), first * 95 / 100);
    EXPECT_NE(log.summary().find("2 wraps"), std::string::npos) << log.summary();
}

}  // namespace
