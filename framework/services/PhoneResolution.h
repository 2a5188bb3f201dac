#pragma once
// A phone screen size by name, for build tools.

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

struct PhoneResolution {
    std::string name;
    int width = 0;
    int height = 0;

    PhoneResolution() = default;
    PhoneResolution(std::string name_, int width_, int height_)
        : name(std::move(name_)), width(width_), height(height_) {}

    static void reflect(engine::TypeBuilder<PhoneResolution>& t);
};

}  // namespace Telvo
