// Where the keyboard goes in the product editor: the focus it takes when it opens, what a click leaves with the
// keys, the round that Tab and Shift-Tab make, and the mark on the control they reach. These tests run on a display
// of their own (see tests/CMakeLists.txt): on a shared one any other test's editor, which takes the focus as it
// opens, can take it from theirs between two clicks.

#include "tests/panel/ProductEditorFixture.h"

#include "editor/WindowSizeManager.h"
#include "notifications/views/Client.h"
#include "presets/ZelkPresets.h"
#include "tests/platform/FakeSystemOpener.h"
#include "tests/platform/FakeWindowKeyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

    // The window-size page open over the editor in its "Fixed" mode, with the size box shown; null when it is not.
    ZelkAudio::WindowSizeManager* showFixedSizePage (ZelkAudioProcessorEditor& editor)
    {
        editor.showWindowSizePage();
        auto* page = editor.getWindowSizePage();
        const auto managers = page != nullptr ? showingChildrenOf<ZelkAudio::WindowSizeManager> (*page)
                                              : std::vector<ZelkAudio::WindowSizeManager*>();

        if (managers.size() != 1)
            return nullptr;

        auto& manager = *managers.front();
        clickThroughWindow (manager.fixedToggle);
        return dispatchUntil ([&] { return manager.sizeBox.isShowing(); }) ? &manager : nullptr;
    }

    // Types 150 and Return into the size box's open field: the editor takes 150 % of its base size.
    void typeSizeOf150Percent (juce::Component& editor)
    {
        for (const auto digit : { '1', '5', '0' })
            editor.getPeer()->handleKeyPress (juce::KeyPress (digit, {}, (juce::juce_wchar) digit));

        editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (dispatchUntil ([&] { return editor.getWidth() == 1179; })) << editor.getBounds().toString();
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

    // The warble speed's number box has the focus (as the toolkit gives it for a moment on a click); automation
    // then turns the speed to note values, which hides it.
    const auto numberBoxes = showingChildrenOf<ZelkAudio::SliderLabel> (*editor);
    const auto found = std::find_if (numberBoxes.begin(), numberBoxes.end(),
                                     [] (auto* box) { return box->getName() == "Warble Speed Time"; });
    ASSERT_NE (found, numberBoxes.end());
    juce::Component* timeBox = *found;
    timeBox->grabKeyboardFocus();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), timeBox);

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

    // Every control of the round: the preset bar's buttons, the flutter types' and the tone section's switches.
    const auto unmarked = pictureOf (*editor);
    std::vector<juce::Component*> round { pressTab (*editor) };

    while (round.size() < 100)
    {
        auto* control = round.back();
        ASSERT_TRUE (marksOnly (control)) << control->getName() << "; the focus is on "
                                          << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                                  ? juce::Component::getCurrentlyFocusedComponent()->getName() : "nothing")
                                          << ", the window " << (editor->getPeer()->isFocused() ? "holds" : "lacks")
                                          << " the keyboard, marked: "
                                          << (focus.getMarkedComponent() != nullptr ? focus.getMarkedComponent()->getName() : "nothing");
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
    auto* fixedPage = showFixedSizePage (*editor);
    ASSERT_NE (fixedPage, nullptr);
    auto& manager = *fixedPage;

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
    typeSizeOf150Percent (*editor);

    editor.reset();
}

namespace
{
    // The round Tab makes from the editor's own focus: every control it reaches until it comes back to the first.
    std::vector<juce::Component*> roundFromTheEditor (juce::Component& editor)
    {
        editor.grabKeyboardFocus();
        std::vector<juce::Component*> reached { pressTab (editor) };

        while (reached.size() < 200)
        {
            auto* next = pressTab (editor);

            if (next == reached.front() || next == nullptr)
                break;

            reached.push_back (next);
        }

        return reached;
    }

    // What the user sees of a control: its middle is not under anything else that takes clicks, and, while a page is
    // open, it lies on that page.
    bool userSees (juce::Component& editor, juce::Component& control, const std::vector<juce::Component*>& page)
    {
        const auto middle = editor.getLocalPoint (&control, control.getLocalBounds().getCentre());
        auto* atMiddle = editor.getComponentAt (middle);
        const auto onPage = page.empty() || std::any_of (page.begin(), page.end(), [&] (juce::Component* part)
        {
            return part != nullptr && (part == &control || part->isParentOf (&control));
        });

        return control.isShowing() && ! control.getLocalBounds().isEmpty() && onPage
               && (atMiddle == &control || control.isParentOf (atMiddle));
    }
}

TEST_F (ProductEditorKeyboard, TabReachesOnlyWhatTheUserSeesAndReturnWorksNothingOutOfSight)
{
    auto editor = openFocused();
    auto& tone = editor->mainPanel.toneControlSection;
    auto* bar = editor->presetBar;
    ASSERT_NE (bar, nullptr);
    auto& parameters = processor.getGenWrapper().getParameters();
    auto* toneOnOff = parameters.getParameter ("tonecontrol");
    ASSERT_NE (toneOnOff, nullptr);

    // The six controls under the tone section's cover, by their parameters.
    const juce::StringArray toneParameters { "saturate", "noise", "width", "volume", "dark", "bright" };

    const auto setToneOn = [&] (bool on)
    {
        if (toneOnOff->getValue() != (on ? 1.0f : 0.0f))
            toneOnOff->setValueNotifyingHost (on ? 1.0f : 0.0f);

        return dispatchUntil ([&] { return ! tone.isCoverSliding() && tone.getCover().getY() == (on ? tone.getHeight() : 0); });
    };

    struct State
    {
        const char* name;
        std::function<void()> open;
        // The parameters whose controls are out of sight in this state.
        std::function<bool (const juce::String& parameterId)> hidden;
        bool pageOpen;
    };

    const State states[] = {
        { "the preset browser open", [&] { setToneOn (true); if (! bar->isPresetBrowserShowing()) bar->showPresetBrowser (true); },
          [] (const juce::String&) { return true; }, true },
        { "the window-size page open", [&] { setToneOn (true); editor->showWindowSizePage(); },
          [] (const juce::String&) { return true; }, true },
        { "the tone section off", [&] { setToneOn (false); },
          [&] (const juce::String& id) { return toneParameters.contains (id); }, false },
    };

    const auto valuesOf = [&]
    {
        std::map<juce::String, float> values;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                values[withId->paramID] = withId->getValue();

        return values;
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        state.open();
        dispatchFor (20);

        // A preset loaded and unchanged, as in the browser's case the user leaves it.
        processor.presets->currentPresetModified = false;
        const auto page = editor->getOpenPageParts();
        const auto round = roundFromTheEditor (*editor);
        ASSERT_FALSE (round.empty());

        for (auto* control : round)
        {
            ASSERT_NE (control, nullptr);
            EXPECT_TRUE (userSees (*editor, *control, page)) << control->getName() << " is out of sight";
            EXPECT_EQ (dynamic_cast<ZelkAudio::SliderLabel*> (control), nullptr)
                << control->getName() << ": a number box answers no key";
        }

        // Tab one to all the way round, then Return: nothing out of sight changes, and an untouched preset stays so.
        for (size_t presses = 1; presses <= round.size() + 1; ++presses)
        {
            SCOPED_TRACE ("Tab " + std::to_string (presses) + " times");
            state.open();
            const auto before = valuesOf();
            const auto preset = processor.presets->getCurrentPresetFile();
            const bool wasModified = processor.presets->currentPresetModified;
            editor->grabKeyboardFocus();

            for (size_t i = 0; i < presses; ++i)
                pressTab (*editor);

            editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            dispatchFor (20);

            // A preset the bar's arrows loaded (they are in sight while the tone section is off) sets everything.
            if (processor.presets->getCurrentPresetFile() != preset)
            {
                EXPECT_FALSE (state.pageOpen) << "a preset was loaded from under the page";
                continue;
            }

            const auto after = valuesOf();

            for (const auto& [id, value] : after)
                EXPECT_FALSE (state.hidden (id) && before.at (id) != value) << id << " changed out of sight";

            if (after == before)
                EXPECT_EQ (processor.presets->currentPresetModified.load(), wasModified);
        }

        bar->hidePresetBrowser();
        editor->hideWindowSizePage();
    }

    setToneOn (true);
    editor.reset();
}

TEST_F (ProductEditorKeyboard, TabOpensTheSizeBoxForTypingAndNeverRingsIt)
{
    auto editor = openFocused();
    auto& focus = editor->getKeyboardFocus();
    auto* fixedPage = showFixedSizePage (*editor);
    ASSERT_NE (fixedPage, nullptr);
    auto& manager = *fixedPage;

    // Round the page's controls until Tab has opened the size box's field; no control of the box wears the mark.
    juce::TextEditor* field = nullptr;

    for (int presses = 0; presses < 10 && field == nullptr; ++presses)
    {
        pressTab (*editor);
        dispatchFor (30);
        auto* marked = focus.getMarkedComponent();
        EXPECT_FALSE (marked != nullptr && (marked == &manager.sizeBox || manager.sizeBox.isParentOf (marked)))
            << "the mark is on the size box's " << marked->getName();

        if (auto* focused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
            focused != nullptr && manager.sizeBox.isParentOf (focused))
            field = focused;
    }

    ASSERT_NE (field, nullptr) << "Tab never opened the size box's field";
    EXPECT_EQ (focus.getMarkedComponent(), nullptr);

    // The field takes typing at once, as after a click.
    field->selectAll();
    typeSizeOf150Percent (*editor);

    editor.reset();
}

TEST_F (ProductEditorKeyboard, OnlyKeysNothingInTheEditorUsesGoOnToTheHost)
{
    auto editor = openFocused();
    std::vector<juce::KeyPress> passed;
    editor->getKeyboardFocus().setWindowKeyboard (std::make_unique<FakeWindowKeyboard> (passed));

    const auto press = [&] (const juce::KeyPress& key)
    {
        passed.clear();
        editor->getPeer()->handleKeyPress (key);
        dispatchFor (20);
        return passed;
    };

    const juce::KeyPress quit ('q', juce::ModifierKeys::ctrlModifier, 0x11);
    const juce::KeyPress controlTab (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);

    // From the editor's own focus: the host's shortcuts, Return and Control-Tab go on; Tab moves the focus.
    for (const auto& key : { quit, juce::KeyPress ('a', {}, 'a'), returnKey, controlTab })
    {
        SCOPED_TRACE (key.getTextDescription());
        editor->grabKeyboardFocus();
        EXPECT_EQ (press (key), std::vector<juce::KeyPress> { key });
    }

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)).empty());

    // A switch Tab reached takes Return itself, and passes on what it does not use.
    auto* power = showingChildrenOf<ZelkAudio::ThreadSafeButton> (editor->mainPanel.toneControlSection).front();

    for (int presses = 0; presses < 100 && ! power->hasKeyboardFocus (false); ++presses)
        pressTab (*editor);

    ASSERT_TRUE (power->hasKeyboardFocus (false));
    const auto state = power->getToggleState();
    EXPECT_TRUE (press (returnKey).empty());
    EXPECT_NE (power->getToggleState(), state);
    EXPECT_EQ (press (quit), std::vector<juce::KeyPress> { quit });

    // An open field takes what it types; Control-Q still goes on.
    auto* fixedPage = showFixedSizePage (*editor);
    ASSERT_NE (fixedPage, nullptr);
    clickThroughWindow (fixedPage->sizeBox);
    dispatchFor (20);
    ASSERT_NE (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);
    EXPECT_TRUE (press (juce::KeyPress ('1', {}, '1')).empty());
    EXPECT_EQ (press (quit), std::vector<juce::KeyPress> { quit });

    editor.reset();
}
