#pragma once
// The engine's generic vibration of a handheld device: one short default pulse, without the Java
// bridge. This machine has no vibration motor, so the pulse is only counted, per runtime, for
// tests and tools to see.

namespace engine {

class Handheld {
public:
    static void vibrate();
    // Pulses asked for by the current runtime.
    [[nodiscard]] static int vibrationCount();
};

}  // namespace engine
