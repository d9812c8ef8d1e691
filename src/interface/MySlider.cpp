#include "MySlider.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"

#include <stdexcept>

namespace updraft {

namespace {
Slider& sliderOf(const MySlider& coupler) {
    // The scroll bar is a slider too: the coupler's own control is the first plain one.
    for (const auto& component : coupler.gameObject().components()) {
        auto* slider = dynamic_cast<Slider*>(component.get());
        if (slider && !dynamic_cast<Scrollbar*>(slider)) return *slider;
    }
    throw std::logic_error("MySlider: its object carries no slider");
}
} // namespace

void MySlider::slide(Scrollbar& scrollbar) { scrollbar.setValue(1 - sliderOf(*this).value()); }

void MySlider::myValue(Scrollbar& scrollbar) { sliderOf(*this).setValue(1 - scrollbar.value()); }

void MySlider::couple(Scrollbar& scrollbar) {
    sliderOf(*this).onValueChanged.addListener([this, &scrollbar](float) { slide(scrollbar); });
    scrollbar.onValueChanged.addListener([this, &scrollbar](float) { myValue(scrollbar); });
}

} // namespace updraft
