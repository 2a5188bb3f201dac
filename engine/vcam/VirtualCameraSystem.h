#pragma once
// The virtual cameras and camera brains of a runtime. After lateUpdate it places every enabled
// virtual camera after its targets, then lets every brain pick and blend.

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

#include <cstdint>
#include <vector>

namespace engine {

class VirtualCamera;
class CameraBrain;

class VirtualCameraSystem final : public RuntimeModule {
public:
    void onLateUpdate() override;

    void add(VirtualCamera& camera);
    void remove(VirtualCamera& camera);
    void add(CameraBrain& brain);
    void remove(CameraBrain& brain);

    // The enabled virtual camera of highest priority (ties: the newest stamp), or nullptr.
    [[nodiscard]] VirtualCamera* liveCamera() const;
    // Whether some enabled brain shows `camera` or blends to it.
    [[nodiscard]] bool isLive(const VirtualCamera& camera) const;
    // A stamp newer than every earlier one.
    std::uint64_t nextStamp() noexcept { return ++stamp_; }

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<CameraBrain>> brains_;
    std::uint64_t stamp_ = 0;
};

}  // namespace engine
