#pragma once
// A closed range of floats, authored as {"minValue": a, "maxValue": b}; a plain float v is the
// range (v, v).

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

struct RangedFloat {
    float minValue = 0;
    float maxValue = 0;

    RangedFloat() = default;
    RangedFloat(float v) : minValue(v), maxValue(v) {}  // NOLINT: converts like a number
    RangedFloat(float min, float max) : minValue(min), maxValue(max) {}

    // Uniform between the two ends (both included), from the cosmetic random stream.
    [[nodiscard]] float random() const;

    friend bool operator==(const RangedFloat&, const RangedFloat&) = default;
    static void reflect(engine::TypeBuilder<RangedFloat>& t);
};

}  // namespace Telvo
