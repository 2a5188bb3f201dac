#pragma once
// What the level tool's steps share: the JSON helpers, the scene builder that hands out file-local
// ids, the fixed random generator of the scatter, and the layers and distances of a level.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace levelgen {

using Json = nlohmann::ordered_json;

constexpr int kTerrainLayer = 14;  // the layer the vehicle's ground probe looks for
constexpr int kWaterLayer = 4;
constexpr int kPlayerLayer = 9;
constexpr int kSawLayer = 10;
constexpr int kPickupLayer = 11;  // meets dropped hair, not the ground, the water or the tufts
constexpr int kCellsPerPiece = 8;
constexpr float kClosedDrop = 2.0f;  // every piece is authored this far down; open ones rise at start
constexpr float kSkirtDepth = 3.0f;
constexpr float kPayInset = 2.0f;   // pay points stand this far inside their piece's edge

// Three decimals are plenty for authored content and keep the files readable.
inline double r3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}
inline Json vec(double x, double y, double z) { return Json::array({r3(x), r3(y), r3(z)}); }
inline Json vec2(double x, double y) { return Json::array({r3(x), r3(y)}); }
inline Json ref(int id) { return Json{{"$ref", id}}; }
inline Json asset(const std::string& path) { return Json{{"$asset", path}}; }

// A small, fixed generator: the scatter must not change with the standard library.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * unit(); }
    int between(int a, int b) { return a + static_cast<int>(next() % static_cast<std::uint64_t>(b - a + 1)); }

private:
    std::uint64_t s_;
};

// Builds the object list of a scene file with ids in creation order.
class SceneBuilder {
public:
    int object(const std::string& name, int parent = 0) {
        const int id = nextId_++;
        Json o;
        o["id"] = id;
        o["name"] = name;
        if (parent) o["parent"] = parent;
        objects_.push_back(std::move(o));
        return id;
    }
    Json& at(int id) { return objects_[static_cast<size_t>(index(id))]; }
    void place(int id, Json position, Json rotation = nullptr, Json scale = nullptr) {
        Json& o = at(id);
        o["position"] = std::move(position);
        if (!rotation.is_null()) o["rotation"] = std::move(rotation);
        if (!scale.is_null()) o["scale"] = std::move(scale);
    }
    int component(int objectId, const std::string& type, Json fields = Json::object()) {
        const int id = nextId_++;
        Json c;
        c["type"] = type;
        c["id"] = id;
        if (!fields.empty()) c["fields"] = std::move(fields);
        at(objectId)["components"].push_back(std::move(c));
        return id;
    }
    // Sets one field of the component `componentId` of object `objectId` (a reference to an
    // object made later).
    void setField(int objectId, int componentId, const std::string& field, Json value) {
        for (Json& c : at(objectId)["components"])
            if (c["id"] == componentId) {
                c["fields"][field] = std::move(value);
                return;
            }
        throw std::logic_error(fmt::format("[SceneBuilder::setField] no component {0}", componentId));
    }
    void rect(int id, Json anchorMin, Json anchorMax, Json pivot, Json position, Json size) {
        at(id)["transform"] = Json{{"type", "RectTransform"},
                                   {"fields",
                                    {{"anchorMin", anchorMin},
                                     {"anchorMax", anchorMax},
                                     {"pivot", pivot},
                                     {"anchoredPosition", position},
                                     {"sizeDelta", size}}}};
    }
    [[nodiscard]] std::string text() const {
        std::string out = "{\"objects\": [\n";
        for (size_t i = 0; i < objects_.size(); ++i)
            out += "  " + objects_[i].dump() + (i + 1 < objects_.size() ? ",\n" : "\n");
        return out + "]}\n";
    }

private:
    int index(int id) const {
        // Ids of objects and components share one counter; objects are found by their id.
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]["id"] == id) return static_cast<int>(i);
        throw std::logic_error(fmt::format("[SceneBuilder::at] no object {0}", id));
    }
    std::vector<Json> objects_;
    int nextId_ = 1;
};

}  // namespace levelgen
