#pragma once
// Marks the root of a level made from a template by LevelGenerator. It has no behaviour of its own.

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class Level : public engine::Component {
public:
    void initialize() {}

    static void reflect(engine::TypeBuilder<Level>& t);
};
