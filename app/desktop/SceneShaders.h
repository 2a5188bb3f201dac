#pragma once
// GLSL sources of the scene's programs: lit meshes (with shadows, fog, water and flat shading),
// the depth-only shadow pass and the sky gradient. Colours reach them as display (sRGB) values;
// they light and blend in linear light.

#include <string>

namespace desktop::shaders {

[[nodiscard]] std::string meshVertex();
[[nodiscard]] std::string meshFragment();
[[nodiscard]] std::string shadowVertex();
[[nodiscard]] std::string shadowFragment();
[[nodiscard]] std::string skyVertex();
[[nodiscard]] std::string skyFragment();
// A triangle over the viewport that writes the scene buffer's linear light as display values,
// averaging its samples when `multisampled`.
[[nodiscard]] std::string presentVertex();
[[nodiscard]] std::string presentFragment(bool multisampled);

}  // namespace desktop::shaders
