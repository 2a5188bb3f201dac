/*
 * Checks that each accepted event reaches the log, a file with one JSON document per line, and an
 * in-memory list. The exact counts rely on that list being empty when a test starts.
 */
#include "engine/platform/Analytics.h"
#include "engine/reflect/Json.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace engine;
using testing_support::readFile;
using testing_support::RuntimeTest;

namespace {

using AnalyticsTest = RuntimeTest;

// Each line is parsed on its own, so an entry spread over several lines would fail here. The final
// newline adds no extra element.
std::vector<Value> fileLines(const std::filesystem::path& p) {
    std::vector<Value> out;
    std::istringstream in(readFile(p));
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

TEST_F(AnalyticsTest, RecordsLocallyInTheLogTheFileAndMemory) {
    LogCapture log;
    Analytics::initialize();
    Value params = Value::object();
    params.set("level", 3);
    params.set("from", "menu");
    Analytics::logEvent("level_start", params);
    // The repeated call may only log a notice: the two counts of 2 below would catch a second
    // "initialize" event.
    Analytics::initialize();

    EXPECT_TRUE(log.contains("[Analytics::initialize] Analytics initialized (recorded locally only)"));
    EXPECT_TRUE(log.contains("[Analytics::logEvent] level_start {\"level\":3,\"from\":\"menu\"}"));
    EXPECT_EQ(log.count("[Analytics::initialize] already initialized"), 1);

    const auto& events = Analytics::events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "initialize");
    EXPECT_EQ(events[1].parameters["level"], Value(3));

    const auto lines = fileLines(dataDir.path() / Analytics::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], Value("level_start"));
    EXPECT_EQ(lines[1]["parameters"], params);
    const std::string stamp = lines[0]["time"].asString();  // 2024-05-01T12:00:00.000Z
    // 10 date characters, T, 12 time characters and Z make 24; a shorter stamp must stop here,
    // before it is indexed.
    ASSERT_EQ(stamp.size(), 24u) << stamp;
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp.back(), 'Z');
    EXPECT_EQ(stamp, events[0].timestamp);
}

TEST_F(AnalyticsTest, ALinkedLogIsRefusedOnceAndEventsStayInMemory) {
    testing_support::TempDir outside;
    const auto decoy = outside.write("decoy.log", "decoy\n");
    // The link has to exist before initialize, which already records the first event.
    std::filesystem::create_symlink(decoy, dataDir.path() / Analytics::kFileName);
    LogCapture log;
    Analytics::initialize();
    Analytics::logEvent("level_start");
    EXPECT_EQ(readFile(decoy), "decoy\n");
    // Two events, one message: the refusal is not repeated per event.
    EXPECT_EQ(log.countContaining("analytics.log is a symbolic link, not a regular file"), 1);
    EXPECT_EQ(Analytics::events().size(), 2u);
}

TEST_F(AnalyticsTest, RefusesEventsItCannotRecord) {
    EXPECT_THROW(Analytics::logEvent(""), std::invalid_argument);
    EXPECT_THROW(Analytics::logEvent("x", Value(3)), std::invalid_argument);
    // A null value counts as no parameters and is stored as an object, while the number above
    // throws. The size of 1 also shows that refused events leave no entry.
    Analytics::logEvent("no_parameters", Value());
    ASSERT_EQ(Analytics::events().size(), 1u);
    EXPECT_TRUE(Analytics::events()[0].parameters.isObject());
}

}  // namespace
