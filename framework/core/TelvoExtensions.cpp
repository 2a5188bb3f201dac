#include "framework/core/TelvoExtensions.h"

#include "framework/core/RandomExtensions.h"

namespace Telvo {

float TelvoExtensions::random(const engine::Vector2& v) { return RandomExtensions::randomBetweenXY(v); }

}  // namespace Telvo
