/*
 * Tests two services through the log and a few global values. A faked device is compared with
 * lists of names to decide the target frame rate, and named watchers measure game time between
 * start and stop. The device overrides are global, so the fixture sets them for each test and
 * resets them afterwards.
 */
#include "framework/services/DeviceManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/SystemInfo.h"
#include "framework/services/Benchmark.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using Telvo::Benchmark;
using Telvo::DeviceManager;
using testing_support::RuntimeTest;

namespace {

class DeviceManagerTest : public RuntimeTest {
protected:
    DeviceManagerTest() {
        SystemInfo::setDeviceModel("Samsung SM-A105F");
        SystemInfo::setDeviceName("Galaxy A10");
        Application::setTargetFrameRate(60);
    }
    ~DeviceManagerTest() override { SystemInfo::resetOverrides(); }
    LogCapture log;
};

TEST_F(DeviceManagerTest, ADeviceInAnyListRunsAtThirtyFramesPerSecond) {
    struct Case {
        int list;
        const char* entry;
        bool matches;
    };
    // Part of a name is enough and case does not matter: sm-a105 fits the device model, and GALAXY
    // fits only the device name.
    for (const Case c : {Case{0, "sm-a105", true}, Case{1, "GALAXY", true}, Case{2, "", true},
                         Case{0, "pixel", false}}) {
        // The rate is shared by all cases; without this reset the 30 left by a match would make
        // the non-matching case fail.
        Application::setTargetFrameRate(60);
        auto& m = scene().createObject("Device").addComponent<DeviceManager>();
        std::vector<std::string>* lists[] = {&m._halfTextureQualityDeviceList, &m._quarterTextureQualityDeviceList,
                                             &m._eighthTextureQualityDeviceList};
        lists[c.list]->push_back(c.entry);
        log.clear();
        m.initialize();
        EXPECT_EQ(Application::targetFrameRate(), c.matches ? 30 : 60) << c.entry;
        // This line prints the model in lower case, while the description below keeps its original
        // spelling.
        EXPECT_EQ(log.count("[DeviceManager::setPerformanceAdaptation] 30 FPS Set. Device Model: samsung sm-a105f"),
                  c.matches ? 1 : 0);
        // The description has to be the first message after the clear; at throws if nothing was
        // logged.
        const std::string description = log.texts().at(0);
        EXPECT_EQ(description.rfind("*******************\n*** Device Info ***\nDevice Model: Samsung SM-A105F\n"
                                    "Device Name: Galaxy A10\n",
                                    0),
                  0u);
        EXPECT_NE(description.find("\n*** Processor Info ***\nProcessor Frequency: "), std::string::npos);
        EXPECT_TRUE(description.ends_with("*******************\n"));
    }
}

TEST_F(DeviceManagerTest, BenchmarkWatchersReportTheirTimeOnce) {
    Benchmark::start("load");
    frames(1, 0.5f);
    Benchmark::start("load");  // keeps the first watcher
    EXPECT_EQ(log.count("[Benchmark::start] Performance watcher with name load already exist."), 1);
    frames(1, 0.734f);
    long elapsed = -1;
    Benchmark::stop("load", elapsed);
    // 0.5 s and 0.734 s add up to 1234 ms, which the log also gives as 12340000 ticks, 10000 to
    // the millisecond. Had the second start replaced the watcher, only 734 would remain.
    EXPECT_EQ(elapsed, 1234);
    EXPECT_EQ(log.count("[Benchmark::load] Elapsed Time: 1.23s 1234ms tick: 12340000"), 1);
    log.clear();
    // Stopping removes the watcher, so a second stop writes 0 and logs nothing.
    Benchmark::stop("load", elapsed);
    EXPECT_EQ(elapsed, 0);
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
