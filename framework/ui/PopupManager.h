#pragma once
// The scene's modal popups: popups authored once in the scene are registered under string ids,
// opened by id with an optional input value and a closing callback, and kept in a list of open
// popups, oldest first, so that the back action (Escape; the phone's back button) closes the top
// one as cancelled when it allows it.
//
//   PopupManager::instance()->Show("reward", 250, [](bool cancelled, std::any out) { ... });
//
// The manager is found through the singleton lookup; it takes no part in the registration step.

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"
#include "framework/ui/Popup.h"

#include <any>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo::UI {

class PopupManager : public BaseSingleton<PopupManager> {
public:
    // One entry of the registry.
    struct PopupInfo {
        std::string popupId;
        engine::Ref<Popup> popup;

        static void reflect(engine::TypeBuilder<PopupInfo>& t);
    };

    // The registry, authored. Ids are compared exactly; with duplicate ids the first entry wins.
    std::vector<PopupInfo> popupInfos;
    // The open popups, oldest first: the last one is on top.
    std::vector<engine::Ref<Popup>> activePopups;

    // Opens the popup registered under `id` and puts it on top of the open popups (again, when it
    // is open already). An unknown id is logged and ignored.
    void Show(const std::string& id);
    void Show(const std::string& id, std::any inData);
    void Show(const std::string& id, std::any inData, Popup::PopupClosed popupClosed);
    // The back action: closes the top popup as cancelled when it allows it; a top popup that
    // does not allow it stays open and nothing else is closed.
    void CloseActivePopup();
    // A popup has started to close: its most recent entry leaves the open popups.
    void OnPopupHiding(Popup* popup);

    // Creation step: no popup is open and every registered popup starts hidden.
    void awake() override;
    // Polls the back action.
    void update() override;

    static void reflect(engine::TypeBuilder<PopupManager>& t);
};

}  // namespace Telvo::UI
