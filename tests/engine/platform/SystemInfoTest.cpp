/*
 * Compares what the system information calls report with the machine running the test, then
 * overrides some of it. Overrides are held by the current Runtime, so a nested one reads the real
 * values and a reset brings them back.
 */
#include "engine/platform/SystemInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using SystemInfoTest = RuntimeTest;

TEST_F(SystemInfoTest, ReadsTheMachine) {
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    EXPECT_FALSE(SystemInfo::deviceName().empty());
    EXPECT_NE(SystemInfo::operatingSystem().find("Linux"), std::string::npos);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    EXPECT_EQ(SystemInfo::processorCount(),
              static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_GT(SystemInfo::systemMemorySize(), 64);  // MB, not kB or bytes
    EXPECT_LT(SystemInfo::systemMemorySize(), 64 * 1024 * 1024);
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    // The cast matters because isxdigit is undefined for negative char values.
    EXPECT_TRUE(std::all_of(id.begin(), id.end(),
                            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }));
    Runtime other;
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);  // stable
}

TEST_F(SystemInfoTest, OverridesBelongToTheRuntime) {
    const std::string model = SystemInfo::deviceModel();
    SystemInfo::setDeviceModel("samsung SM-A105F");
    SystemInfo::setSystemMemorySize(2048);
    EXPECT_EQ(SystemInfo::deviceModel(), "samsung SM-A105F");
    EXPECT_EQ(SystemInfo::systemMemorySize(), 2048);
    {
        // While it lives, the nested runtime answers the static calls, without the override set
        // outside.
        Runtime other;
        EXPECT_EQ(SystemInfo::deviceModel(), model);
    }
    SystemInfo::resetOverrides();
    EXPECT_EQ(SystemInfo::deviceModel(), model);
}

}  // namespace
