#pragma once
// A rig that trails its target without turning: each step it glides (smooth-damp) toward the
// target's position plus the offset taken in world axes, keeping locked axes at the
// creation-time coordinate. The rotation is left as authored; hand-overs and _useSmooth do not
// apply.

#include "framework/cameras/BaseCamera.h"
#include "game/cameras/CameraType.h"

class CamFollow : public Telvo::BaseCamera<CameraType> {
public:
    CamFollow();
    ~CamFollow() override;

    static void reflect(engine::TypeBuilder<CamFollow>& t);

protected:
    void updateLogic() override;

private:
    bool _warnedNoTarget = false;
};
