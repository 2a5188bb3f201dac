#include "engine/core/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {
struct Table {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::string> names;
};
Table& table() {
    static Table t;
    return t;
}
std::string unqualified(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    std::string s = status == 0 && d ? d.get() : mangled;
    // Drop namespaces outside template arguments.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (depth == 0 && s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':')
            cut = i + 2;
    }
    return s.substr(cut);
}
}  // namespace

void TypeNames::set(std::type_index type, std::string name) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.names[type] = std::move(name);
}

std::string_view TypeNames::of(std::type_index type) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.names.find(type);
    if (it == t.names.end()) it = t.names.emplace(type, unqualified(type.name())).first;
    return it->second;
}

}  // namespace engine
