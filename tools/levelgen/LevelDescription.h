#pragma once
// A level as its author writes it (assets/levels/*.json): the grid of pieces over the giant's
// body, prices, start pieces, tufts, shops, building sites, the upgrade building, the palette and
// the seed. parse() checks every field and names the file and the field of the first fault.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

struct Cell {
    int column = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

struct TuftKind {
    float cutSeconds = 0.3f;  // how long the blade must stay in the tuft
    float size = 0.6f;        // across, in units
};

struct Shop {
    Cell piece;
    int price = 1;            // coins per hair block
    float interval = 1.0f;    // seconds between two blocks taken
};

struct BuildingSite {
    Cell piece;
    int blocks = 10;  // hair blocks until the building stands
};

struct UpgradeRow {
    int basePrice = 0;
    int step = 0;  // added to the price after each purchase
};

struct Palette {
    std::string skin, hair, water, roof, vehicle;
};

struct LevelDescription {
    std::string file;  // as given to parse(), for messages
    int number = 1;    // level n is build index n - 1
    std::string title;
    std::uint64_t seed = 1;
    int columns = 3, rows = 3;
    float pieceSize = 10.0f;
    std::vector<Cell> startPieces;
    int basePrice = 0, priceStep = 0;  // a piece costs base + step × (its ring distance from a start piece - 1)
    std::array<int, 2> tuftsPerPiece{20, 30};
    float regrowShare = 0.25f;
    std::vector<TuftKind> tuftKinds;
    std::vector<Shop> shops;
    std::vector<BuildingSite> buildingSites;
    Cell upgradePiece;
    UpgradeRow blade, carriage, speed;
    Palette palette;

    // Ring distance (Chebyshev) to the nearest start piece: 0 for a start piece.
    [[nodiscard]] int distanceFromStart(const Cell& c) const;
    // What the piece costs to open; 0 for a start piece.
    [[nodiscard]] int priceOf(const Cell& c) const;
    [[nodiscard]] bool isStartPiece(const Cell& c) const;
};

// Largest description read: a level's is a few kilobytes.
inline constexpr std::uintmax_t kMaxDescriptionBytes = 1024 * 1024;
// Most tuft kinds a level may have.
inline constexpr size_t kMaxTuftKinds = 16;

// Reads a description (strict JSON: one document, nothing after it); throws std::runtime_error
// "<file>: <field>: <what is wrong>". A piece holds one building at most: a second shop, building
// site or the upgrade building on a taken piece is refused, naming both entries.
LevelDescription parse(const std::string& text, const std::string& file);
// Reads the file through the guarded reader (regular files only, at most kMaxDescriptionBytes).
LevelDescription parseFile(const std::string& path);

}  // namespace levelgen
