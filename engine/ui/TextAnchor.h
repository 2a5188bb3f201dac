#pragma once
// Where content sits inside a rectangle (texts, and the children of layout groups). Rows from the
// top, columns from the left: value / 3 is the row, value % 3 the column.

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// 0 = left, 0.5 = centre, 1 = right.
constexpr float horizontalFraction(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
// 0 = top, 0.5 = middle, 1 = bottom.
constexpr float verticalFractionFromTop(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace engine
