/*
 * Tests how text keys become translated strings. A language code selects one CSV file, the key
 * table links ids to key names, the language file links ids to texts, and a lookup joins the two.
 * Localization has to be initialized first, which reads the device's locale; a lookup that finds
 * no text gives back the key itself. The fixture fakes an Android device set to German, and the
 * last test uses the tables from the assets folder with a label.
 */
#include "framework/services/Localization.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/services/TextLocalization.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Telvo::Localization;
using Telvo::LocalizationData;
using Telvo::LocalizationFile;
using testing_support::RuntimeTest;

namespace {

class LocalizationTest : public RuntimeTest {
protected:
    LocalizationTest() {
        AndroidDeviceOptions o;
        o.isAndroid = true;
        o.locale = "de_DE";
        AndroidBridge::configure(o);
    }
    // Builds the tables in memory. Each file carries its own name in its title, so a test can see
    // which one was chosen; id 9 has a key but no translation.
    static LocalizationData& tables(const std::vector<std::string>& names) {
        LocalizationData& d = Resources::create<LocalizationData>();
        d.keys.text = "7,menu_title\n8,greeting\n9,missing\n";
        for (const std::string& n : names) d.csvFiles.push_back({"", n, "7,Titel " + n + "\n8,Hello, world\r\n"});
        return d;
    }
    LogCapture log;
};

TEST_F(LocalizationTest, TheFileForTheDeviceCodeIsTheExactOneElseTheLastOfItsLanguage) {
    struct Case {
        const char* code;
        std::vector<std::string> files;
        const char* chosen;  // nullptr: none
    };
    // pt-BR with pt-PT and pt has no exact match, so the last of the language, pt, wins. An exact
    // match wins even when it is not last, and a code with an empty country still finds ro but not
    // ru-RU.
    const std::vector<Case> cases = {
        {"pt-BR", {"pt-PT", "pt-BR"}, "pt-BR"}, {"pt-BR", {"pt-PT", "pt"}, "pt"},
        {"fr-CH", {"fr-CA", "fr-FR"}, "fr-FR"}, {"pt-BR", {"pt-BR", "pt"}, "pt-BR"},
        {"ro-", {"ro", "ru-RU"}, "ro"},         {"de-DE", {"fr-FR"}, nullptr},
    };
    for (const Case& c : cases) {
        const LocalizationData& d = tables(c.files);
        // Gives null if no file shares the language; the comparison turns that into a word so that
        // nothing is dereferenced.
        const LocalizationFile* f = d.readBestCSV(c.code);
        EXPECT_EQ(f ? f->name : std::string("(none)"), c.chosen ? c.chosen : "(none)") << c.code;
    }
}

TEST_F(LocalizationTest, InitTranslatesByTheDeviceLocaleAndUnknownKeysAnswerThemselves) {
    EXPECT_EQ(Localization::localized("menu_title"), "menu_title");  // before init
    LocalizationData& d = tables({"de-DE"});
    // The id has the same two leading spaces in both tables, so the two rows still meet.
    d.csvFiles[0].text += "  10,spaced\n";
    d.keys.text += "  10,spaced_key\n";
    Localization::init(d);
    // The locale was given as de_DE; the code used to choose a file has a hyphen in place of the
    // underscore.
    EXPECT_EQ(Localization::countryCode(), "de-DE");
    EXPECT_EQ(log.count("[Localization::languageCountryCode] Code: de-DE"), 1);
    EXPECT_EQ(log.count("Language code getCountry: DE"), 1);
    EXPECT_EQ(Localization::localized("menu_title"), "Titel de-DE");
    EXPECT_EQ(Localization::localized("greeting"), "Hello, world");  // inner comma kept, CR removed
    EXPECT_EQ(Localization::localized("missing"), "missing");        // not in the language file
    EXPECT_EQ(Localization::localized("spaced_key"), "spaced");      // identifiers keep leading spaces
    EXPECT_EQ(Localization::localized("nope"), "nope");

    // A device whose language has no file: every key answers itself again.
    AndroidBridge::setLocale("ja_JP");
    // A second init drops the German tables, so their texts do not linger when no file fits.
    Localization::init(d);
    EXPECT_FALSE(Localization::isLocalizationAvailable());
    EXPECT_EQ(Localization::localized("menu_title"), "menu_title");
}

TEST_F(LocalizationTest, MalformedRowsAreLoggedWithTheirLineAndSkipped) {
    // Five rows give two entries: the second has no comma, the third has an empty id, and the last
    // two share id 2.
    LocalizationFile f{"", "de-DE", "1,eins\nno comma here\n,leading\n2,zwei\n2,zwei neu"};
    const auto table = LocalizationData::loadCSV(f);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("2"), "zwei neu");  // a later row replaces an earlier one
    EXPECT_EQ(log.count("[Localization::loadCSV] Possible Load CSV ERROR, each row must contain 2 values"), 2);
    // The reported line counts from 1 and includes bad rows, so it can be looked up directly in
    // the file.
    EXPECT_EQ(log.countContaining("de-DE line 2"), 1);
    EXPECT_EQ(log.countContaining("de-DE line 3"), 1);
}

TEST_F(LocalizationTest, ADataAssetReadsItsTablesFromTheAssetsFolder) {
    LocalizationData* d = Resources::load<LocalizationData>("localization/LocalizationData");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->hasFile("de-DE"));
    EXPECT_FALSE(d->keys.text.empty());
    Localization::init(*d);
    EXPECT_EQ(Localization::localized("PLAY"), "SPIELEN");

    SceneObject& o = scene().createObject("Label");
    RectTransform::ensure(o);
    Text& text = o.addComponent<Text>();
    // Set before the component's first frame, because it takes the label's current text as its
    // key.
    text.setText("PLAY");
    auto& tl = o.addComponent<Telvo::TextLocalization>();
    frames(1);
    EXPECT_EQ(text.text(), "SPIELEN");
    EXPECT_EQ(tl._localizationKey, "PLAY");
    tl.updateLocalizationKey("unknown_key");
    EXPECT_EQ(text.text(), "unknown_key");
    // The update changes only the text shown; the remembered key stays the one read at the start.
    EXPECT_EQ(tl._localizationKey, "PLAY");
}

}  // namespace
