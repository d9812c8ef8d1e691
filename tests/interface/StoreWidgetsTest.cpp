/*
 * Checks two small interface widgets on a headless engine: a group of tab buttons of which at most
 * one is active, and a slider coupled to a scrollbar that runs the opposite way. Each part has a
 * fixture struct that builds its objects in the constructor, and each test makes its own, so no
 * state passes between tests. The tests then act through the group, a button's click event or a
 * control's value, and read the flags, colours, values and counts that result.
 */
#include "interface/MySlider.h"
#include "interface/RadioButton.h"
#include "interface/RadioGroup.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

constexpr Color activeTint = Color::fromHex(0x000E3F);
constexpr Color restTint = Color::fromHex(0xDDE3F0);
constexpr Color iconOn = Color::fromHex(0xFFFFFF);
constexpr Color iconOff = Color::fromHex(0x16307A);

// Three tab buttons under one group, as the store's tab bar has four.
struct TabBar {
    // Declared first because the members below are initialised from it, in declaration order.
    EngineHarness h;
    GameObject& bar = h.object("Tabs");
    std::vector<RadioButton*> buttons;
    std::vector<int> clicks = std::vector<int>(3, 0);
    RadioGroup* group = nullptr;

    TabBar() {
        for (int i = 0; i < 3; ++i) {
            GameObject& tab = h.object("Tab", &bar.transform());
            auto& background = tab.addComponent<Image>();
            // The listener keeps `this` and the index, so the fixture must stay where it was
            // built. It stands for a binding the button had before the group came along.
            tab.addComponent<Button>().onClick.addListener([this, i] { ++clicks[static_cast<size_t>(i)]; });
            auto& radio = tab.addComponent<RadioButton>();
            radio.background = &background;
            radio.icon = &h.object("Icon", &tab.transform()).addComponent<Image>();
            radio.onIconColor = iconOn;
            radio.offIconColor = iconOff;
            // Starting from true gives the inactive check something to prove; with false it would
            // pass even if the group did nothing.
            radio.active = true; // the group's start makes every one inactive
            buttons.push_back(&radio);
        }
        // A child without a RadioButton, which the group must skip without a gap or a null in its
        // list.
        h.object("NotATab", &bar.transform());
        // Added after the tabs, so that the children it looks for already exist.
        group = &bar.addComponent<RadioGroup>();
        group->activeColor = activeTint;
        group->defaultColor = restTint;
        group->setButtons(); // again, with the colours set: what the scene's values give
    }
};

TEST(RadioGroup, startsWithEveryButtonInactiveInChildOrder) {
    TabBar tabs;
    ASSERT_EQ(tabs.group->buttons(), tabs.buttons) << "children without a RadioButton are passed over";
    for (RadioButton* b : tabs.buttons) {
        EXPECT_FALSE(b->active);
        EXPECT_EQ(b->background->color, restTint);
        EXPECT_EQ(b->icon->color, iconOff);
    }
}

TEST(RadioGroup, activatingOneButtonMakesItTheOnlyActiveOne) {
    TabBar tabs;
    tabs.group->activate(tabs.buttons[0]);
    // The second activation must also undo the first: button 0 has to lose its flag and both of
    // its active colours.
    tabs.group->activate(tabs.buttons[2]);
    for (size_t i = 0; i < 3; ++i) {
        bool chosen = i == 2;
        EXPECT_EQ(tabs.buttons[i]->active, chosen) << i;
        EXPECT_EQ(tabs.buttons[i]->background->color, chosen ? activeTint : restTint) << i;
        EXPECT_EQ(tabs.buttons[i]->icon->color, chosen ? iconOn : iconOff) << i;
    }
    tabs.group->reset();
    for (RadioButton* b : tabs.buttons) EXPECT_FALSE(b->active);
}

TEST(RadioGroup, aTapOnAButtonActivatesItBesidesItsOwnBinding) {
    TabBar tabs;
    // Invoking the event runs its listeners as a tap would, so one call has to reach both the
    // counter and the group.
    tabs.buttons[1]->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(tabs.clicks[1], 1) << "the button's own binding still runs";
    EXPECT_TRUE(tabs.buttons[1]->active);
    EXPECT_FALSE(tabs.buttons[0]->active);
}

struct CoupledControls {
    EngineHarness h;
    GameObject& object = h.object("Slider");
    Slider& slider = object.addComponent<Slider>();
    MySlider& coupler = object.addComponent<MySlider>();
    Scrollbar& scrollbar = h.object("Scrollbar").addComponent<Scrollbar>();
    int scrollbarChanges = 0;

    CoupledControls() {
        coupler.couple(scrollbar);
        // Counts changes from whichever side they come, which makes an echo between the two
        // controls visible.
        scrollbar.onValueChanged.addListener([this](float) { ++scrollbarChanges; });
    }
};

TEST(MySlider, theSliderAndTheScrollbarShowOppositeEndsOfOnePosition) {
    CoupledControls controls;
    controls.slider.setValue(0.25f);
    // The positions add up to 1, so 0.25 on the slider is 1 - 0.25 = 0.75 on the scrollbar.
    EXPECT_FLOAT_EQ(controls.scrollbar.value(), 0.75f);
    controls.scrollbar.setValue(0.1f);
    // 1 - 0.1 is not exact in float, hence the tolerance. The scrollbar is read again below
    // because the slider's answer must not push it off the value just set.
    EXPECT_NEAR(controls.slider.value(), 0.9f, 1e-6f);
    EXPECT_NEAR(controls.scrollbar.value(), 0.1f, 1e-6f);
}

TEST(MySlider, theExchangeStopsOnceBothAgree) {
    CoupledControls controls;
    // 0.5 is its own opposite, so the value that comes back equals the one set and the exchange
    // has nothing left to pass on.
    controls.slider.setValue(0.5f);
    EXPECT_EQ(controls.scrollbarChanges, 1) << "one change each way, then neither value changes";
    // Setting the value it already has must not reach the scrollbar as another change.
    controls.slider.setValue(0.5f);
    EXPECT_EQ(controls.scrollbarChanges, 1);
}

} // namespace
