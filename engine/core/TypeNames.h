#pragma once
// Class names of engine types by C++ type. The type registry fills it; types it does not know
// read as their C++ name without namespaces.

#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class TypeNames {
public:
    static void set(std::type_index type, std::string name);
    // The registered name, else the unqualified C++ name. The text stays valid for the whole
    // run, also when set() renames the type later.
    static std::string_view of(std::type_index type);
};

}  // namespace engine
