#pragma once
// The trigger zone of a building as a player expects it: a band of kMargin around what is drawn of
// the building, shown on the ground by a flat pad, and the building itself a wall (a solid box over
// the drawn bounds on the border layer, which a navigation agent with that layer in its
// obstacleMask stops at). So a vehicle parked beside the walls, or nosed up against them, is in the
// zone, and none drives into the mesh. Hair tufts standing under the walls, out of reach inside the
// building, are taken away.
//
//   TriggerZone::fit(*this, {triggerAreaModel.get()});  // in a building controller's start

#include "engine/math/Geometry.h"

#include <vector>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace TriggerZone {

// How far the zone reaches beyond the walls, and its height above the walls' top.
inline constexpr float kMargin = 1.5f;
inline constexpr float kHeadroom = 1.0f;
// The layer of the walls (LayerMasks::BORDER's bit).
inline constexpr int kWallLayer = 13;
inline constexpr const char* kPadName = "ZonePad";
inline constexpr const char* kWallName = "WallStop";

// Sizes the trigger box on `controller`'s object to the zone around the building drawn under that
// object (never smaller than authored) (leaving out `skip`, e.g. an authored area marker, which is resized to the zone instead),
// and adds the wall and, without an authored marker, the pad. Returns the drawn bounds. Calling it
// again resizes what it made before. A building that draws nothing keeps its authored zone.
engine::Bounds fit(engine::Component& controller, const std::vector<engine::SceneObject*>& markers = {});

}  // namespace TriggerZone
