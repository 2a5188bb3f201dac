/*
 * Opens popups by id and tracks the open ones, so that the back action reaches the latest. Show
 * adds a popup to the list after showing it. Removal comes back from the popup: CloseActivePopup
 * only calls Hide on the top one, whose base OnHiding then calls OnPopupHiding.
 */
#include "framework/ui/PopupManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>

namespace Telvo::UI {

void PopupManager::awake() {
    activePopups.clear();
    for (const PopupInfo& info : popupInfos)
        if (Popup* p = info.popup.get()) p->Initialize();
}

void PopupManager::update() {
    if (engine::Input::backPressed()) CloseActivePopup();
}

void PopupManager::Show(const std::string& id) { Show(id, std::any(), nullptr); }

void PopupManager::Show(const std::string& id, std::any inData) { Show(id, std::move(inData), nullptr); }

void PopupManager::Show(const std::string& id, std::any inData, Popup::PopupClosed popupClosed) {
    auto it = std::find_if(popupInfos.begin(), popupInfos.end(),
                           [&](const PopupInfo& info) { return info.popupId == id; });
    // An unknown id and an entry whose reference is empty both end as null here, and so in the
    // same error.
    Popup* popup = it == popupInfos.end() ? nullptr : it->popup.get();
    if (!popup) {
        engine::Log::error(fmt::format("[PopupController] Popup with id {0} does not exist", id));
        return;
    }
    popup->Show(std::move(inData), std::move(popupClosed));
    activePopups.emplace_back(popup);
}

void PopupManager::CloseActivePopup() {
    // Destroyed popups are not open any more.
    std::erase_if(activePopups, [](const engine::Ref<Popup>& p) { return !p; });
    if (activePopups.empty()) return;
    // The purge above left only live references, so the last one can be dereferenced without a
    // check.
    Popup* top = activePopups.back().get();
    if (top->CanAndroidBackClose()) top->Hide(true);
}

void PopupManager::OnPopupHiding(Popup* popup) {
    for (auto it = activePopups.rbegin(); it != activePopups.rend(); ++it) {
        if (it->get() == popup) {
            // A reverse iterator's base() points one element past its own, hence next() before
            // erasing. With [B, A, A] and A closing, [B, A] remains.
            activePopups.erase(std::next(it).base());
            return;
        }
    }
}

void PopupManager::PopupInfo::reflect(engine::TypeBuilder<PopupInfo>& t) {
    t.field("popupId", &PopupInfo::popupId).field("popup", &PopupInfo::popup);
}

void PopupManager::reflect(engine::TypeBuilder<PopupManager>& t) {
    t.field("popupInfos", &PopupManager::popupInfos).field("activePopups", &PopupManager::activePopups);
}

using PopupInfo = PopupManager::PopupInfo;
ENGINE_STRUCT(PopupInfo)
ENGINE_TYPE(PopupManager, engine::Component)

}  // namespace Telvo::UI
