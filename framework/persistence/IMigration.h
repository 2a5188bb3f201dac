#pragma once
// One step of the save-data migration chain: rewrites the whole JSON text of one save file from
// the previous data version into the step's version.

#include <string>
#include <string_view>

namespace Telvo {

class IMigration {
public:
    virtual ~IMigration() = default;
    // `fileName` is the saved asset's class name ("DataSO"); returns the whole new text.
    [[nodiscard]] virtual std::string migration(const std::string& json, std::string_view fileName) = 0;
};

}  // namespace Telvo
