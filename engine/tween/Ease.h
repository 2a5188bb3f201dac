#pragma once
// The standard easing curves by name. An Ease maps normalised time 0..1 to progress: 0 at the
// start, 1 at the end; Back and Elastic overshoot on the way (values outside 0..1).
//
//   Ease e = Ease::OutBack;
//   float p = Ease::evaluate(e, 0.5f);         // 1.0877
//   std::optional<Ease> named = Ease::parse("InOutSine");
//
// In data files an Ease is written by name ("OutBack"); its index in Kind is read too.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

class Value;
class ReadContext;
class WriteContext;

class Ease {
public:
    // clang-format off
    enum Kind : std::uint8_t {
        Linear,
        InSine, OutSine, InOutSine,
        InQuad, OutQuad, InOutQuad,
        InCubic, OutCubic, InOutCubic,
        InQuart, OutQuart, InOutQuart,
        InQuint, OutQuint, InOutQuint,
        InExpo, OutExpo, InOutExpo,
        InCirc, OutCirc, InOutCirc,
        InBack, OutBack, InOutBack,
        InElastic, OutElastic, InOutElastic,
        InBounce, OutBounce, InOutBounce,
    };
    // clang-format on
    static constexpr int kCount = InOutBounce + 1;

    constexpr Ease() noexcept = default;
    constexpr Ease(Kind kind) noexcept : kind_(kind) {}  // NOLINT: Ease e = Ease::OutBack
    constexpr operator Kind() const noexcept { return kind_; }
    [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }

    // Progress at normalised time t (clamped to 0..1). Every curve gives exactly 0 at t = 0 and
    // exactly 1 at t = 1.
    [[nodiscard]] static float evaluate(Ease ease, float t) noexcept;
    [[nodiscard]] float operator()(float t) const noexcept { return evaluate(*this, t); }

    // The curve's name as written in data: "Linear", "InSine", ..., "InOutBounce".
    [[nodiscard]] std::string_view name() const noexcept;
    // The curve of that exact name (case-sensitive), or nothing.
    [[nodiscard]] static std::optional<Ease> parse(std::string_view name) noexcept;

private:
    Kind kind_ = Linear;
};

// Field reading and writing (by name; an integer index is accepted when reading).
template <class T, class Enable>
struct FieldCodec;
template <>
struct FieldCodec<Ease, void> {
    static Value write(Ease e, WriteContext& ctx);
    static void read(Ease& e, const Value& v, ReadContext& ctx);
};

}  // namespace engine
