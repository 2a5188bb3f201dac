/*
 * Holds the options, the chosen index and the open state, and keeps the caption in step with them.
 * A new index is clamped, stored and shown on the caption before listeners hear of it, so they see
 * the finished state. Clicks only open and close the list; picking an option goes through
 * chooseOption.
 */
#include "engine/ui/Dropdown.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace engine {

Dropdown::Dropdown() = default;
Dropdown::~Dropdown() = default;

int Dropdown::clampIndex(int index) const {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::set(int index, bool notify) {
    index = clampIndex(index);
    // Compared after clamping: with three options and value 2, setting 7 becomes 2 and notifies
    // nobody.
    const bool changed = index != value_;
    value_ = index;
    refreshShownValue();
    if (changed && notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int index) { set(index, true); }
void Dropdown::setValueWithoutNotify(int index) { set(index, false); }

// The old index is clamped to the new list without notifying: value 4 with two new options becomes
// 1.
void Dropdown::setOptions(std::vector<DropdownOption> options) {
    options_ = std::move(options);
    set(value_, false);
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options_.push_back({t});
    // The index stays valid as the list grows, but a caption left blank by an empty list now needs
    // its text.
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* caption = captionText.get())
        caption->setText(options_.empty() ? std::string()
                                          : options_[static_cast<size_t>(clampIndex(value_))].text);
}

void Dropdown::show() {
    if (!isInteractable() || expanded_) return;
    expanded_ = true;
}

void Dropdown::hide() { expanded_ = false; }

void Dropdown::chooseOption(int index) {
    if (!expanded_) return;
    // Closing first means that onValueChanged listeners already find the list closed.
    hide();
    setValue(index);
}

void Dropdown::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    if (expanded_)
        hide();
    else
        show();
}

void Dropdown::onEnable() {
    Selectable::onEnable();
    refreshShownValue();
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    // Without this the list would still count as open when the control is enabled again.
    hide();
}

void DropdownOption::reflect(TypeBuilder<DropdownOption>& t) { t.field("text", &DropdownOption::text); }

void Dropdown::reflect(TypeBuilder<Dropdown>& t) {
    using D = Dropdown;
    // Reflected writes of value are clamped to the options held at that moment and call no
    // listeners.
    t.field("captionText", &D::captionText)
        .property<std::vector<DropdownOption>>(
            "options", [](const D& d) { return d.options(); },
            [](D& d, const std::vector<DropdownOption>& o) { d.setOptions(o); })
        .property<int>(
            "value", [](const D& d) { return d.value(); },
            [](D& d, const int& v) { d.setValueWithoutNotify(v); })
        .field("onValueChanged", &D::onValueChanged);
}

ENGINE_STRUCT(DropdownOption)
ENGINE_TYPE(Dropdown, Selectable)

}  // namespace engine
