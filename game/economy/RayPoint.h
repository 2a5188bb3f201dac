#pragma once
// Marks a piece that takes part in pay-point placement (the marker lies on the piece or below it).

#include "engine/core/Component.h"

class RayPoint : public engine::Component {};
