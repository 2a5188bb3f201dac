/*
 * Answers from an override held in a module of the current runtime when one is set, and otherwise
 * from a fresh scan of the Linux interface list. Nothing is cached, so an interface going down
 * shows in the next call.
 */
#include "engine/platform/Network.h"

#include "engine/core/Runtime.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace engine {

namespace {

struct NetworkState final : RuntimeModule {
    std::optional<NetworkReachability> forced;
};

NetworkReachability machineReachability() {
    std::error_code ec;
    // With the error_code form a missing directory gives an empty loop, and so NotReachable,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        if (entry.path().filename() == "lo") continue;
        std::ifstream in(entry.path() / "operstate");
        std::string state;
        // Linux reports "unknown" for drivers that do not track their link state, so it counts as
        // up.
        if (in >> state && (state == "up" || state == "unknown")) return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

}  // namespace

NetworkReachability Network::internetReachability() {
    // Without a current runtime there is no override to consult and the machine decides.
    if (Runtime* rt = Runtime::currentOrNull())
        if (const auto* s = rt->findModule<NetworkState>(); s && s->forced) return *s->forced;
    return machineReachability();
}

void Network::setInternetReachability(NetworkReachability reachability) {
    Runtime::current().module<NetworkState>().forced = reachability;
}

void Network::resetOverride() {
    if (Runtime* rt = Runtime::currentOrNull())
        if (auto* s = rt->findModule<NetworkState>()) s->forced.reset();
}

}  // namespace engine
