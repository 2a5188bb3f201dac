#include "game/ui/UpgradeUIClosed.h"

#include <algorithm>

void UpgradeUIClosed::add(engine::Object& owner, std::function<void()> handler) {
    remove(owner);
    entries_.push_back(Entry{engine::Ref<engine::Object>(&owner), std::move(handler), nextSerial_++});
}

void UpgradeUIClosed::remove(engine::Object& owner) {
    std::erase_if(entries_, [&](const Entry& e) { return !e.owner || e.owner.get() == &owner; });
}

bool UpgradeUIClosed::empty() const { return count() == 0; }

size_t UpgradeUIClosed::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.owner); }));
}

void UpgradeUIClosed::raise() {
    // Walk a snapshot of serials; each handler is looked up again before its call, so one that
    // was removed meanwhile is skipped, and the call runs on a copy taken out of the list.
    std::vector<unsigned long long> serials;
    serials.reserve(entries_.size());
    for (const Entry& e : entries_) serials.push_back(e.serial);
    for (unsigned long long s : serials) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [s](const Entry& e) { return e.serial == s; });
        if (it == entries_.end() || !it->owner || !it->handler) continue;
        std::function<void()> call = it->handler;
        call();
    }
}

UpgradeUIClosed& UpgradeUIClosed::current() { return engine::Runtime::current().module<UpgradeUIClosed>(); }
