#pragma once
// Base of the migration step components. A concrete step is a registered component class named
// V followed by the decimal digits of the version it produces (V101 produces 101); the steps
// live together on one authored template that DBMigrationManager instantiates for a run.

#include "engine/core/Component.h"
#include "engine/reflect/Value.h"
#include "framework/persistence/IMigration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Telvo {

class BaseMigration : public engine::Component, public IMigration {
public:
    // Replaced by every concrete step; this one throws std::logic_error ("not implemented").
    [[nodiscard]] std::string migration(const std::string& json, std::string_view fileName) override;

    // The version number read from a class name: upper-cased, every V removed, the rest as a
    // decimal integer. Throws std::invalid_argument when the rest is not a 32-bit decimal number.
    [[nodiscard]] static std::int32_t versionOf(std::string_view className);
    // This step's version number (from its registered class name); throws like versionOf.
    [[nodiscard]] std::int32_t versionNumber() const;
    // Ordering of steps: by version number, ascending (negative, zero or positive).
    [[nodiscard]] int compareTo(const BaseMigration& other) const;

    // The name of the scene object that carries the step.
    [[nodiscard]] std::string toString() const;
    // A number read from the text (a JSON number or a numeric text) as a double, for steps that
    // recompute numbers. Anything else throws std::invalid_argument.
    [[nodiscard]] static double toDouble(const engine::Value& value);
};

}  // namespace Telvo
