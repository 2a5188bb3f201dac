#pragma once
// A data asset without fields; its reset does nothing and runs when the asset is disabled.

#include "framework/persistence/BaseScriptableObject.h"

class GameStateSO : public Telvo::BaseScriptableObject {
public:
    void reset() override {}
    void onDisable() override { reset(); }
};
