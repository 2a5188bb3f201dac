/*
 * Checks when timed jobs become due and how they run one after another. A scene-change event makes
 * the manager test its jobs, queue those that are due and run the first; each handler receives a
 * continuation that starts the next. Completed runs are recorded in Prefs under the job's key,
 * which is what stops repeats, even after a relaunch. A test adds its jobs, calls listen() to
 * attach handlers to those present, then calls at() to announce a scene at a level and see what
 * ran.
 */
#include "framework/services/TimeBasedActionManager.h"

#include "engine/platform/Network.h"
#include "engine/platform/Prefs.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoConstants.h"
#include "framework/core/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Telvo::Condition;
using Telvo::Job;
using Telvo::JobScene;
using Telvo::TimeBasedActionManager;
using testing_support::RuntimeTest;

namespace {

class TimeBasedActionManagerTest : public RuntimeTest {
protected:
    TimeBasedActionManagerTest() { makeManager(); }

    // Both components belong to the current runtime's scene, so a relaunch has to create them
    // again and replace the manager pointer.
    void makeManager() {
        scene().createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
        manager = &scene().createObject("Jobs").addComponent<TimeBasedActionManager>();
    }
    // A relaunch on the same data folder.
    void relaunch() {
        // Jobs and data are copied by value first, because resetting the runtime destroys the
        // manager that owns them.
        std::vector<Job> authored = manager->jobs;
        const Telvo::TimebasedData data = manager->dataSo;
        // Without this reset, make_unique would construct the new runtime while the old one was
        // still alive.
        rt.reset();
        RuntimeOptions o;
        o.assetsDir = testing_support::assetsDir();
        o.dataDir = dataDir.path();
        rt = std::make_unique<Runtime>(o);
        scene_ = &rt->createScene("Test");
        makeManager();
        manager->jobs = authored;
        manager->dataSo = data;
        ran.clear();
    }
    // A job whose handler notes its key and continues at once (or holds the continuation).
    Job& addJob(const std::string& key, Condition::Type type, int sub, JobScene scene = JobScene::MENU,
                bool continues = true) {
        Job j;
        j.jobKey = key;
        j.jobScene = scene;
        j.condition.conditionType = type;
        // The same number goes into both fields, and the condition type decides which one the key
        // names: 1 reads as MIN_LEVEL for ONE_TIME and as LEVEL_BASED for FREQUENCY.
        j.condition.oneTimeCondition = static_cast<Condition::OneTimeConditions>(sub);
        j.condition.frequencyCondition = static_cast<Condition::FrequencyConditions>(sub);
        manager->jobs.push_back(std::move(j));
        // The reference points into a vector, so the next addJob may invalidate it. Finish setting
        // up one job before adding another.
        return manager->jobs.back();
    }
    void listen() {
        for (Job& j : manager->jobs) {
            const std::string key = j.jobKey;
            // True when the key starts with "hold", so "holdB" and "holdC" keep their
            // continuations too.
            const bool hold = key.rfind("hold", 0) == 0;
            // Clearing first lets a test call listen() again after adding jobs without a handler
            // noting its key twice.
            j.onJobComplete.removeAllListeners();
            j.onJobComplete.addListener([this, key, hold](Telvo::JobContinuation next) {
                ran.push_back(key);
                if (hold)
                    held = std::move(next);
                else
                    next();
            });
        }
    }
    // Announces `scene` at `level` and returns the jobs that ran.
    std::vector<std::string> at(int level, JobScene scene = JobScene::MENU) {
        ran.clear();
        // The level has to be set before the dispatch, since the jobs are tested against it while
        // the event is handled.
        manager->dataSo.level = level;
        Telvo::Event<JobScene> e(Telvo::TelvoConstants::Events::ON_JOB_SCENE_CHANGE, scene);
        Telvo::Dispatcher::instance()->dispatch(nullptr, e);
        // The result is a copy. Jobs that run later through a held continuation show up in ran,
        // not in a list returned earlier.
        return ran;
    }

    TimeBasedActionManager* manager = nullptr;
    std::vector<std::string> ran;
    Telvo::JobContinuation held;
};

using V = std::vector<std::string>;
constexpr int kMinLevel = 1, kLevelBased = 1, kPlayTime = 2;

TEST_F(TimeBasedActionManagerTest, KeysNameTheJobAndItsCondition) {
    // Prefix, job key, condition type and sub-condition are joined, and NONE has no sub-condition
    // part. The run record is stored under this string, so two jobs with equal parts would share
    // one record.
    EXPECT_EQ(addJob("rate", Condition::Type::ONE_TIME, kMinLevel).GetKey(), "TimeBasedAction_rateONE_TIMEMIN_LEVEL");
    EXPECT_EQ(addJob("ad", Condition::Type::FREQUENCY, kLevelBased).GetKey(), "TimeBasedAction_adFREQUENCYLEVEL_BASED");
    EXPECT_EQ(addJob("x", Condition::Type::NONE, kLevelBased).GetKey(), "TimeBasedAction_xNONE");
    EXPECT_EQ(Job().jobKey, "key_???");
}

TEST_F(TimeBasedActionManagerTest, AOneTimeLevelJobRunsOnceFromItsLevelEvenAfterARelaunch) {
    addJob("rate", Condition::Type::ONE_TIME, kMinLevel).minLevel = 3;
    listen();
    EXPECT_EQ(at(2), V{});
    EXPECT_EQ(at(3, JobScene::INGAME), V{});  // another screen
    // Level 3 was announced for another scene only, and that did not use the job up: any level
    // from minLevel on will do.
    EXPECT_EQ(at(4), V{"rate"});
    EXPECT_EQ(Prefs::getInt("TimeBasedAction_rateONE_TIMEMIN_LEVEL"), 1);
    EXPECT_EQ(at(5), V{});
    relaunch();
    listen();
    EXPECT_EQ(at(6), V{});
}

TEST_F(TimeBasedActionManagerTest, ALevelBasedJobRunsOnItsIntervalOncePerLevelBelowItsMax) {
    Job& j = addJob("ad", Condition::Type::FREQUENCY, kLevelBased);
    j.minLevel = 2;
    j.levelInterval = 3;
    j.maxLevel = 9;
    listen();
    V runs;
    // Starting at 2 in steps of 3 gives 2, 5 and 8. The next would be 11, which lies beyond the
    // maximum of 9, so the loop runs on to 12 to cover it.
    for (int level = 0; level <= 12; ++level)
        for (const std::string& k : at(level)) runs.push_back(k + std::to_string(level));
    EXPECT_EQ(runs, (V{"ad2", "ad5", "ad8"}));
    EXPECT_EQ(at(8), V{});  // already ran at this level
    // For a level-based job the record holds the level of the last run, not a flag.
    EXPECT_EQ(Prefs::getInt("TimeBasedAction_adFREQUENCYLEVEL_BASED"), 8);

    // An interval of 0 means the minimum level alone and -1 means every level. Otherwise minLevel
    // anchors the interval without being a lower bound: with interval 2 and minimum 5, level 1 is
    // due because it lies 4 away, and level 2 is not. A maxLevel of 0 sets no limit.
    struct Case {
        int interval, minLevel, level;
        bool runs;
        int maxLevel = 0;
    };
    // The maximum level itself is past the job's range.
    for (const Case c : {Case{0, 4, 4, true}, Case{0, 4, 5, false}, Case{-1, 9, 1, true}, Case{2, 5, 1, true},
                         Case{2, 5, 2, false}, Case{-1, 1, 8, true, 9}, Case{-1, 1, 9, false, 9}}) {
        // Wiping the records keeps a run from an earlier case from blocking this one.
        Prefs::deleteAll();
        j.levelInterval = c.interval;
        j.minLevel = c.minLevel;
        j.maxLevel = c.maxLevel;
        EXPECT_EQ(at(c.level).size(), c.runs ? 1u : 0u)
            << c.interval << " " << c.minLevel << " " << c.level << " " << c.maxLevel;
    }
}

TEST_F(TimeBasedActionManagerTest, GroupsQueueOneJobAndNoneJobsRunEveryTimeWithoutARecord) {
    for (const char* key : {"first", "second"}) {
        Job& j = addJob(key, Condition::Type::FREQUENCY, kLevelBased);
        j.groupId = 7;
        j.levelInterval = -1;
    }
    addJob("always", Condition::Type::NONE, kLevelBased);
    // This job and "days" are missing from every expected list: a NONE job with sub-condition 0
    // and a ONE_TIME job with 3 do not become due here.
    addJob("never", Condition::Type::NONE, 0);
    addJob("days", Condition::Type::ONE_TIME, 3);
    listen();
    EXPECT_EQ(at(1), (V{"first", "always"}));
    // A new level makes "first" due again, as its record says 1, so it takes the group's single
    // place ahead of "second".
    EXPECT_EQ(at(2), (V{"first", "always"}));
    // At the same level the first one has run: now the second of the group is due.
    EXPECT_EQ(at(2), (V{"second", "always"}));
    EXPECT_FALSE(Prefs::hasKey("TimeBasedAction_alwaysNONE"));
}

TEST_F(TimeBasedActionManagerTest, AHandlerThatNeverContinuesHoldsTheQueueUntilTheNextScreen) {
    addJob("hold", Condition::Type::NONE, kLevelBased);
    addJob("rate", Condition::Type::ONE_TIME, kMinLevel);
    addJob("ad", Condition::Type::FREQUENCY, kLevelBased).levelInterval = -1;
    listen();
    EXPECT_EQ(at(1), V{"hold"});
    // "hold" left the queue when it ran, so "rate" and "ad" remain. On the next announcement it is
    // queued anew behind them and runs last.
    EXPECT_EQ(manager->pendingJobs.size(), 2u);
    // Still queued jobs are tested again but not queued twice; the next screen restarts the run.
    EXPECT_EQ(at(1), (V{"rate", "ad", "hold"}));
    // The continuation of the last job finds an empty queue and does nothing.
    held();
    EXPECT_TRUE(manager->pendingJobs.empty());
    // A continuation runs at most one job: called twice, it leaves the third job queued.
    addJob("holdB", Condition::Type::NONE, kLevelBased);
    addJob("holdC", Condition::Type::NONE, kLevelBased);
    listen();
    // "rate" is done for good and "ad" has already run at level 1, so just the three holding jobs
    // are due.
    EXPECT_EQ(at(1), (V{"hold"}));
    // The copy is needed because running "holdB" overwrites held. A second call through held would
    // use the continuation of "holdB" and start "holdC".
    Telvo::JobContinuation next = held;
    next();
    next();
    EXPECT_EQ(ran, (V{"hold", "holdB"}));
    EXPECT_EQ(manager->pendingJobs.size(), 1u);
}

TEST_F(TimeBasedActionManagerTest, AJobWithoutAHandlerIsRecordedAndHoldsTheQueueUntilTheNextScreen) {
    addJob("silent", Condition::Type::ONE_TIME, kMinLevel);
    addJob("rate", Condition::Type::ONE_TIME, kMinLevel);
    listen();
    manager->jobs[0].onJobComplete.removeAllListeners();
    EXPECT_EQ(at(1), V{});
    // The record is written even though no handler was there to run, so "silent" is not due at the
    // next announcement.
    EXPECT_EQ(Prefs::getInt("TimeBasedAction_silentONE_TIMEMIN_LEVEL"), 1);
    EXPECT_EQ(manager->pendingJobs.size(), 1u);  // nothing to continue the run: "rate" waits
    EXPECT_EQ(at(1), V{"rate"});
    EXPECT_TRUE(manager->pendingJobs.empty());
}

TEST_F(TimeBasedActionManagerTest, ConnectionAndPlayTimeDecideWhenAJobIsDue) {
    Job& online = addJob("online", Condition::Type::ONE_TIME, kMinLevel);
    online.connectionNeeds = true;
    Job& played = addJob("played", Condition::Type::ONE_TIME, kPlayTime);
    played.minPlayTime = 90;
    addJob("unused", Condition::Type::FREQUENCY, kPlayTime);
    listen();
    Network::setInternetReachability(NetworkReachability::NotReachable);
    // The timestamps are in seconds and minPlayTime is in minutes: 60 minutes of play is short of
    // 90, and the 95 set below is enough.
    manager->dataSo.initialPlayTime = Telvo::Utility::Utils::timestamp() - 60 * 60;
    EXPECT_EQ(at(1), V{});
    Network::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    manager->dataSo.initialPlayTime = Telvo::Utility::Utils::timestamp() - 95 * 60;
    // Being refused earlier left no record, so both one-time jobs can still run. "unused", a
    // FREQUENCY job on play time, does not become due.
    EXPECT_EQ(at(1), (V{"online", "played"}));
}

}  // namespace
