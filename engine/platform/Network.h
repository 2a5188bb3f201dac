#pragma once
// Whether the device can reach the network, as a phone reports it: not at all, through carrier
// data, or through a local network. Read from the machine's network interfaces (any interface
// other than loopback that is up counts as a local network); tests and tools can pose as a device
// that is offline or on carrier data for the current runtime.

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Network {
public:
    [[nodiscard]] static NetworkReachability internetReachability();
    // Overrides the machine's answer for the current runtime.
    static void setInternetReachability(NetworkReachability reachability);
    // Back to the machine's answer.
    static void resetOverride();
};

}  // namespace engine
