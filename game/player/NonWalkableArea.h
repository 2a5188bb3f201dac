#pragma once
// Marks a barrier object in the editor. It does nothing itself: what keeps the vehicle out is
// the barrier's trigger collider, whose object carries the tag Tags::NOT_WALKABLE.

#include "engine/core/Component.h"

class NonWalkableArea : public engine::Component {};
