#pragma once
// The handlers raised when the upgrade panel closes, one per upgrade building; they belong to the
// current runtime, so each run (and each test) starts with none. Reached as
// UpgradeBuildingController::onUpgradeUIClosed().

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

#include <functional>
#include <vector>

class UpgradeUIClosed : public engine::RuntimeModule {
public:
    // One handler per owner: adding again replaces the owner's handler.
    void add(engine::Object& owner, std::function<void()> handler);
    void remove(engine::Object& owner);
    [[nodiscard]] bool empty() const;
    [[nodiscard]] size_t count() const;
    // Calls every handler whose owner is alive. Handlers may add or remove handlers: those
    // removed during the call are not called, those added are called from the next raise.
    void raise();

    // The current runtime's list.
    [[nodiscard]] static UpgradeUIClosed& current();

private:
    struct Entry {
        engine::Ref<engine::Object> owner;
        std::function<void()> handler;
        unsigned long long serial = 0;
    };
    std::vector<Entry> entries_;
    unsigned long long nextSerial_ = 1;
};
