#pragma once
// A choice among text options: the caption shows the chosen option; a click opens the option
// list (the drawing side shows it), and choosing an option closes it and reports the new index
// through onValueChanged.

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <string>
#include <vector>

namespace engine {

class Text;

struct DropdownOption {
    std::string text;

    static void reflect(TypeBuilder<DropdownOption>& t);
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    Dropdown();
    ~Dropdown() override;

    Ref<Text> captionText;
    UIEvent<int> onValueChanged;

    [[nodiscard]] const std::vector<DropdownOption>& options() const noexcept { return options_; }
    void setOptions(std::vector<DropdownOption> options);
    void addOptions(const std::vector<std::string>& texts);
    void clearOptions();

    // Index of the chosen option (0 when there are none).
    [[nodiscard]] int value() const noexcept { return value_; }
    // Clamped to the options; sends onValueChanged when it changes.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    // Shows the chosen option's text on the caption.
    void refreshShownValue();

    [[nodiscard]] bool isExpanded() const noexcept { return expanded_; }
    void show();
    void hide();
    // An option of the open list was picked: choose it and close the list.
    void chooseOption(int index);

    void onPointerClick(PointerEventData& e) override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Dropdown>& t);

private:
    [[nodiscard]] int clampIndex(int index) const;
    void set(int index, bool notify);

    std::vector<DropdownOption> options_;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
