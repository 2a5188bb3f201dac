/*
 * Writes the screen objects of one level into the writer's shared scene builder: a coin counter
 * with an upgrade panel, the in-level menu, and a developer panel, each on its own canvas. Objects
 * and components get ids from one counter, and parts refer to each other through those ids, so a
 * part is made before the component that names it. The HUD step also fills fields of the UI
 * manager, and the menu step a field of the vehicle's controller, so both must already be in the
 * scene; otherwise the builder throws. Panels, banners and buttons that appear later are written
 * inactive.
 */
#include "tools/levelgen/LevelWriter.h"

// The screen's steps of a level: the HUD (coin counter, upgrade panel, shop pointer), the level
// menu (title, banners, next and retry, joystick, tutorial) and the developer panel.

namespace levelgen {

namespace {

// The result is a reference, not the image itself: sprite("Coin") gives {"$asset":
// "ui/sprites/Coin.json"}.
Json sprite(const char* name) { return asset(fmt::format("ui/sprites/{0}.json", name)); }

// Stretches an object over its whole parent: the anchors sit on opposite corners, and the zero
// size adds nothing to the area between them.
void full(SceneBuilder& s, int id) { s.rect(id, vec2(0, 0), vec2(1, 1), vec2(0.5, 0.5), vec2(0, 0), vec2(0, 0)); }

}  // namespace

// Makes a canvas as a root object and returns the object's id, not that of the Canvas component.
// Higher orders draw on top: the menu uses 1, the HUD 5 and the developer panel 20. Layout numbers
// in this step's children are in units of the 1080 x 1920 reference, with width and height
// weighing equally in the scaling.
int LevelWriter::canvasObject(const std::string& name, int order) {
    const int c = s_.object(name);
    s_.rect(c, vec2(0, 0), vec2(0, 0), vec2(0, 0), vec2(0, 0), vec2(1080, 1920));
    s_.component(c, "Canvas", {{"renderMode", 0}, {"sortingOrder", order}});
    s_.component(c, "CanvasScaler",
                 {{"uiScaleMode", 1}, {"referenceResolution", vec2(1080, 1920)}, {"matchWidthOrHeight", 0.5}});
    return c;
}

// Returns the object's id and then the Text component's id. Callers need both for setField, which
// finds the object first and the component inside it, and the second alone for a ref. Colour and
// alignment are fixed here, so a label that differs is changed afterwards. Text ignores raycasts,
// which keeps a caption from taking its button's click.
std::pair<int, int> LevelWriter::label(int parent, const std::string& name, const std::string& text, int size,
                                       Json anchorMin, Json anchorMax, Json pos, Json sizeDelta) {
    const int o = s_.object(name, parent);
    s_.rect(o, std::move(anchorMin), std::move(anchorMax), vec2(0.5, 0.5), std::move(pos), std::move(sizeDelta));
    return {o, s_.component(o, "Text",
                            {{"text", text}, {"fontSize", size}, {"alignment", 4}, {"color", "#FFFFFF"}, {"raycastTarget", false}})};
}

// Places a button by its offset from the parent's centre and lays the caption over its full area.
// The returned pair is the object's id, used to switch the button off, and the Button component's
// id, used to wire it to the menu.
std::pair<int, int> LevelWriter::button(int parent, const std::string& name, const std::string& caption,
                                        const std::string& colour, Json pos, Json size, Json onClick) {
    const int o = s_.object(name, parent);
    s_.rect(o, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), std::move(pos), std::move(size));
    s_.component(o, "Image", {{"sprite", sprite("Button")}, {"color", colour}});
    const int b = s_.component(o, "Button", {{"onClick", std::move(onClick)}});
    label(o, "Label", caption, 56, vec2(0, 0), vec2(1, 1), vec2(0, 0), vec2(0, 0));
    return {o, b};
}

// Relies on uiManagerObject_ and uiManagerId_ being set, and is meant for one call per writer,
// since each call appends three more entries to upgradeUI_.
void LevelWriter::hud() {
    // The HUD: the coin counter at the top and the upgrade panel shown inside the upgrade building.
    const int hud = canvasObject("HUD", 5);
    // The counter: a coin over a rounded panel that widens with the balance's text.
    const int coinPanel = s_.object("CoinPanel", hud);
    s_.rect(coinPanel, vec2(0.5, 1), vec2(0.5, 1), vec2(0.5, 1), vec2(0, -36), vec2(240, 124));
    s_.component(coinPanel, "Image",
                 {{"sprite", sprite("Panel")}, {"color", Json::array({0.1, 0.14, 0.26, 0.9})}, {"raycastTarget", false}});
    const int coinIcon = s_.object("CoinIcon", coinPanel);
    s_.rect(coinIcon, vec2(0, 0.5), vec2(0, 0.5), vec2(0.5, 0.5), vec2(66, 2), vec2(96, 96));
    const int coinIconImage =
        s_.component(coinIcon, "Image", {{"sprite", sprite("Coin")}, {"color", "#FFFFFF"}, {"raycastTarget", false}});
    // The text box stretches with the panel but keeps clear of the coin. The left inset is 136 / 2
    // + 58 = 126 and the right one 136 / 2 - 58 = 10, so in the 240 wide panel it runs from 126 to
    // 230, while the coin ends at 66 + 48 = 114.
    const auto coinText = label(coinPanel, "Coins", "0", 64, vec2(0, 0), vec2(1, 1), vec2(58, 0), vec2(-136, 0));
    s_.setField(coinText.first, coinText.second, "color", "#FFE27A");
    s_.component(coinPanel, "TextFitBox", {{"text", ref(coinText.second)}, {"margin", 30}});
    // Sold coins fly to the counter's coin (drawn over the panels: the pool is made under the HUD).
    const int coinFlight = s_.component(hud, "CoinFlight", {{"target", ref(coinIconImage)}, {"coinSize", 72}});
    const int upgradePanel = s_.object("UpgradePanel", hud);
    s_.at(upgradePanel)["active"] = false;
    s_.rect(upgradePanel, vec2(0.5, 0), vec2(0.5, 0), vec2(0.5, 0), vec2(0, 500), vec2(980, 640));
    s_.component(upgradePanel, "Image", {{"sprite", sprite("Panel")}, {"color", Json::array({0.1, 0.14, 0.26, 0.97})}});
    label(upgradePanel, "Title", "Upgrades", 60, vec2(0, 1), vec2(1, 1), vec2(0, -62), vec2(0, 80));
    Json upgradeRows = Json::array();
    // These three arrays are read with the same index, which is also written out as upgradeType.
    // Reordering one alone would pair a name with another row's icon or price.
    const char* rowNames[] = {"Blade", "Carriage", "Speed"};
    const char* rowIcons[] = {"IconBlade", "IconCarriage", "IconSpeed"};
    const UpgradeRow* rowData[] = {&d_.blade, &d_.carriage, &d_.speed};
    for (int k = 0; k < 3; ++k) {
        // A row: its icon, its name over its level, and its price on a coin in an orange button.
        const int row = s_.object(fmt::format("Upgrade{0}", rowNames[k]), upgradePanel);
        // Rows are 150 tall and start every 170, leaving gaps of 20. Their tops lie 120, 290 and
        // 460 below the panel's top, so the last ends at 610 of the panel's 640; a fourth would
        // not fit without a taller panel.
        s_.rect(row, vec2(0.5, 1), vec2(0.5, 1), vec2(0.5, 1), vec2(0, -120 - 170 * k), vec2(900, 150));
        s_.component(row, "Image", {{"sprite", sprite("Button")}, {"color", "#3E5C9A"}});
        // A row that cannot be bought stays solid, a shade darker (its parts grey themselves).
        s_.component(row, "Button",
                     {{"onClick", Json::array({{{"target", ref(uiManagerObject_)}, {"method", "Upgrade"}}})},
                      {"colors", {{"disabledColor", Json::array({0.72, 0.72, 0.76, 1})}}}});
        s_.component(row, "UpgradeButtonType", {{"upgradeType", k}});
        const int icon = s_.object("Icon", row);
        s_.rect(icon, vec2(0, 0.5), vec2(0, 0.5), vec2(0.5, 0.5), vec2(112, 4), vec2(108, 108));
        const int iconImage =
            s_.component(icon, "Image", {{"sprite", sprite(rowIcons[k])}, {"color", "#FFFFFF"}, {"raycastTarget", false}});
        const auto name = label(row, "Name", rowNames[k], 50, vec2(0, 0.5), vec2(0.6, 1), vec2(195, -4), vec2(-195, 0));
        s_.setField(name.first, name.second, "alignment", 3);
        // The 5 here repeats maxUpgrade below; change them together.
        const auto level = label(row, "Level", "0/5", 40, vec2(0, 0), vec2(0.6, 0.5), vec2(195, 8), vec2(-195, 0));
        s_.setField(level.first, level.second, "alignment", 3);
        s_.setField(level.first, level.second, "color", "#BFD3FF");
        const int buy = s_.object("Buy", row);
        s_.rect(buy, vec2(1, 0.5), vec2(1, 0.5), vec2(1, 0.5), vec2(-18, 4), vec2(280, 112));
        const int buyImage =
            s_.component(buy, "Image", {{"sprite", sprite("Button")}, {"color", "#F29C38"}, {"raycastTarget", false}});
        const int buyCoin = s_.object("Coin", buy);
        s_.rect(buyCoin, vec2(0, 0.5), vec2(0, 0.5), vec2(0.5, 0.5), vec2(52, 4), vec2(64, 64));
        const int buyCoinImage =
            s_.component(buyCoin, "Image", {{"sprite", sprite("Coin")}, {"color", "#FFFFFF"}, {"raycastTarget", false}});
        // In the 280 wide box the price runs from 85 to 275, just right of the coin, which ends at
        // 52 + 32 = 84.
        const auto price = label(buy, "Price", std::to_string(rowData[k]->basePrice), 52, vec2(0, 0), vec2(1, 1),
                                 vec2(40, 4), vec2(-90, 0));
        // Added last because it refers to the row's parts. Despite its name, upgradeIconText
        // points at the level label; the picture is under icon.
        s_.component(row, "UpgradeInfo",
                     {{"upgradeIconText", ref(level.second)},
                      {"buyButtonText", ref(price.second)},
                      {"icon", ref(iconImage)},
                      {"buyButton", ref(buyImage)},
                      {"priceCoin", ref(buyCoinImage)}});
        upgradeRows.push_back(ref(row));
        // Kept in a member, so the prices outlive this step. The first cost is the same basePrice
        // that the label shows.
        upgradeUI_.push_back({{"upgradeType", k},
                              {"upgradeCost", rowData[k]->basePrice},
                              {"costIncreaseValues", rowData[k]->step},
                              {"maxUpgrade", 5}});
    }
    // The manager was made before these objects existed, so its references to them are filled in
    // now.
    s_.setField(uiManagerObject_, uiManagerId_, "coinUI", ref(coinText.second));
    s_.setField(uiManagerObject_, uiManagerId_, "coinFlight", ref(coinFlight));
    s_.setField(uiManagerObject_, uiManagerId_, "upgrades", upgradeRows);
    s_.setField(uiManagerObject_, uiManagerId_, "upgradeUIPanel", ref(upgradePanel));
}

void LevelWriter::levelMenu() {
    // The level menu, under the menu manager's container: title, banners, next and retry, the
    // joystick and the tutorial hint.
    const int container = s_.object("UI");
    s_.at(container)["tag"] = "UIParentTag";
    const int menu = canvasObject("GameMenu", 1);
    // canvasObject makes only roots, so the parent is written in afterwards. The reference from
    // at() is used at once and not kept, because adding another object may move the list's
    // storage.
    s_.at(menu)["parent"] = container;
    const int panel = s_.object("Panel", menu);
    full(s_, panel);
    s_.component(panel, "CanvasGroup");
    // The touch area first, so that the banners and buttons above it take their clicks.
    const int touchArea = s_.object("TouchArea", panel);
    full(s_, touchArea);
    // Fully transparent, yet it leaves raycastTarget alone, unlike the purely decorative images:
    // this is the surface that receives the drag.
    s_.component(touchArea, "Image", {{"color", Json::array({1, 1, 1, 0})}});
    const int joystickBase = s_.object("JoystickBackground", touchArea);
    const int joystickKnob = s_.object("JoystickHandle", joystickBase);
    // The ring and knob are created before this component so that it can name them; their rects
    // and images can follow later. The knob is a child of the ring and so moves along with it.
    const int joystick = s_.component(touchArea, "Joystick",
                                     {{"background", ref(joystickBase)},
                                      {"handle", ref(joystickKnob)},
                                      {"joystickType", 1},
                                      {"handleRange", 1},
                                      {"deadZone", 0.05}});
    // Anchored to the bottom left corner; 540 is half the 1080 reference width.
    s_.rect(joystickBase, vec2(0, 0), vec2(0, 0), vec2(0.5, 0.5), vec2(540, 400), vec2(260, 260));
    s_.component(joystickBase, "Image",
                 {{"sprite", sprite("Ring")}, {"color", Json::array({1, 1, 1, 0.6})}, {"raycastTarget", false}});
    s_.rect(joystickKnob, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 0), vec2(110, 110));
    s_.component(joystickKnob, "Image",
                 {{"sprite", sprite("Disc")}, {"color", Json::array({1, 1, 1, 0.9})}, {"raycastTarget", false}});
    // Needs the vehicle and its controller to be in the scene already. The controller gets the
    // Joystick component, while the menu below gets the touch area object that holds it.
    s_.setField(vehicle_, controller_, "joystick", ref(joystick));

    const auto title = label(panel, "LevelTitle", fmt::format("Level {0}", d_.number), 64, vec2(0, 1), vec2(1, 1),
                             vec2(0, -190), vec2(0, 90));
    const int success = s_.object("LevelSuccess", panel);
    s_.at(success)["active"] = false;
    // The failure banner has this same rect, so the two would cover each other if both were
    // active. Next and Retry share a place in the same way.
    s_.rect(success, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 300), vec2(900, 220));
    const int successImage =
        s_.component(success, "Image", {{"sprite", sprite("Button")}, {"color", "#2FA36B"}, {"raycastTarget", false}});
    label(success, "Text", "Level complete!", 80, vec2(0, 0), vec2(1, 1), vec2(0, 0), vec2(0, 0));
    const int failure = s_.object("LevelFailure", panel);
    s_.at(failure)["active"] = false;
    s_.rect(failure, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 300), vec2(900, 220));
    const int failureImage =
        s_.component(failure, "Image", {{"sprite", sprite("Button")}, {"color", "#D9483B"}, {"raycastTarget", false}});
    label(failure, "Text", "Try again", 80, vec2(0, 0), vec2(1, 1), vec2(0, 0), vec2(0, 0));
    const auto next = button(panel, "NextButton", "Next", "#F29C38", vec2(0, -300), vec2(520, 170),
                             Json::array({{{"target", ref(menu)}, {"method", "onNextAction"}}}));
    s_.at(next.first)["active"] = false;
    const auto retry = button(panel, "RetryButton", "Retry", "#F29C38", vec2(0, -300), vec2(520, 170),
                              Json::array({{{"target", ref(menu)}, {"method", "onRetryAction"}}}));
    s_.at(retry.first)["active"] = false;

    const int tutorial = s_.object("Tutorial", panel);
    s_.rect(tutorial, vec2(0.5, 0), vec2(0.5, 0), vec2(0.5, 0), vec2(0, 260), vec2(800, 300));
    // The hint is made after the touch area and lies over the joystick: it spans heights 260 to
    // 560, the ring 270 to 530. Without blocksRaycasts off, it could take the very drag it asks
    // for.
    const int tutorialGroup = s_.component(tutorial, "CanvasGroup", {{"blocksRaycasts", false}});
    const auto hint = label(tutorial, "Text", "Drag to drive", 56, vec2(0, 1), vec2(1, 1), vec2(0, -40), vec2(0, 80));
    const int arrow = s_.object("Arrow", tutorial);
    s_.rect(arrow, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, -10), vec2(640, 40));
    s_.component(arrow, "Image",
                 {{"sprite", sprite("Panel")}, {"color", Json::array({1, 1, 1, 0.55})}, {"raycastTarget", false}});
    const int hand = s_.object("Hand", tutorial);
    s_.rect(hand, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, -80), vec2(128, 160));
    s_.component(hand, "Image", {{"sprite", sprite("Hand")}, {"color", "#FFFFFF"}, {"raycastTarget", false}});
    s_.component(tutorial, "UITutorial",
                {{"_canvasGroup", ref(tutorialGroup)},
                 {"_text", ref(hint.second)},
                 {"_arrowImage", ref(arrow)},
                 {"_handImage", ref(hand)}});
    // Comes last because it names nearly everything above. Some fields refer to components (texts,
    // banner images, buttons) and others to whole objects (_joystick, _tutorial); the ref looks
    // the same for both, so passing the wrong id of a pair goes unnoticed here.
    s_.component(menu, "UIGameMenuCanvas",
                {{"_type", 1},
                 {"_levelText", ref(title.second)},
                 {"_levelFailure", ref(failureImage)},
                 {"_levelSuccess", ref(successImage)},
                 {"_retryBtn", ref(retry.second)},
                 {"_nextBtn", ref(next.second)},
                 {"_joystick", ref(touchArea)},
                 {"_tutorial", ref(tutorial)}});
}

void LevelWriter::developerPanel() {
    // The developer panel: three fingers held on the upper half open it.
    const int dev = canvasObject("ControlPanel", 20);
    const int devPanel = s_.object("Panel", dev);
    s_.at(devPanel)["active"] = false;
    s_.rect(devPanel, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 0), vec2(900, 900));
    s_.component(devPanel, "Image", {{"color", Json::array({0.05, 0.05, 0.08, 0.92})}});
    // Placeholder text: the level shown here is a constant, not this level's number.
    const auto devLevel = label(devPanel, "LevelText", "Level: 1", 64, vec2(0, 1), vec2(1, 1), vec2(0, -80), vec2(0, 100));
    const auto devGold = label(devPanel, "GoldText", "", 48, vec2(0, 1), vec2(1, 1), vec2(0, -170), vec2(0, 80));
    // The three buttons are 160 apart and 130 tall, leaving gaps of 30. Only this one passes an
    // argument to its method.
    button(devPanel, "LevelUp", "Level +1", "#3B6FD9", vec2(0, 120), vec2(600, 130),
           Json::array({{{"target", ref(dev)}, {"method", "increaseLevel"}, {"argument", 1}}}));
    button(devPanel, "ResetSave", "Reset save", "#D9483B", vec2(0, -40), vec2(600, 130),
           Json::array({{{"target", ref(dev)}, {"method", "resetSave"}}}));
    button(devPanel, "Close", "Close", "#2F8F6B", vec2(0, -200), vec2(600, 130),
           Json::array({{{"target", ref(dev)}, {"method", "hidePanel"}}}));
    // Sits on the canvas, which stays active, rather than on the panel, which starts inactive: a
    // component on an inactive object would not run and so could not open it.
    s_.component(dev, "ControlPanelController",
                {{"data", asset("data/DataSO")},
                 {"levelText", ref(devLevel.second)},
                 {"goldText", ref(devGold.second)},
                 {"panel", ref(devPanel)}});
}

}  // namespace levelgen
