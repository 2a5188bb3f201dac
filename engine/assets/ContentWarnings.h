#pragma once
// Mistakes in content files that still load: a field the component or asset does not have, a
// "$ref" that names another kind of object than the field holds. Each is logged as a warning
// once per file and field (however often the file is loaded or instantiated), naming the file,
// the object, the component and the field, and kept for the current runtime so that checks of
// the shipped content can fail on any.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentWarnings {
public:
    // Logs "[Content] <file>: <where>, field '<field>': <text>" unless this file and field (of this
    // component type, `kind`) were reported already in the current runtime.
    static void report(const std::string& file, const std::string& where, std::string_view kind,
                       std::string_view field, const std::string& text);
    // Every warning of the current runtime, as logged, in order.
    [[nodiscard]] static const std::vector<std::string>& all();
};

}  // namespace engine
