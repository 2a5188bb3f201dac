#pragma once
// Translates the UI text on its own object when it starts: by its key, or, with no key set, by
// the text's own content taken as the key ("PLAY").

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Telvo {

class TextLocalization : public engine::Component {
public:
    std::string _localizationKey;
    engine::Ref<engine::Text> _text;

    void start() override;
    // Shows the translation of `key` (the stored key stays).
    void updateLocalizationKey(const std::string& key);

    static void reflect(engine::TypeBuilder<TextLocalization>& t);
};

}  // namespace Telvo
