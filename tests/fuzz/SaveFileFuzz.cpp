// Fuzzes the save-file stream reader and the JSON apply of data assets. Checked properties:
// - no input crashes, hangs or trips the sanitizers;
// - a stream the reader accepts is exactly the stream the writer makes for its text;
// - text that cannot be applied leaves the asset exactly as it was;
// - an asset's text, applied to a fresh asset, gives the same text again;
// - loading member by member keeps what fits, and what it leaves saves and loads back unchanged.

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/BaseDataSO.h"
#include "framework/persistence/SaveFileFormat.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

enum class Kind { First = 0, Second = 1 };

struct Entry {
    int id = 0;
    std::string label;
    std::vector<float> weights;
    static void reflect(engine::TypeBuilder<Entry>& t) {
        t.field("id", &Entry::id).field("label", &Entry::label).field("weights", &Entry::weights);
    }
};
ENGINE_STRUCT(Entry)

// A main asset with one field of every kind the game's assets use.
struct FuzzSO : Telvo::BaseDataSO {
    float speed = 0;
    double ratio = 0;
    std::uint8_t small = 0;
    std::string name;
    Kind kind = Kind::First;
    engine::Vector3 where{};
    engine::Color tint;
    std::vector<int> ids;
    std::vector<Entry> entries;
    engine::Ref<engine::Asset> link;
    static void reflect(engine::TypeBuilder<FuzzSO>& t) {
        t.field("speed", &FuzzSO::speed)
            .field("ratio", &FuzzSO::ratio)
            .field("small", &FuzzSO::small)
            .field("name", &FuzzSO::name)
            .field("kind", &FuzzSO::kind)
            .field("where", &FuzzSO::where)
            .field("tint", &FuzzSO::tint)
            .field("ids", &FuzzSO::ids)
            .field("entries", &FuzzSO::entries)
            .field("link", &FuzzSO::link);
    }
};
ENGINE_TYPE(FuzzSO, Telvo::BaseDataSO)

void apply(std::string_view text) {
    FuzzSO asset;
    asset.reset();
    const std::string before = asset.toText();
    try {
        asset.applyText(text);
    } catch (const std::exception&) {
        if (asset.toText() != before) violated("a failed apply changed the asset");
        return;
    }
    const std::string after = asset.toText();
    FuzzSO again;
    try {
        again.applyText(after);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        violated("the asset's own text cannot be applied");
    }
    if (again.toText() != after) violated("the asset's own text does not round-trip");
}

void applyKeepingGoodFields(std::string_view text) {
    FuzzSO asset;
    asset.reset();
    try {
        (void)asset.applyTextKeepingGoodFields(text);
    } catch (const std::exception&) {
        return;
    }
    std::vector<std::string> changes;
    const std::string saved = asset.toSaveText(changes);
    FuzzSO again;
    again.reset();
    try {
        if (!again.applyTextKeepingGoodFields(saved).empty())
            violated("the saved text has fields that do not fit");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        violated("the saved text cannot be read back");
    }
    std::vector<std::string> none;
    if (again.toSaveText(none) != saved) violated("the saved text does not round-trip");
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::string text = Telvo::SaveFileFormat::decode(bytes);
        if (Telvo::SaveFileFormat::encode(text) != bytes)
            fuzz::violated("an accepted stream is not canonical");
        fuzz::apply(text);
    } catch (const Telvo::SaveFileError&) {
    }
    // Most inputs never get past the header: the text is fuzzed on its own as well.
    fuzz::apply(bytes);
    fuzz::applyKeepingGoodFields(bytes);
    return 0;
}
