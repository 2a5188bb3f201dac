#pragma once
// Game time of the running Runtime. Scaled values follow Time::timeScale; unscaled and real
// values do not. During fixedUpdate, deltaTime reads the fixed step.

namespace engine {

struct TimeState {
    double time = 0;               // scaled seconds since start
    double unscaledTime = 0;       // unscaled seconds since start
    double realtime = 0;           // real seconds since start (stepped runs: the sum of frame times)
    double fixedTime = 0;          // scaled time of the last fixed step
    float deltaTime = 0;           // scaled frame time
    float unscaledDeltaTime = 0;   // frame time
    float fixedDeltaTime = 0.02f;  // seconds per fixed step
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a frame never advances scaled time by more
    // A frame never runs more fixed steps; the rest of a long frame's time is dropped from the
    // fixed-step clock, so that a stalled frame is not caught up in a burst of steps.
    int maximumFixedStepsPerFrame = 5;
    long long frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedTime();
    static float timeScale();
    static void setTimeScale(float scale);  // clamped to >= 0
    static long long frameCount();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
    static int maximumFixedStepsPerFrame();
    static void setMaximumFixedStepsPerFrame(int steps);  // clamped to >= 1
    static bool inFixedTimeStep();
};

}  // namespace engine
