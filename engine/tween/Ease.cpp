/*
 * Computes easing curves and converts them to and from data values. evaluate() settles the two
 * ends and hands the times strictly between them to raw(), which holds one formula per curve.
 * Names come from a table indexed by Kind, used by name() and parse(); the field codec writes
 * through the first and reads through the second, with a numeric index as the other accepted form.
 */
#include "engine/tween/Ease.h"

#include "engine/reflect/TypeRegistry.h"

#include <array>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// With this value InBack dips to about -0.1 near t = 0.42 before it rises.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
constexpr float kElasticFreq = 2.0f * kPi / 3.0f;       // period 0.3
constexpr float kElasticInOutFreq = 2.0f * kPi / 4.5f;  // period 0.45

// Four parabolas of equal steepness, each shifted so that its lowest point falls inside its own
// stretch of time. Neighbours meet at 1: at t = 1/2.75 the first gives 1 and the second 0.25 +
// 0.75. For t = 0.5 the second applies and gives 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float raw(Ease::Kind k, float t) {
    using std::cos, std::sin, std::sqrt, std::pow;
    // Time left. Most Out curves are the In curve mirrored, 1 - f(u), and the second halves of the
    // polynomial InOut curves use it the same way, so both halves meet at 0.5: InOutQuad at t =
    // 0.5 gives 1 - 2 × 0.25.
    const float u = 1.0f - t;
    switch (k) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -(cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1.0f - u * u * u * u * u;
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - 16.0f * u * u * u * u * u;
        case Ease::InExpo:
            // The power alone would give 2^-10, about 0.001, at t = 0, so the end needs its own
            // case.
            return t <= 0.0f ? 0.0f : pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return t < 0.5f ? pow(2.0f, 20.0f * t - 10.0f) * 0.5f
                            : (2.0f - pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
        case Ease::InCirc:
            return 1.0f - sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return sqrt(1.0f - u * u);
        case Ease::InOutCirc:
            // Each half takes the root only where 4t² or 4u² is at most 1, so its argument does
            // not go negative.
            return t < 0.5f ? (1.0f - sqrt(1.0f - 4.0f * t * t)) * 0.5f
                            : (sqrt(1.0f - 4.0f * u * u) + 1.0f) * 0.5f;
        case Ease::InBack:
            return (kBackOvershoot + 1.0f) * t * t * t - kBackOvershoot * t * t;
        case Ease::OutBack:
            return 1.0f - (kBackOvershoot + 1.0f) * u * u * u + kBackOvershoot * u * u;
        case Ease::InOutBack: {
            constexpr float c = kBackInOutOvershoot;
            if (t < 0.5f) {
                // Runs 0 to 1 over the first half; below, x runs -1 to 0 over the second. Both
                // formulas give 0.5 at the middle.
                const float x = 2.0f * t;
                return x * x * ((c + 1.0f) * x - c) * 0.5f;
            }
            const float x = 2.0f * t - 2.0f;
            return (x * x * ((c + 1.0f) * x + c) + 2.0f) * 0.5f;
        }
        case Ease::InElastic:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            // The phase offset makes the sine reach -1 as t nears 1 (-0.75 × 2π/3 = -π/2), so the
            // curve arrives at 1 without a jump.
            return -pow(2.0f, 10.0f * t - 10.0f) * sin((10.0f * t - 10.75f) * kElasticFreq);
        case Ease::OutElastic:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return pow(2.0f, -10.0f * t) * sin((10.0f * t - 0.75f) * kElasticFreq) + 1.0f;
        case Ease::InOutElastic:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            // At t = 0.5 the sine is -1 and the power is 1, so the halves meet at 0.5.
            return t < 0.5f
                       ? -pow(2.0f, 20.0f * t - 10.0f) * sin((20.0f * t - 11.125f) * kElasticInOutFreq) * 0.5f
                       : pow(2.0f, -20.0f * t + 10.0f) * sin((20.0f * t - 11.125f) * kElasticInOutFreq) *
                                 0.5f +
                             1.0f;
        case Ease::InBounce:
            return 1.0f - outBounce(u);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            // The first half is the bounce played backwards at half height, the second the bounce
            // forwards from 0.5. For t = 0.25 that is (1 - 0.765625) / 2, about 0.117.
            return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) * 0.5f
                            : (1.0f + outBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only by a kind outside the enumerators; it acts as Linear, which is also what name()
    // reports for it.
    return t;
}

// clang-format off
constexpr std::array<std::string_view, Ease::kCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// clang-format on

}  // namespace

float Ease::evaluate(Ease ease, float t) noexcept {
    // The ends are exact for every curve, so a finished tween sits exactly on its end value.
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    // Only 0 < t < 1 gets here, which keeps the circular curves' square roots real.
    return raw(ease.kind_, t);
}

std::string_view Ease::name() const noexcept {
    return kind_ < kCount ? kNames[kind_] : std::string_view("Linear");
}

// The position in kNames becomes the Kind, so the table must stay in enum order: "InSine" is found
// at 1 and gives InSine.
std::optional<Ease> Ease::parse(std::string_view name) noexcept {
    for (int i = 0; i < kCount; ++i)
        if (kNames[i] == name) return Ease(static_cast<Kind>(i));
    return std::nullopt;
}

// Written by name, so stored names survive a reordering of Kind, while stored indices would then
// mean other curves.
Value FieldCodec<Ease, void>::write(Ease e, WriteContext&) { return Value(std::string(e.name())); }

// `e` is assigned only once a valid curve is found; bad input leaves it untouched.
void FieldCodec<Ease, void>::read(Ease& e, const Value& v, ReadContext&) {
    if (v.isString()) {
        if (auto parsed = Ease::parse(v.asString())) {
            e = *parsed;
            return;
        }
        detail::fieldError(
            fmt::format("unknown easing curve '{0}' (expected a name such as \"OutBack\")", v.asString()));
    }
    if (v.isNumber()) {
        // If asInt() throws, i stays -1 and the range check below rejects it. The message prints
        // the value as a double because i may not hold it.
        std::int64_t i = -1;
        try {
            i = v.asInt();
        } catch (...) {
        }
        if (i >= 0 && i < Ease::kCount) {
            e = Ease(static_cast<Ease::Kind>(i));
            return;
        }
        detail::fieldError(fmt::format("easing curve index {0} is out of range", v.asDouble()));
    }
    detail::fieldTypeError("an easing curve name", v);
}

}  // namespace engine
