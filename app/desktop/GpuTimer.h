#pragma once
// GPU-side time of a stretch of GL commands, measured with timestamp queries. Results arrive a
// few frames late (reading them at once would stall the pipeline): lastMilliseconds() is the most
// recent finished measurement. Needs a current context for its whole life.

namespace desktop {

class GpuTimer {
public:
    GpuTimer();
    ~GpuTimer();
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    void begin();
    void end();
    // Milliseconds of the latest finished begin()..end(); negative while none has finished or
    // when the driver has no timer queries.
    [[nodiscard]] double lastMilliseconds() const noexcept { return last_; }

private:
    static constexpr int kFrames = 4;
    unsigned int queries_[kFrames][2] = {};
    bool pending_[kFrames] = {};
    int next_ = 0;
    bool supported_ = false;
    double last_ = -1;
};

}  // namespace desktop
