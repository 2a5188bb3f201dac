/*
 * Turns the JSON text of a level into a LevelDescription, or stops at the first fault with an
 * exception. parseFile() fetches the text and hands it to parse(), which checks the syntax and
 * then walks the fields through a Reader that holds the file name for messages. The grid is read
 * before any cell, because cells are checked against its size. Ring distances and prices are
 * computed on demand from the start pieces and the price fields.
 */
#include "tools/levelgen/LevelDescription.h"

#include "engine/platform/FileSystem.h"
#include "engine/reflect/Json.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <regex>
#include <stdexcept>

namespace levelgen {

namespace {

using nlohmann::json;

// Checked access to JSON fields. `path` is the prefix of the field's name with its closing dot, or
// empty at the top level, so path + key gives names such as "grid.columns" in messages. References
// handed out point into the caller's document and must not outlive it.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Does not return, so code after a failed check may rely on the check having held.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw std::runtime_error(fmt::format("{0}: {1}: {2}", file_, field, what));
    }
    // Looks at presence, not type; callers test the type themselves. A value that is not an object
    // has no members, so its field counts as missing.
    const json& member(const json& obj, const std::string& path, const char* key, bool required = true) const {
        // Static because a reference to it is returned; a plain local would dangle.
        static const json kNull;
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(path + key, "is missing");
            return kNull;
        }
        return *it;
    }
    // Both bounds are allowed. 2.0 is refused, since it is stored as a floating-point number.
    int integer(const json& obj, const std::string& path, const char* key, int lo, int hi) const {
        const json& v = member(obj, path, key);
        if (!v.is_number_integer()) fail(path + key, "must be a whole number");
        // Compared as long long before narrowing: 4294967297 is refused here, where a direct cast
        // to int would typically give 1.
        const auto n = v.get<long long>();
        if (n < lo || n > hi) fail(path + key, fmt::format("must be between {0} and {1}, not {2}", lo, hi, n));
        return static_cast<int>(n);
    }
    float number(const json& obj, const std::string& path, const char* key, float lo, float hi) const {
        const json& v = member(obj, path, key);
        // Whole numbers pass too, so 10 is as good as 10.0.
        if (!v.is_number()) fail(path + key, "must be a number");
        const double d = v.get<double>();
        if (d < lo || d > hi) fail(path + key, fmt::format("must be between {0} and {1}, not {2}", lo, hi, d));
        return static_cast<float>(d);
    }
    // regex_match must cover the whole string, so exactly six digits follow the '#'. fromHex() in
    // LevelProps.cpp cuts out those six characters without a check of its own.
    std::string colour(const json& obj, const std::string& path, const char* key) const {
        const json& v = member(obj, path, key);
        static const std::regex hex("#[0-9A-Fa-f]{6}");
        if (!v.is_string() || !std::regex_match(v.get<std::string>(), hex))
            fail(path + key, "must be a colour such as \"#E8B796\"");
        return v.get<std::string>();
    }
    Cell cell(const json& v, const std::string& field, int columns, int rows) const {
        // The size is tested first because indexing a const array past its end is undefined.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
            fail(field, "must be [column, row]");
        const Cell c{v[0].get<int>(), v[1].get<int>()};
        // Cells count from 0: in a 3 x 3 grid [2, 2] is the last piece and [3, 0] is refused.
        if (c.column < 0 || c.column >= columns || c.row < 0 || c.row >= rows)
            fail(field, fmt::format("[{0}, {1}] is outside the {2} x {3} grid", c.column, c.row, columns, rows));
        return c;
    }
    // A minSize of 0 lets the list be empty, but the field itself must still be there.
    const json& array(const json& obj, const std::string& path, const char* key, size_t minSize) const {
        const json& v = member(obj, path, key);
        if (!v.is_array()) fail(path + key, "must be a list");
        if (v.size() < minSize) fail(path + key, fmt::format("must hold at least {0} entries", minSize));
        return v;
    }
    const json& object(const json& obj, const std::string& path, const char* key) const {
        const json& v = member(obj, path, key);
        if (!v.is_object()) fail(path + key, "must be an object");
        return v;
    }

private:
    std::string file_;
};

// `rows` is the whole "upgrades" object and `key` picks one row from it. A step of 0 is allowed
// and leaves the price unchanged after a purchase.
UpgradeRow upgradeRow(const Reader& r, const json& rows, const char* key) {
    const std::string path = std::string("upgrades.") + key + ".";
    const json& row = r.object(rows, "upgrades.", key);
    return UpgradeRow{r.integer(row, path, "basePrice", 1, 1000000), r.integer(row, path, "step", 0, 1000000)};
}

}  // namespace

int LevelDescription::distanceFromStart(const Cell& c) const {
    // Larger than any distance in a grid of at most 8 x 8; it is returned as it stands if there
    // are no start pieces.
    int best = 1 << 20;
    // A diagonal step counts as one ring: from a start piece [1, 1], the cell [3, 2] is max(2, 1)
    // = 2 away.
    for (const Cell& s : startPieces)
        best = std::min(best, std::max(std::abs(s.column - c.column), std::abs(s.row - c.row)));
    return best;
}

bool LevelDescription::isStartPiece(const Cell& c) const {
    return std::find(startPieces.begin(), startPieces.end(), c) != startPieces.end();
}

// With base 100 and step 50, the rings around the start pieces cost 100, 150, 200. The first ring
// pays no step, hence d - 1.
int LevelDescription::priceOf(const Cell& c) const {
    const int d = distanceFromStart(c);
    return d == 0 ? 0 : basePrice + priceStep * (d - 1);
}

LevelDescription parse(const std::string& text, const std::string& file) {
    const Reader r(file);
    // The game's own strict reading first: one document and nothing after it (a NUL byte would
    // otherwise end the text early and hide what follows), no absurd nesting, a byte-order mark
    // skipped.
    try {
        (void)engine::json::parse(text, file);
    } catch (const engine::json::ParseError& e) {
        throw std::runtime_error(fmt::format("{0}: not valid JSON: {1}", file, e.what()));
    }
    // The first parse's result is dropped; this second one builds the nlohmann tree that Reader
    // works on.
    json doc;
    try {
        doc = json::parse(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(fmt::format("{0}: not valid JSON: {1}", file, e.what()));
    }
    // Without this, a document that is a list would be reported as lacking "level".
    if (!doc.is_object()) r.fail("(document)", "must be an object");

    LevelDescription d;
    d.file = file;
    d.number = r.integer(doc, "", "level", 1, 99);
    const json& title = r.member(doc, "", "title");
    if (!title.is_string() || title.get<std::string>().empty()) r.fail("title", "must be a text");
    d.title = title.get<std::string>();
    const json& seed = r.member(doc, "", "seed");
    // Tested by hand because integer() is limited to int, while a seed may use all 64 bits.
    // Negative and fractional numbers are not stored as unsigned and fail here.
    if (!seed.is_number_unsigned()) r.fail("seed", "must be a whole number of at least 0");
    d.seed = seed.get<std::uint64_t>();

    const json& grid = r.object(doc, "", "grid");
    d.columns = r.integer(grid, "grid.", "columns", 1, 8);
    d.rows = r.integer(grid, "grid.", "rows", 1, 8);
    d.pieceSize = r.number(grid, "grid.", "pieceSize", 4, 40);

    const json& starts = r.array(doc, "", "startPieces", 1);
    for (size_t i = 0; i < starts.size(); ++i) {
        const Cell c = r.cell(starts[i], fmt::format("startPieces[{0}]", i), d.columns, d.rows);
        // Must come before the push_back, or each piece would find itself in the list.
        if (d.isStartPiece(c)) r.fail(fmt::format("startPieces[{0}]", i), "names a piece twice");
        d.startPieces.push_back(c);
    }
    // Duplicates are already refused, so the size counts distinct pieces: 9 of 9 fails, 8 of 9
    // passes. A 1 x 1 grid can therefore never be valid.
    if (static_cast<int>(d.startPieces.size()) >= d.columns * d.rows)
        r.fail("startPieces", "must leave at least one piece to open");

    const json& prices = r.object(doc, "", "prices");
    d.basePrice = r.integer(prices, "prices.", "base", 1, 1000000);
    d.priceStep = r.integer(prices, "prices.", "step", 0, 1000000);

    const json& tufts = r.object(doc, "", "tufts");
    const json& per = r.array(tufts, "tufts.", "perPiece", 2);
    if (per.size() != 2 || !per[0].is_number_integer() || !per[1].is_number_integer())
        r.fail("tufts.perPiece", "must be [fewest, most]");
    d.tuftsPerPiece = {per[0].get<int>(), per[1].get<int>()};
    if (d.tuftsPerPiece[0] < 1 || d.tuftsPerPiece[1] < d.tuftsPerPiece[0] || d.tuftsPerPiece[1] > 200)
        r.fail("tufts.perPiece", "must be [fewest, most] with 1 <= fewest <= most <= 200");
    d.regrowShare = r.number(tufts, "tufts.", "regrowShare", 0, 1);
    const json& kinds = r.array(tufts, "tufts.", "kinds", 1);
    if (kinds.size() > kMaxTuftKinds) r.fail("tufts.kinds", fmt::format("must hold at most {0} kinds", kMaxTuftKinds));
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string path = fmt::format("tufts.kinds[{0}].", i);
        // The closing dot is cut off because the entry itself is at fault, not one of its fields:
        // "tufts.kinds[0]".
        if (!kinds[i].is_object()) r.fail(path.substr(0, path.size() - 1), "must be an object");
        d.tuftKinds.push_back(
            {r.number(kinds[i], path, "cutSeconds", 0.05f, 5.0f), r.number(kinds[i], path, "size", 0.2f, 3.0f)});
    }

    // What stands on each piece, so that a building that cannot stand there is found at once (a
    // description of any length is read in linear time). Each kind has its own corner of a piece,
    // so a piece holds at most one of each; a building site's scaffold and crane reach over the
    // shop's corner, so the two never share a piece. The upgrade building may stand beside either.
    enum Kind { kUpgrade, kShop, kSite, kKinds };
    // One row of slots per piece, row by row: with 3 columns, [2, 1] is index 5. An empty string
    // marks a free slot. The index is not checked, so cells must come from r.cell().
    std::vector<std::array<std::string, kKinds>> placed(static_cast<size_t>(d.columns * d.rows));
    const auto place = [&](const Cell& c, Kind kind, const std::string& entry) {
        auto& here = placed[static_cast<size_t>(c.row * d.columns + c.column)];
        // Shop and site are tested against each other in both directions, so the rule holds
        // whichever is placed first.
        const std::string* clash = !here[kind].empty() ? &here[kind]
                                   : kind == kSite && !here[kShop].empty() ? &here[kShop]
                                   : kind == kShop && !here[kSite].empty() ? &here[kSite]
                                                                            : nullptr;
        if (clash)
            r.fail(entry + "piece", fmt::format("[{0}, {1}] already holds {2}; a piece holds one shop or one building "
                                                "site, and the upgrade building",
                                                c.column, c.row, *clash));
        // Kept without its dot, so a later clash can name this entry, as in "already holds
        // shops[0]".
        here[kind] = entry.substr(0, entry.size() - 1);
    };
    const json& upgrades = r.object(doc, "", "upgrades");
    d.upgradePiece = r.cell(r.member(upgrades, "upgrades.", "piece"), "upgrades.piece", d.columns, d.rows);
    place(d.upgradePiece, kUpgrade, "upgrades.");

    const json& shops = r.array(doc, "", "shops", 1);
    for (size_t i = 0; i < shops.size(); ++i) {
        const std::string path = fmt::format("shops[{0}].", i);
        if (!shops[i].is_object()) r.fail(path.substr(0, path.size() - 1), "must be an object");
        Shop s;
        s.piece = r.cell(r.member(shops[i], path, "piece"), path + "piece", d.columns, d.rows);
        place(s.piece, kShop, path);
        s.price = r.integer(shops[i], path, "price", 1, 100000);
        s.interval = r.number(shops[i], path, "interval", 0.05f, 10.0f);
        d.shops.push_back(s);
    }
    // The list is required but may be empty, unlike the shops, of which there must be at least
    // one.
    const json& sites = r.array(doc, "", "buildingSites", 0);
    for (size_t i = 0; i < sites.size(); ++i) {
        const std::string path = fmt::format("buildingSites[{0}].", i);
        if (!sites[i].is_object()) r.fail(path.substr(0, path.size() - 1), "must be an object");
        BuildingSite b;
        b.piece = r.cell(r.member(sites[i], path, "piece"), path + "piece", d.columns, d.rows);
        place(b.piece, kSite, path);
        b.blocks = r.integer(sites[i], path, "blocks", 1, 500);
        d.buildingSites.push_back(b);
    }
    d.blade = upgradeRow(r, upgrades, "blade");
    d.carriage = upgradeRow(r, upgrades, "carriage");
    d.speed = upgradeRow(r, upgrades, "speed");

    const json& pal = r.object(doc, "", "palette");
    // Filled by position, so the order must match Palette's members; all are strings, and a
    // swapped pair would still compile.
    d.palette = {r.colour(pal, "palette.", "skin"), r.colour(pal, "palette.", "hair"),
                 r.colour(pal, "palette.", "water"), r.colour(pal, "palette.", "roof"),
                 r.colour(pal, "palette.", "vehicle")};

    // Refuses unknown names at the top level; extra names inside nested objects are not looked
    // for. A new top-level field must be added to this list, or every level using it is refused.
    for (const auto& [key, value] : doc.items()) {
        static const std::vector<std::string> known{"level", "title", "seed", "grid", "startPieces", "prices",
                                                    "tufts", "shops", "buildingSites", "upgrades", "palette"};
        if (std::find(known.begin(), known.end(), key) == known.end()) r.fail(key, "is not a field of a level");
        (void)value;
    }
    return d;
}

LevelDescription parseFile(const std::string& path) {
    std::string text;
    // The try covers just the reading. parse() stays outside, so its messages, which already name
    // the file, are not wrapped as "cannot be read".
    try {
        text = engine::FileSystem::readText(path, kMaxDescriptionBytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("{0}: cannot be read: {1}", path, e.what()));
    }
    return parse(text, path);
}

}  // namespace levelgen
