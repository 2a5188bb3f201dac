/*
 * Glides the rig toward the target's goal point plus _positionOffset, one smooth-damped step per
 * updateLogic call. _velocity stays in the object between steps, and without a target the rig
 * keeps its position.
 */
#include "game/cameras/CamFollow.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"

CamFollow::CamFollow() = default;
CamFollow::~CamFollow() = default;

void CamFollow::updateLogic() {
    engine::Transform* target = _target.get();
    if (!target) {
        if (!_warnedNoTarget)
            engine::Log::warningFormat(
                "[CamFollow::updateLogic] '{0}' has no target: set _target to follow one.",
                sceneObject().name());
        _warnedNoTarget = true;
        return;
    }
    // Re-arms the warning: each loss of the target is logged once, not on every step.
    _warnedNoTarget = false;
    const engine::Vector3 goal = goalPoint(*target) + _positionOffset;
    engine::Transform& self = cachedTransform();
    self.setPosition(
        engine::math::smoothDamp(self.position(), goal, _velocity, _smoothTime, engine::Time::deltaTime()));
}

void CamFollow::reflect(engine::TypeBuilder<CamFollow>& t) { reflectFields(t); }

ENGINE_TYPE(CamFollow, engine::Component)
