#pragma once
// The screenshots a run of the window player takes: F12's, those at given frames, those after a
// condition first holds, the finish view of a cleared level and the last frame's. Each is read from
// the frame just drawn, after the frame's tick and before the swap; the frames they need are drawn
// even when --draw-every would skip them.
//
//   ShotSchedule shots(options);
//   ... before the tick: if (shots.needsDraw(frame)) draw it ...
//   if (!shots.shootDue(frame, drawW, drawH)) status = 1;   // after the tick

#include "app/desktop/DesktopApp.h"

#include <filesystem>
#include <vector>

namespace desktop {

class ShotSchedule {
public:
    explicit ShotSchedule(const Options& options);

    // F12 was pressed: the frame being made is shot (into the working folder).
    void screenshotKey() noexcept { keyPressed_ = true; }
    // The bot saw a level cleared: the frame being made is shot as its finish view, when asked for.
    void levelCleared() noexcept { clearedPending_ = !options_.screenshotCleared.empty(); }

    // Whether `frame` has to be drawn for a shot.
    [[nodiscard]] bool needsDraw(long long frame) const;
    // Writes the shots due at `frame` from the drawable of drawW x drawH pixels; false when one the
    // options asked for could not be written (the message is logged).
    [[nodiscard]] bool shootDue(long long frame, int drawW, int drawH);
    // Whether the last frame's shot (--screenshot) has been written.
    [[nodiscard]] bool finalShotWritten() const noexcept { return finalWritten_; }

private:
    enum class When { Waiting, ShootNext, Done };
    bool shoot(const std::filesystem::path& file, int drawW, int drawH, bool forThePlayer = false) const;

    const Options& options_;
    std::vector<When> when_;  // per --screenshot-when
    bool keyPressed_ = false;
    bool clearedPending_ = false;
    bool finalWritten_ = false;
};

}  // namespace desktop
