#pragma once
// GLSL sources of the scene's programs: lit meshes (with shadows, fog, water and flat shading),
// the depth-only shadow pass and the sky gradient. Colours reach them as display (sRGB) values;
// they light and blend in linear light.

#include <string>

namespace desktop::shaders {

// What a mesh program is built for. A software rasteriser runs both sides of every branch, so each
// batch is drawn by a program holding only the code its instances and the view need; the bits of
// InstanceData::params.w (water, flat shading, sway) are still tested per instance inside.
namespace mesh {
constexpr int kWater = 1;
constexpr int kFlatShading = 2;
constexpr int kSway = 4;
constexpr int kTextured = 8;     // a texture other than plain white
constexpr int kLit = 16;
constexpr int kShadow = 32;      // the main light's shadows, one lookup
constexpr int kSoftShadow = 64;  // four lookups (with kShadow)
constexpr int kFog = 128;
constexpr int kLocalLights = 256;  // point or spot lights
constexpr int kAll = 511;
// The version line and one #define per feature, 0 or 1 (SHADOW_TAPS: 0, 1 or 4).
[[nodiscard]] std::string defines(int features);
}  // namespace mesh

[[nodiscard]] std::string meshVertex(int features = mesh::kAll);
[[nodiscard]] std::string meshFragment(int features = mesh::kAll);
[[nodiscard]] std::string shadowVertex();
[[nodiscard]] std::string shadowFragment();
[[nodiscard]] std::string skyVertex();
[[nodiscard]] std::string skyFragment();
// A triangle over the viewport that writes the scene buffer's linear light as display values,
// averaging its samples when `multisampled`. `displayReads`: the buffer is read without decoding
// (its stored display values), so one sample per pixel is copied as it is.
[[nodiscard]] std::string presentVertex();
[[nodiscard]] std::string presentFragment(bool multisampled, bool displayReads = false);
// The same with the edge filter over a buffer of one sample per pixel (see FrameTarget).
[[nodiscard]] std::string edgeFilterFragment(bool displayReads = false);

}  // namespace desktop::shaders
