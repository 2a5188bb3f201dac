/*
 * Finds the Text beside the component at start, keeps a reference to it and replaces its content
 * with the translation; later key changes go through that reference.
 */
#include "framework/services/TextLocalization.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/services/Localization.h"

namespace Telvo {

void TextLocalization::start() {
    _text = getComponent<engine::Text>();
    engine::Text* text = _text.get();
    if (!text) {
        engine::Log::error("[TextLocalization::start] " + sceneObject().name() +
                           " has no Text component; add one beside the TextLocalization");
        return;
    }
    // The text must be taken as the key before setText overwrites it with the translation.
    if (_localizationKey.empty()) _localizationKey = text->text();
    text->setText(Localization::localized(_localizationKey));
}

void TextLocalization::updateLocalizationKey(const std::string& key) {
    // Nothing happens while _text is empty, as it is before start has found the Text.
    if (engine::Text* text = _text.get()) text->setText(Localization::localized(key));
}

void TextLocalization::reflect(engine::TypeBuilder<TextLocalization>& t) {
    t.field("_localizationKey", &TextLocalization::_localizationKey);
}

ENGINE_TYPE(TextLocalization, engine::Component)

}  // namespace Telvo
