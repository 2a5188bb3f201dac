/*
 * Builds the GLSL text of the scene's programs by joining string constants; nothing is compiled
 * here and no state is kept. Each source starts with the version line, followed by its #define
 * lines, then the shared block kCommon where the body needs it, then the body, since a body can
 * only use macros and functions that stand before it. The mesh sources vary with a set of feature
 * bits, and both stages should get the same bits so that they agree on water. Colours are decoded
 * to linear light on the way in and encoded once at the end, either by the scene shaders when
 * uEncode is set or by the pass that presents the buffer.
 */
#include "app/desktop/SceneShaders.h"

namespace desktop::shaders {

namespace {

// GLSL allows nothing but white space and comments ahead of #version, so this comes first in every
// source and the defines follow it.
constexpr const char* kVersion = "#version 330 core\n";

// Shared by every scene program.
constexpr const char* kCommon = R"(
vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
vec3 toDisplay(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
// Sky colours in linear light; uFogColor.a is 1 while fog is on.
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform vec4 uFogColor;
vec3 skyAt(vec3 dir) {
    float e = dir.y;
    vec3 c = e >= 0.0 ? mix(uHorizonColor, uSkyColor, pow(clamp(e, 0.0, 1.0), 0.55))
                      : mix(uHorizonColor, uGroundColor, smoothstep(0.0, 0.25, -e));
    // Haze over the horizon.
    return mix(c, uFogColor.rgb, uFogColor.a * (1.0 - smoothstep(0.0, 0.14, abs(e))) * 0.8);
}
// Three travelling sines over the world's XZ plane: x, z of `p`; w = (height, length, speed).
float waveHeight(vec2 p, vec3 w, float t, out vec2 slope) {
    const vec2 d0 = vec2(0.8, 0.6), d1 = vec2(-0.45, 0.9), d2 = vec2(0.2, -1.0);
    float k = 6.2831853 / w.y;
    float h = 0.0;
    slope = vec2(0.0);
    vec3 kk = vec3(k, k * 1.7, k * 2.9);
    vec3 aa = vec3(0.5, 0.3, 0.2) * w.x;
    vec3 ph = vec3(dot(d0, p), dot(d1, p), dot(d2, p)) * kk - kk * w.z * t;
    h = dot(aa, sin(ph));
    vec3 c = aa * kk * cos(ph);
    slope = d0 * c.x + d1 * c.y + d2 * c.z;
    return h;
}
)";

// iModel fills locations 4 to 7, one per column, which is why iColor starts at 8. The bits in
// iParams.w have the values of mesh::kWater, kFlatShading and kSway. For water, iParams.xyz is
// wave height, length and speed, and the length must not be 0 because waveHeight divides by it;
// for sway, x is the strength. The normal is divided by the squared scale before the matrix
// multiplies it: with a scale of 2, n / 4 * 2 leaves n / 2, the inverse scale. Sway grows with the
// square of the height, so a vertex at 2 moves four times as far as one at 1, and those below 0
// stay put.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProj;
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
flat out int vBits;
flat out float vReceive;
flat out vec3 vWave;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    // For a model matrix of rotation and scale, M * (n / s^2) is the inverse transpose times n.
    mat3 m = mat3(iModel);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-12)));
    vBits = int(iParams.w + 0.5);
    vWave = iParams.xyz;
#if WATER
    if ((vBits & 1) != 0) {
        vec2 slope;
        world.y += waveHeight(world.xz, iParams.xyz, uTime, slope);
    }
#endif
#if SWAY
    if ((vBits & 4) != 0) {
        // Sway: the higher a vertex sits in its mesh, the further the wind moves it; each
        // instance in its own phase, from where it stands.
        vec3 origin = iModel[3].xyz;
        float phase = uTime * 2.3 + dot(origin.xz, vec2(0.37, 0.23));
        vec2 wind = vec2(sin(phase), cos(phase * 0.8 + 1.3)) * iParams.x * max(aPos.y, 0.0) * aPos.y;
        world.xz += (mat3(iModel) * vec3(wind.x, 0.0, wind.y)).xz;
    }
#endif
    vWorld = world.xyz;
    vUv = aUv;
    vColor = vec4(toLinear(aColor.rgb) * toLinear(iColor.rgb), aColor.a * iColor.a);
    vEmission = toLinear(iEmission.rgb);
    vReceive = iEmission.w;
    gl_Position = uViewProj * world;
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;  // depth 0..1 -> OpenGL's -1..1
}
)";

// Only directional light 0 is shadowed, so the main light has to be in that slot. Points outside
// the shadow map count as lit. The push along the normal is uShadowBias.x for a surface facing the
// light and nears three times that at a grazing angle. Local lights fade with the square of the
// remaining range: halfway out, fall is 0.5 and the light 0.25. A cosine is never below -1, so the
// test against -1.5 tells the point light's -2 from a spot. Emission is added after lighting but
// before fog, so glowing surfaces fade with distance too.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
flat in int vBits;
flat in float vReceive;
flat in vec3 vWave;
uniform sampler2D uTex;
uniform bool uEncode;            // no sRGB buffer: write display values
uniform float uTime;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform vec2 uFogRange;          // start, end
uniform int uDirCount;
uniform vec3 uDirDirection[4];   // the way the light travels; [0] is the main light
uniform vec3 uDirColor[4];
uniform int uLocalCount;
uniform vec4 uLocalPosRange[8];  // xyz position, w range
uniform vec3 uLocalColor[8];
uniform vec4 uLocalSpot[8];      // xyz direction, w cosine of the half angle (-2: point light)
// Shadows of the main light.
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowViewProj;
uniform float uShadowStrength;
uniform vec2 uShadowBias;        // x: along the normal (world units), y: depth
uniform float uShadowTexel;      // 1 / map size
out vec4 fragColor;

float mainLightVisibility(vec3 n, float facing) {
    if (SHADOW_TAPS == 0 || vReceive < 0.5) return 1.0;
    // Surfaces turned from the light are pushed further along their normal: their own shadow.
    vec3 p = vWorld + n * uShadowBias.x * (1.0 + 2.0 * (1.0 - facing));
    vec4 s = uShadowViewProj * vec4(p, 1.0);
    vec3 c = vec3(s.xy / s.w * 0.5 + 0.5, s.z / s.w - uShadowBias.y);
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float lit;
    if (SHADOW_TAPS == 1) {
        lit = texture(uShadowMap, c);
    } else {
        // Four bilinear comparisons, each of four texels: a soft edge about three texels wide.
        vec2 o = vec2(0.75 * uShadowTexel);
        lit = 0.25 * (texture(uShadowMap, vec3(c.xy + vec2(-o.x, -o.y), c.z)) +
                      texture(uShadowMap, vec3(c.xy + vec2(o.x, -o.y), c.z)) +
                      texture(uShadowMap, vec3(c.xy + vec2(-o.x, o.y), c.z)) +
                      texture(uShadowMap, vec3(c.xy + vec2(o.x, o.y), c.z)));
    }
    return mix(1.0, lit, uShadowStrength);
}

void main() {
#if TEXTURED
    vec4 tex = texture(uTex, vUv);
    vec4 base = vec4(vColor.rgb * toLinear(tex.rgb), vColor.a * tex.a);
#else
    vec4 base = vColor;
#endif
    vec3 toCamera = uCameraPos - vWorld;
    float dist = length(toCamera);
    vec3 v = toCamera / max(dist, 1e-5);
#if WATER
    bool water = (vBits & 1) != 0;
#else
    const bool water = false;
#endif
#if FLAT_SHADING
    bool flatShaded = (vBits & 2) != 0;
#else
    const bool flatShaded = false;
#endif
    vec3 rgb = base.rgb;
    if (LIT != 0 || water) {
        vec3 n;
        if (water) {
            vec2 slope;
            waveHeight(vWorld.xz, vWave, uTime, slope);
            // Far off, the ripples are smaller than a pixel: calm the surface instead of letting it glitter.
            n = normalize(vec3(-slope.x, 1.0, -slope.y) * vec3(1.0 - smoothstep(25.0, 90.0, dist)) + vec3(0.0, 1.0, 0.0) * smoothstep(25.0, 90.0, dist));
        } else if (flatShaded) {
            n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
            if (dot(n, v) < 0.0) n = -n;
        } else {
            n = normalize(vNormal);
            if (!gl_FrontFacing) n = -n;
        }
        vec3 light = uAmbient;
        vec3 specular = vec3(0.0);
        for (int i = 0; i < uDirCount; ++i) {
            float facing = dot(n, -uDirDirection[i]);
            float k = max(facing, 0.0);
            if (i == 0 && k > 0.0) k *= mainLightVisibility(n, facing);
            light += uDirColor[i] * k;
            if (water && k > 0.0) specular += uDirColor[i] * pow(max(dot(reflect(uDirDirection[i], n), v), 0.0), 80.0) * k;
        }
#if LOCAL_LIGHTS
        for (int i = 0; i < uLocalCount; ++i) {
            vec3 d = uLocalPosRange[i].xyz - vWorld;
            float ld = length(d);
            vec3 l = d / max(ld, 1e-5);
            float fall = clamp(1.0 - ld / uLocalPosRange[i].w, 0.0, 1.0);
            float k = fall * fall * max(dot(n, l), 0.0);
            if (uLocalSpot[i].w > -1.5) k *= smoothstep(uLocalSpot[i].w, mix(uLocalSpot[i].w, 1.0, 0.2), dot(-l, uLocalSpot[i].xyz));
            light += uLocalColor[i] * k;
        }
#endif
        rgb *= light;
        if (water) {
            // Grazing views mirror the sky; steep ones look into the water.
            float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
            rgb = mix(rgb, skyAt(reflect(-v, n)), clamp(fresnel, 0.0, 0.85)) + specular;
        }
    }
    rgb += vEmission;
#if FOG
    {
        float f = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        rgb = mix(rgb, uFogColor.rgb, f * f * (3.0 - 2.0 * f));
    }
#endif
    fragColor = vec4(uEncode ? toDisplay(rgb) : rgb, base.a);
}
)";

// Positions and model matrices keep the mesh program's locations, 0 and 4, so the same vertex
// layout serves both. Waves and sway are not applied, so a mesh casts the shadow of its resting
// shape. The depth remap matches the mesh shader: under the default depth range the map stores the
// 0..1 value that mainLightVisibility compares with.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (iModel * vec4(aPos, 1.0));
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
}
)";

// The pass has no colour output; the rasteriser writes the depth by itself, so an empty main is
// enough.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3), made from gl_VertexID without any vertex
// buffer. With z equal to w the sky lies exactly on the far plane, so a strict "less" depth test
// against a buffer cleared to 1 would reject it.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view direction runs from the pixel's point on the near plane to its point on the far plane,
// which holds for perspective and orthographic cameras alike. The planes are at depth 0 and 1
// here, not -1 and 1, because the matrix inverted uses the 0..1 depth of the other scene matrices.
constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform bool uEncode;
out vec4 fragColor;
void main() {
    vec4 a = uInverseViewProj * vec4(vNdc, 0.0, 1.0);
    vec4 b = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 rgb = skyAt(dir);
    fragColor = vec4(uEncode ? toDisplay(rgb) : rgb, 1.0);
}
)";

// The same covering triangle as the sky's, with no varying: the fragment shaders find their pixel
// from gl_FragCoord.
constexpr const char* kPresentVertex = R"(
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Samples are averaged in linear light and encoded afterwards. A pixel half black and half white
// averages to 0.5, which is shown as about 0.735; averaging display values would give 0.5 and
// darken the edges. MULTISAMPLED is tested with #ifdef, so it must be left out rather than set to
// 0, while DISPLAY_READS is tested by value. uSamples must be at least 1, as the sum is divided by
// it.
constexpr const char* kPresentFragment = R"(
#ifdef MULTISAMPLED
uniform sampler2DMS uColor;
#else
uniform sampler2D uColor;
#endif
uniform int uSamples;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
#if DISPLAY_READS
    // Copied as stored, through the sampler (texelFetch would decode whatever the sampler says).
    fragColor = vec4(textureLod(uColor, gl_FragCoord.xy * uTexel, 0.0).rgb, 1.0);
#else
    ivec2 p = ivec2(gl_FragCoord.xy);
#ifdef MULTISAMPLED
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uSamples; ++i) sum += texelFetch(uColor, p, i).rgb;  // decoded to linear
    vec3 rgb = sum / float(uSamples);
#else
    vec3 rgb = texelFetch(uColor, p, 0).rgb;
#endif
    fragColor = vec4(toDisplay(rgb), 1.0);
#endif
}
)";

// The edge filter. Four bilinear lookups at the pixel's corners give the brightness of the 2x2
// blocks around it; where they differ little (most of the picture) the pixel stays as it is.
// Elsewhere the edge runs across the steepest change: the pixel becomes the mean of lookups along
// the edge, two near ones or, when that stays within the neighbourhood's brightness, four out to
// half the span. Brightness is taken of display values (the square root of linear light), where
// steps look as large as they are.
constexpr const char* kEdgeFilterFragment = R"(
uniform sampler2D uColor;
uniform vec2 uTexel;             // 1 / buffer size
out vec4 fragColor;
#if DISPLAY_READS
float brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
#define OUT(c) (c)
#else
float brightness(vec3 c) { return sqrt(dot(c, vec3(0.299, 0.587, 0.114))); }
#define OUT(c) toDisplay(c)
#endif
vec3 at(vec2 uv) { return textureLod(uColor, uv, 0.0).rgb; }
void main() {
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec3 centre = at(uv);
    float lc = brightness(centre);
    float l00 = brightness(at(uv + vec2(-0.5, -0.5) * uTexel));
    float l10 = brightness(at(uv + vec2(0.5, -0.5) * uTexel));
    float l01 = brightness(at(uv + vec2(-0.5, 0.5) * uTexel));
    float l11 = brightness(at(uv + vec2(0.5, 0.5) * uTexel));
    float lo = min(lc, min(min(l00, l10), min(l01, l11)));
    float hi = max(lc, max(max(l00, l10), max(l01, l11)));
    if (hi - lo < max(0.05, hi * 0.125)) {
        fragColor = vec4(OUT(centre), 1.0);
        return;
    }
    vec2 gradient = vec2((l10 + l11) - (l00 + l01), (l01 + l11) - (l00 + l10));
    vec2 along = vec2(-gradient.y, gradient.x);
    // Short for edges near the axes' diagonals, up to 8 pixels for nearly straight ones.
    float damp = max((l00 + l10 + l01 + l11) * 0.03125, 1.0 / 128.0);
    along = clamp(along / (min(abs(along.x), abs(along.y)) + damp), vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 near = 0.5 * (at(uv - along / 6.0) + at(uv + along / 6.0));
    vec3 far = 0.5 * near + 0.25 * (at(uv - along * 0.5) + at(uv + along * 0.5));
    float lf = brightness(far);
    fragColor = vec4(OUT(lf < lo || lf > hi ? near : far), 1.0);
}
)";

// For bodies that call the shared functions but test no feature macros.
std::string join(const char* body) { return std::string(kVersion) + kCommon + body; }

}  // namespace

// The version line is already part of defines(). kCommon brings waveHeight to both mesh stages, so
// the fragment normals follow the same waves that move the vertices. Its three sines share the
// height as 0.5, 0.3 and 0.2, so the surface never rises above the height given.
std::string meshVertex(int features) { return mesh::defines(features) + kCommon + kMeshVertex; }
std::string meshFragment(int features) { return mesh::defines(features) + kCommon + kMeshFragment; }

// Every name is written even when its value is 0, because LIT and SHADOW_TAPS are read in ordinary
// expressions, where an undefined name would not compile. For features = 24, TEXTURED and LIT are
// 1 and all the others 0.
std::string mesh::defines(int features) {
    std::string s = kVersion;
    // The closing line break matters: a directive runs to the end of its line and would swallow
    // whatever is appended next.
    auto define = [&](const char* name, int value) {
        s += "#define ";
        s += name;
        s += ' ';
        s += std::to_string(value);
        s += '\n';
    };
    define("WATER", features & kWater ? 1 : 0);
    define("FLAT_SHADING", features & kFlatShading ? 1 : 0);
    define("SWAY", features & kSway ? 1 : 0);
    define("TEXTURED", features & kTextured ? 1 : 0);
    define("LIT", features & kLit ? 1 : 0);
    // The soft bit is tested first, so 32 + 64 gives 4 taps, 32 alone gives 1 and neither gives 0.
    define("SHADOW_TAPS", features & kSoftShadow ? 4 : features & kShadow ? 1 : 0);
    define("FOG", features & kFog ? 1 : 0);
    define("LOCAL_LIGHTS", features & kLocalLights ? 1 : 0);
    return s;
}
// The shadow sources leave out kCommon, as they use none of its colour, sky or wave functions.
std::string shadowVertex() { return std::string(kVersion) + kShadowVertex; }
std::string shadowFragment() { return std::string(kVersion) + kShadowFragment; }
std::string skyVertex() { return std::string(kVersion) + kSkyVertex; }
std::string skyFragment() { return join(kSkyFragment); }
std::string presentVertex() { return std::string(kVersion) + kPresentVertex; }
// The filter leaves a pixel alone while its contrast is below an eighth of the brightest lookup,
// but at least 0.05. At a brightness of 0.8 the limit is 0.1; below 0.4 the floor of 0.05 takes
// over, so dark areas are not filtered for tiny differences.
std::string edgeFilterFragment(bool displayReads) {
    return std::string(kVersion) + "#define DISPLAY_READS " + (displayReads ? "1\n" : "0\n") + kCommon +
           kEdgeFilterFragment;
}
// The direct copy reads through a plain sampler2D and cannot average, so displayReads has no
// effect when the buffer is multisampled.
std::string presentFragment(bool multisampled, bool displayReads) {
    return std::string(kVersion) + (multisampled ? "#define MULTISAMPLED\n" : "") + "#define DISPLAY_READS " +
           (displayReads && !multisampled ? "1\n" : "0\n") + kCommon + kPresentFragment;
}

}  // namespace desktop::shaders
