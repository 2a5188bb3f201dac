// Utilities: short number texts for the HUD, and two helpers that pace work by game time.
//
//   NumberParser::parseNumber  1234567 -> "1,23M" (three significant digits and a suffix)
//   TaskRepeater               runs a task again and again, at most once per interval, on a
//                              routine of its owner component (checked every 0.2 s)
//   TaskInterval               runs a task on request, but only when its interval has passed
//                              since the last run (a rate limit for buttons, ads, sounds)

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/core/NumberParser.h"
#include "framework/core/TaskInterval.h"
#include "framework/core/TaskRepeater.h"
#include "framework/core/Utils.h"

#include <cstdio>
#include <memory>

using Telvo::TaskInterval;
using Telvo::TaskRepeater;

// Saves every 1.5 s while it is active; the repeater stops with its owner.
class AutoSaver : public engine::Component {
public:
    int saves = 0;

    void awake() override {
        saver_ = std::make_unique<TaskRepeater>(*this, 1.5f, [this] {
            ++saves;
            std::printf("  [t=%.1f] autosave\n", engine::Time::time());
        });
    }
    void onEnable() override { saver_->activate(); }
    void onDisable() override { saver_->deactivate(); }

private:
    std::unique_ptr<TaskRepeater> saver_;
};

// A "collect bonus" button tapped every 0.5 s; the bonus is granted at most once per 2 s.
class BonusButton : public engine::Component {
public:
    int granted = 0;

    void awake() override {
        bonus_ = std::make_unique<TaskInterval>(*this, 2.0f, [this] { ++granted; });
    }
    void start() override { startRoutine(tapping()); }

private:
    engine::Routine tapping() {
        for (;;) {
            co_await engine::seconds(0.5f);
            const bool ran = bonus_->requestTaskExecution();
            std::printf("  [t=%.1f] tap: %s\n", engine::Time::time(), ran ? "bonus granted" : "too soon");
        }
    }
    std::unique_ptr<TaskInterval> bonus_;
};

int main() {
    std::printf("NumberParser:");
    for (double n : {999.0, 1500.0, 12345.0, 1234567.0, 9.87e9})
        std::printf(" %.0f -> %s;", n, Telvo::NumberParser::parseNumber(n).c_str());
    std::printf("\nUtils: 754 s = %d min %d s\n", Telvo::Utility::Utils::minutesComponent(754),
                Telvo::Utility::Utils::secondsComponent(754));

    {
        engine::Runtime rt;
        engine::Scene& scene = rt.createScene("Utilities");
        engine::SceneObject& saverObject = scene.createObject("AutoSaver");
        AutoSaver& saver = saverObject.addComponent<AutoSaver>();
        BonusButton& button = scene.createObject("BonusButton").addComponent<BonusButton>();

        rt.step(40, 0.1f);  // four seconds of 0.1 s frames
        std::printf("autosaver deactivated\n");
        saverObject.setActive(false);  // its routines stop: no more autosaves
        rt.step(20, 0.1f);
        std::printf("utilities: done, %d autosaves, %d bonuses in 6 s\n", saver.saves, button.granted);
    }
    return 0;
}
