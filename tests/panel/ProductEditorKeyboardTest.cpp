// Where the keyboard goes in the product editor: the focus it takes when it opens, what a click leaves with the
// keys, the round that Tab and Shift-Tab make, and the mark on the control they reach. These tests run on a display
// of their own (see tests/CMakeLists.txt): on a shared one any other test's editor, which takes the focus as it
// opens, can take it from theirs between two clicks.

#include "tests/panel/ProductEditorFixture.h"

#include "editor/WindowSizeManager.h"
#include "notifications/views/Client.h"
#include "presets/ZelkPresets.h"
#include "tests/platform/FakeSystemOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

using namespace hush::test;

namespace
{
    struct ProductEditorKeyboard : ProductEditorFixture
    {
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                GTEST_SKIP() << "needs a display; run under xvfb-run";
        }

        // An editor on the desktop that has taken the keyboard focus as it opened.
        std::unique_ptr<HushSwayMachineAudioProcessorEditor> openFocused()
        {
            auto editor = openOnTheDesktop();
            EXPECT_TRUE (dispatchUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == editor.get(); }));
            return editor;
        }
    };

    template <typename ComponentType>
    std::vector<ComponentType*> showingChildrenOf (juce::Component& parent)
    {
        std::vector<ComponentType*> found;

        for (auto* child : parent.getChildren())
        {
            if (auto* wanted = dynamic_cast<ComponentType*> (child); wanted != nullptr && wanted->isShowing())
                found.push_back (wanted);

            const auto below = showingChildrenOf<ComponentType> (*child);
            found.insert (found.end(), below.begin(), below.end());
        }

        return found;
    }
}

TEST_F (ProductEditorKeyboard, AClickedSwitchLeavesReturnAndSpaceToTheHostWhileNumberBoxesTakeTyping)
{
    auto editor = openOnTheDesktop();
    ASSERT_TRUE (dispatchUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() != nullptr; }));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get()) << "the editor itself, not a child";

    const auto switches = showingChildrenOf<ZelkAudio::ThreadSafeButton> (*editor);
    ASSERT_GE (switches.size(), 3u) << "the tone power and the two time-mode switches at least";

    for (auto* control : switches)
    {
        SCOPED_TRACE (control->getName());
        clickThroughWindow (*control);
        dispatchFor (20);
        const auto state = control->getToggleState();

        for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
            editor->getPeer()->handleKeyPress (juce::KeyPress (key));

        dispatchFor (20);
        EXPECT_EQ (control->getToggleState(), state);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get());
    }

    // One that no cover lies over (the tone section's, while its power is off).
    const auto numberBoxes = showingChildrenOf<ZelkAudio::SliderLabel> (*editor);
    const auto uncovered = std::find_if (numberBoxes.begin(), numberBoxes.end(), [&] (auto* box)
    {
        return editor->getComponentAt (editor->getLocalPoint (box, box->getLocalBounds().getCentre())) == box;
    });
    ASSERT_NE (uncovered, numberBoxes.end());
    auto* box = *uncovered;
    clickThroughWindow (*box, 2);
    dispatchFor (20);
    ASSERT_TRUE (box->isBeingEdited());
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (box->getCurrentTextEditor()->hasKeyboardFocus (false));
    box->hideEditor (true);

    // The preset bar's arrows step once per click, never again on a key meant for the host.
    for (auto* arrow : showingChildrenOf<ZelkPresetMenu::ArrowButton> (*editor))
    {
        if (arrow->getBounds().isEmpty() || ! arrow->isEnabled())
            continue;

        SCOPED_TRACE (arrow->getName());
        clickThroughWindow (*arrow);
        dispatchFor (20);
        const auto stepped = processor.presets->getCurrentPresetFile();

        for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
            editor->getPeer()->handleKeyPress (juce::KeyPress (key));

        dispatchFor (20);
        EXPECT_EQ (processor.presets->getCurrentPresetFile(), stepped);
        EXPECT_FALSE (arrow->hasKeyboardFocus (false));
    }

    editor.reset();
}

TEST_F (ProductEditorKeyboard, TabReachesEverySwitchAndButtonWhichThenTakesItsKeys)
{
    auto editor = openFocused();

    const auto tab = [&] (juce::ModifierKeys modifiers = {})
    {
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, modifiers, 0));
        return juce::Component::getCurrentlyFocusedComponent();
    };

    // One round, from the editor back to the first control it reached.
    std::vector<juce::Component*> reached { tab() };

    for (int presses = 0; presses < 500; ++presses)
        if (auto* next = tab(); next != reached.front())
            reached.push_back (next);
        else
            break;

    const auto wasReached = [&] (juce::Component* c) { return std::find (reached.begin(), reached.end(), c) != reached.end(); };

    for (auto* control : showingChildrenOf<ZelkAudio::ThreadSafeButton> (*editor))
        EXPECT_TRUE (wasReached (control)) << control->getName().toStdString();

    const auto presetButtons = showingChildrenOf<juce::Button> (*editor->presetBar);
    ASSERT_TRUE (std::any_of (presetButtons.begin(), presetButtons.end(), [] (auto* b) { return b->isEnabled(); }));

    for (auto* button : presetButtons)
        EXPECT_EQ (wasReached (button), button->isEnabled()) << button->getName().toStdString();

    // Shift-Tab from the editor starts at the other end.
    editor->grabKeyboardFocus();
    EXPECT_EQ (tab (juce::ModifierKeys::shiftModifier), reached.back());

    // Return works the switch that Tab brought the focus to.
    auto* power = showingChildrenOf<ZelkAudio::ThreadSafeButton> (*editor).front();
    power->grabKeyboardFocus();
    const auto state = power->getToggleState();
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (dispatchUntil ([&] { return power->getToggleState() != state; })) << power->getName().toStdString();

    editor.reset();
}

namespace
{
    std::vector<float> parameterValues (juce::AudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    void pressReturnAndSpace (juce::Component& editor)
    {
        for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
            editor.getPeer()->handleKeyPress (juce::KeyPress (key));

        dispatchFor (20);
    }

    juce::Component* pressTab (juce::Component& editor, juce::ModifierKeys modifiers = {})
    {
        editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, modifiers, 0));
        return juce::Component::getCurrentlyFocusedComponent();
    }

    // A point of the editor at which a click reaches the target itself, not one of its children.
    std::optional<juce::Point<int>> pointOn (juce::Component& editor, const juce::Component& target)
    {
        const auto area = editor.getLocalArea (&target, target.getLocalBounds());

        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                if (editor.getComponentAt (x, y) == &target)
                    return juce::Point<int> (x, y);

        return std::nullopt;
    }

    juce::Button* focusedButton (juce::Component& editor)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return editor.isParentOf (focused) ? dynamic_cast<juce::Button*> (focused) : nullptr;
    }
}

TEST_F (ProductEditorKeyboard, AClickBesideTheControlsLeavesReturnAndSpaceToTheHost)
{
    auto editor = openFocused();

    auto& panel = editor->mainPanel;
    // The product logo's click opens the manual; nothing is launched here.
    panel.productLogo.setSystemOpener (std::make_unique<FakeSystemOpener>());
    auto& tone = panel.toneControlSection;
    const auto numberBoxes = showingChildrenOf<ZelkAudio::SliderLabel> (*editor);
    const auto intensityBox = std::find_if (numberBoxes.begin(), numberBoxes.end(),
                                            [] (auto* box) { return box->getName() == "Intensity"; });
    ASSERT_NE (intensityBox, numberBoxes.end());

    auto* toneOnOff = processor.getGenWrapper().getParameters().getParameter ("tonecontrol");
    ASSERT_NE (toneOnOff, nullptr);

    struct Place
    {
        const char* name;
        std::function<const juce::Component*()> target;
        bool toneOn;
        bool onThePage = false;
    };

    const Place places[] = {
        { "the panel's background", [&] { return &panel; }, true },
        { "a number box clicked once", [&] { return *intensityBox; }, true },
        { "the warble name plate", [&] { return &panel.warbleNames; }, true },
        { "the scope", [&] { return &panel.scopeDisplay; }, true },
        { "the tone section's background", [&] { return &tone; }, true },
        { "the flutter types' background", [&] { return &panel.flutterTypeList; }, true },
        { "the tone section's cover", [&] { return &tone.getCover(); }, false },
        { "the maker logo", [&] { return &panel.makerLogo; }, false },
        { "the window-size page's background", [&] { return editor->getWindowSizePage(); }, false, true },
        { "the product logo", [&] { return &panel.productLogo; }, false },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);

        // From the editor's own focus (where a click once handed it to the section's first switch), and from a
        // switch that Tab reached before the click.
        for (const bool fromASwitch : { false, true })
        {
            SCOPED_TRACE (fromASwitch ? "after Tab reached a switch" : "from the editor");

            // What the last click opened goes, and what this one needs is there.
            for (auto* notifications : showingChildrenOf<ZelkAudio::PluginNotifications::Client> (*editor))
                if (notifications->isPanelOpen())
                    notifications->togglePanel();

            if (place.onThePage)
                editor->showWindowSizePage();
            else
                editor->hideWindowSizePage();

            if (toneOnOff->getValue() != (place.toneOn ? 1.0f : 0.0f))
                toneOnOff->setValueNotifyingHost (place.toneOn ? 1.0f : 0.0f);

            ASSERT_TRUE (dispatchUntil ([&]
            {
                return ! tone.isCoverSliding() && tone.getCover().getY() == (place.toneOn ? tone.getHeight() : 0);
            }));

            const auto* target = place.target();
            ASSERT_NE (target, nullptr);
            const auto where = pointOn (*editor, *target);
            ASSERT_TRUE (where.has_value()) << "nowhere to click on it";

            editor->grabKeyboardFocus();

            if (fromASwitch)
            {
                for (int presses = 0; presses < 100 && dynamic_cast<ZelkAudio::ThreadSafeButton*> (focusedButton (*editor)) == nullptr; ++presses)
                    pressTab (*editor);

                ASSERT_NE (focusedButton (*editor), nullptr);
            }

            const auto values = parameterValues (processor);
            const auto preset = processor.presets->getCurrentPresetFile();

            clickThroughWindow (*editor, *where);
            dispatchFor (20);
            const auto* focusedAfterClick = focusedButton (*editor);
            pressReturnAndSpace (*editor);

            EXPECT_EQ (parameterValues (processor), values);
            EXPECT_EQ (processor.presets->getCurrentPresetFile(), preset);
            EXPECT_EQ (focusedAfterClick, nullptr) << focusedAfterClick->getName();
        }
    }

    editor.reset();
}

TEST_F (ProductEditorKeyboard, AControlThatGoesAwayWithTheFocusLeavesItToTheEditor)
{
    auto editor = openFocused();

    // Tab reaches the warble speed's number box; automation then turns the speed to note values, which hides it.
    for (int presses = 0; presses < 100; ++presses)
        if (auto* focused = pressTab (*editor); focused != nullptr && focused->getName() == "Warble Speed Time")
            break;

    auto* timeBox = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (timeBox, nullptr);
    ASSERT_EQ (timeBox->getName(), "Warble Speed Time");

    auto* timeMode = processor.getGenWrapper().getParameters().getParameter ("warbletimemode");
    ASSERT_NE (timeMode, nullptr);
    timeMode->setValueNotifyingHost (timeMode->getValue() < 0.5f ? 1.0f : 0.0f);
    ASSERT_TRUE (dispatchUntil ([&] { return ! timeBox->isVisible(); }));

    const auto values = parameterValues (processor);
    pressReturnAndSpace (*editor);

    EXPECT_EQ (parameterValues (processor), values);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get())
        << "not the first switch of the panel";

    editor.reset();
}

TEST_F (ProductEditorKeyboard, TheWindowHoldingTheEditorHandsItTheFocusSoTabWorksAtOnce)
{
    // As the Standalone's window does: it wants the focus, and takes it when the window manager focuses it.
    struct Window : juce::Component
    {
        Window() { setWantsKeyboardFocus (true); }
    };

    tolerateXErrors();
    Window window;
    auto editor = open();
    window.addAndMakeVisible (*editor);
    window.setSize (900, 400);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }));

    window.grabKeyboardFocus();
    ASSERT_TRUE (dispatchUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == editor.get(); }));

    auto* reached = pressTab (*editor);
    EXPECT_TRUE (editor->isParentOf (reached)) << "Tab starts the round of the editor's controls";

    editor.reset();
}

TEST_F (ProductEditorKeyboard, TheControlTabReachesWearsTheMarkUntilTheFocusOrTheMouseMovesOn)
{
    auto editor = openFocused();
    auto& focus = editor->getKeyboardFocus();
    const auto marksOnly = [&] (juce::Component* control) { return dispatchUntil ([&] { return focus.getMarkedComponent() == control; }); };
    const auto areaOf = [&] (juce::Component* control) { return editor->getLocalArea (control, control->getLocalBounds()); };

    // Every control of the round: one of the preset bar's, the flutter types' and the tone section's switches, the
    // number boxes.
    const auto unmarked = pictureOf (*editor);
    std::vector<juce::Component*> round { pressTab (*editor) };

    while (round.size() < 100)
    {
        auto* control = round.back();
        ASSERT_TRUE (marksOnly (control)) << control->getName();
        const auto marked = pictureOf (*editor);
        const auto area = areaOf (control);
        const auto drawn = areaThatDiffers (unmarked, marked, area.expanded (4));
        EXPECT_FALSE (drawn.isEmpty()) << control->getName() << ": no mark drawn";
        EXPECT_TRUE (area.contains (drawn)) << control->getName() << ": drawn beyond the control";

        // The panel's lamp orange.
        bool orange = false;

        for (int y = drawn.getY(); y < drawn.getBottom() && ! orange; ++y)
            for (int x = drawn.getX(); x < drawn.getRight() && ! orange; ++x)
                if (const auto pixel = marked.getPixelAt (x, y); pixel != unmarked.getPixelAt (x, y))
                    orange = pixel.getRed() > pixel.getGreen() + 50 && pixel.getGreen() > pixel.getBlue();

        EXPECT_TRUE (orange) << control->getName();

        auto* next = pressTab (*editor);

        if (next == round.front() || ! editor->isParentOf (next))
            break;

        round.push_back (next);
    }

    ASSERT_GE (round.size(), 5u);

    // Gone once the focus has moved on: the last control looks as it did before the round.
    editor->grabKeyboardFocus();
    ASSERT_TRUE (marksOnly (nullptr));
    EXPECT_TRUE (areaThatDiffers (unmarked, pictureOf (*editor), areaOf (round.back()).expanded (4)).isEmpty());

    // Shift-Tab marks as Tab does.
    EXPECT_EQ (pressTab (*editor, juce::ModifierKeys::shiftModifier), round.back());
    EXPECT_TRUE (marksOnly (round.back()));

    // A click never shows it: not on the marked switch, not on another, not where the toolkit gives a number box
    // the focus for a moment.
    auto* power = showingChildrenOf<ZelkAudio::ThreadSafeButton> (editor->mainPanel.toneControlSection).front();

    while (focus.getMarkedComponent() != power)
    {
        pressTab (*editor);
        dispatchFor (10);
        ASSERT_NE (juce::Component::getCurrentlyFocusedComponent(), round.back()) << "the round passed the power switch";
    }

    for (auto* clicked : { static_cast<juce::Component*> (power), static_cast<juce::Component*> (round.front()),
                           static_cast<juce::Component*> (showingChildrenOf<ZelkAudio::SliderLabel> (*editor).front()) })
    {
        SCOPED_TRACE (clicked->getName());
        clickThroughWindow (*clicked);
        dispatchFor (20);
        EXPECT_TRUE (marksOnly (nullptr));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get());
    }

    // Nor does the focus that the program, not the keyboard, gives a control.
    power->grabKeyboardFocus();
    dispatchFor (20);
    EXPECT_EQ (focus.getMarkedComponent(), nullptr);

    // The keyboard again.
    EXPECT_TRUE (marksOnly (pressTab (*editor)));

    editor.reset();
}

TEST_F (ProductEditorKeyboard, TheSizeBoxTakesTypingAfterAClick)
{
    auto editor = openFocused();
    editor->showWindowSizePage();
    auto* page = editor->getWindowSizePage();
    ASSERT_NE (page, nullptr);
    const auto managers = showingChildrenOf<ZelkAudio::WindowSizeManager> (*page);
    ASSERT_EQ (managers.size(), 1u);
    auto& manager = *managers.front();

    clickThroughWindow (manager.fixedToggle);
    ASSERT_TRUE (dispatchUntil ([&] { return manager.sizeBox.isShowing(); }));
    clickThroughWindow (manager.sizeBox);
    dispatchFor (20);

    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (manager.sizeBox.isParentOf (field));

    // A click inside the open field, as to place the caret, leaves it open.
    clickThroughWindow (*field);
    dispatchFor (20);
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), field);

    field->selectAll();

    for (const auto digit : { '1', '5', '0' })
        editor->getPeer()->handleKeyPress (juce::KeyPress (digit, {}, (juce::juce_wchar) digit));

    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (dispatchUntil ([&] { return editor->getWidth() == 1179; })) << editor->getBounds().toString();

    editor.reset();
}
