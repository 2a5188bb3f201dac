/*
 * Maps C++ types to readable class names. A lookup that finds no entry demangles the compiler's
 * name, strips its namespaces and stores the result, so that work is done once per type. Both
 * functions change one shared table without locking.
 */
#include "engine/core/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_map>

namespace engine {
namespace {
// Names are kept for the whole run (a deque never moves its elements), so views stay valid.
struct Table {
    std::deque<std::string> texts;
    std::unordered_map<std::type_index, const std::string*> names;
};
Table& table() {
    static Table t;
    return t;
}
std::string unqualified(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    // Falls back to the raw name when demangling fails.
    std::string s = status == 0 && d ? d.get() : mangled;
    // Drop namespaces outside template arguments.
    int depth = 0;
    // Start of the last part outside angle brackets: "engine::Pool<engine::Foo>" gives 8, leaving
    // "Pool<engine::Foo>".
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
    auto it = t.names.find(type);
    if (it != t.names.end() && *it->second == name) return;
    // A rename appends a new text and repoints the entry, leaving the old text untouched for views
    // already handed out.
    t.texts.push_back(std::move(name));
    t.names[type] = &t.texts.back();
}

std::string_view TypeNames::of(std::type_index type) {
    auto& t = table();
    auto it = t.names.find(type);
    if (it == t.names.end()) {
        t.texts.push_back(unqualified(type.name()));
        it = t.names.emplace(type, &t.texts.back()).first;
    }
    return *it->second;
}

}  // namespace engine
