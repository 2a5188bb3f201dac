#include "framework/ui/Popup.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "framework/ui/PopupManager.h"

namespace Telvo::UI {

bool Popup::Show() { return Show(std::any(), nullptr); }

bool Popup::Show(std::any inData, PopupClosed popupClosed) {
    callback = std::move(popupClosed);
    ++showing_;
    sceneObject().setActive(true);
    transform().setAsLastSibling();
    if (engine::RectTransform* container = animContainer.get()) {
        // A closing tween still running would deactivate the popup that is open again.
        engine::Tweens::kill(*container);
        container->setLocalScale(engine::Vector3(0.2f));
        engine::Tweens::doScale(*container, engine::Vector3(1.0f), animDuration)
            .setEase(animOpening)
            .setLink(*this);
    }
    OnShowing(std::move(inData));
    return true;
}

void Popup::Hide(bool cancelled) { Hide(cancelled, std::any()); }

void Popup::Hide(bool cancelled, std::any outData) {
    if (engine::RectTransform* container = animContainer.get()) {
        engine::Tweens::kill(*container);
        engine::Tweens::doScale(*container, engine::Vector3(0.1f), animClosedDuration)
            .setEase(animClosing)
            .setLink(*this)
            .onComplete([this] { sceneObject().setActive(false); });
    } else {
        sceneObject().setActive(false);
    }
    if (callback) {
        // Called from a local: the callback may show this popup again (a "retry" button), which
        // replaces the stored callback while this one runs. It stays stored after closing unless
        // such a new showing replaced it.
        const unsigned showing = showing_;
        PopupClosed running = std::move(callback);
        callback = nullptr;
        running(cancelled, std::move(outData));
        if (showing_ == showing && !callback) callback = std::move(running);
    }
    OnHiding();
}

void Popup::Initialize() { sceneObject().setActive(false); }

void Popup::OnShowing(std::any /*inData*/) {}

void Popup::OnHiding() {
    if (PopupManager* manager = PopupManager::instance()) manager->OnPopupHiding(this);
}

void Popup::reflect(engine::TypeBuilder<Popup>& t) {
    t.field("canAndroidBackClose", &Popup::canAndroidBackClose)
        .field("animDuration", &Popup::animDuration)
        .field("animClosedDuration", &Popup::animClosedDuration)
        .field("animOpening", &Popup::animOpening)
        .field("animClosing", &Popup::animClosing)
        .field("animContainer", &Popup::animContainer);
}

ENGINE_TYPE(Popup, engine::Component)

}  // namespace Telvo::UI
