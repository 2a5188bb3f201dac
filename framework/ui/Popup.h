#pragma once
// Base of a modal popup authored once in the scene: shown by the PopupManager under its id with
// an optional input value and a closing callback, it scales its content open and closed.
// Concrete popups extend the three hooks and call the base versions:
//
//   class RewardPopup : public Telvo::UI::Popup {
//       void OnShowing(std::any inData) override { Popup::OnShowing(inData); coins_ =
//       std::any_cast<int>(inData); }
//   };
//
// States: hidden (object inactive) until shown; open (active, in the manager's list) until Hide;
// then closing (still active, scaling down, already out of the list) until the closing tween ends.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"

#include <any>
#include <functional>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo::UI {

class Popup : public engine::Component {
public:
    // The closing callback: (cancelled, outData).
    using PopupClosed = std::function<void(bool cancelled, std::any outData)>;

    // The back action may close this popup.
    bool canAndroidBackClose = true;
    // Seconds of the opening and of the closing scale tween, and their easing.
    float animDuration = 0.0f;
    float animClosedDuration = 0.0f;
    engine::Ease animOpening;
    engine::Ease animClosing;
    // The content that is scaled.
    engine::Ref<engine::RectTransform> animContainer;
    // The closing callback of the current showing; kept after closing until the next Show.
    PopupClosed callback;

    [[nodiscard]] bool CanAndroidBackClose() const noexcept { return canAndroidBackClose; }

    // Shows the popup above its siblings and scales its content up from 0.2 to 1; then
    // OnShowing(inData). Returns true.
    bool Show();
    bool Show(std::any inData, PopupClosed popupClosed);
    // Scales the content down to 0.1 and deactivates the object when that ends; the callback runs
    // at once with (cancelled, outData), then OnHiding().
    void Hide(bool cancelled);
    void Hide(bool cancelled, std::any outData);

    // Hooks. Initialize hides the popup's object; OnShowing does nothing (concrete popups read
    // their input here); OnHiding takes the popup off the manager's list of open popups.
    virtual void Initialize();
    virtual void OnShowing(std::any inData);
    virtual void OnHiding();

    static void reflect(engine::TypeBuilder<Popup>& t);

private:
    unsigned showing_ = 0;  // counts Show calls
};

}  // namespace Telvo::UI
