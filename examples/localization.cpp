// Localization: texts by key in the device's language. The tables live under assets/localization:
// a key table and one file per language. On a German phone "PLAY" reads "SPIELEN"; on a
// Romanian one "JOACA"; on a Japanese one there is no file, so every key answers itself. A
// TextLocalization on a UI text translates it when it starts.

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/services/Localization.h"
#include "framework/services/TextLocalization.h"

#include <cstdio>
#include <string>

int main() {
    engine::Log::setConsoleOutput(false);
    int translated = 0;
    for (const char* locale : {"de_DE", "ro", "ja_JP"}) {
        engine::RuntimeOptions o;
        o.assetsDir = TRIMLANDS_SOURCE_DIR "/assets";
        engine::Runtime rt(o);
        engine::AndroidDeviceOptions device;
        device.isAndroid = true;
        device.locale = locale;
        engine::AndroidBridge::configure(device);

        auto* tables = engine::Resources::load<Telvo::LocalizationData>("localization/LocalizationData");
        if (!tables) return 1;
        Telvo::Localization::init(*tables);

        engine::SceneObject& label = rt.createScene("Menu").createObject("PlayLabel");
        engine::RectTransform::ensure(label);
        auto& text = label.addComponent<engine::Text>();
        text.setText("PLAY");
        label.addComponent<Telvo::TextLocalization>();
        rt.step(1, 1.0f / 60.0f);
        if (text.text() != "PLAY") ++translated;
        std::printf("%-6s code %-6s PLAY -> %-8s NEXT -> %s\n", locale, Telvo::Localization::countryCode().c_str(),
                    text.text().c_str(), Telvo::Localization::localized("NEXT").c_str());
    }
    std::printf("localization: done, %d of 3 devices translated\n", translated);
    return 0;
}
