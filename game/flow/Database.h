#pragma once
// The game's save-data store. Its save list must begin with the DataSO, which holds the
// save-data version. It brings the save coordinator (SaveCoordinator) to its runtime and commits
// at once when the application goes to the background.

#include "framework/persistence/BaseDatabase.h"
#include "game/flow/DataSO.h"

#include <cstdint>

class Database : public Telvo::BaseDatabase {
public:
    void awake() override;
    void onApplicationPause(bool paused) override;

    // The first entry of the save list; throws std::logic_error when it is not a DataSO.
    [[nodiscard]] DataSO& getDatabaseSO() override;
    // The main asset's in-memory version.
    [[nodiscard]] std::int32_t getDBVersion() override;
    void setDBVersion(std::int32_t version) override;
    // The version in the saved DataSO_0.sdata: 0 without a file, for an empty file or on any error.
    [[nodiscard]] std::int32_t getPreviousVersionNumber() override;
};
