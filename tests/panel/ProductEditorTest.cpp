// The product editor: what createEditor makes, its base size, the preset bar's place in the top band, the bar
// surviving the editor, the window-size page opened from the maker logo, and where the keyboard goes after a click.

#include "tests/editor/EditorTestSupport.h"

#include "panel/HushSwayMachineAudioProcessorEditor.h"
#include "presets/ZelkPresets.h"
#include "support/TolerateXErrors.h"
#include "tests/platform/FakeSystemOpener.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace hush::test;

namespace
{
    struct ProductEditorFixture : ::testing::Test
    {
        ScopedTemporaryHome home;
        HushSwayMachineAudioProcessor processor;

        std::unique_ptr<HushSwayMachineAudioProcessorEditor> open()
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto* product = dynamic_cast<HushSwayMachineAudioProcessorEditor*> (editor.get());
            EXPECT_NE (product, nullptr);
            editor.release();
            return std::unique_ptr<HushSwayMachineAudioProcessorEditor> (product);
        }

        // An editor standing on the desktop as a host's window would hold it, once its deferred set-up has run.
        std::unique_ptr<HushSwayMachineAudioProcessorEditor> openOnTheDesktop()
        {
            tolerateXErrors();
            auto editor = open();
            editor->addToDesktop (0);
            editor->setVisible (true);
            EXPECT_TRUE (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }));
            return editor;
        }
    };
}

TEST_F (ProductEditorFixture, CreateEditorMakesTheProductEditorWithThePanelAndTheBarOnTop)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (editor->getBaseSize(), std::make_pair (786, 320));
    EXPECT_EQ (editor->presetBar, processor.presets.get());
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->mainPanel), 0);
    EXPECT_GT (editor->getIndexOfChildComponent (editor->presetBar), 0);
    EXPECT_FLOAT_EQ (editor->presetBar->backgroundAlpha, 0.9f);
    EXPECT_TRUE (editor->mainPanel.controlsCheck().wasOk());

    // The window handler sizes the editor at 100 % a moment after it opens.
    ASSERT_TRUE (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 786, 320));
    EXPECT_EQ (editor->mainPanel.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getBaseSize(), std::make_pair (786, 320)) << "whatever the current size";
}

TEST_F (ProductEditorFixture, ThePresetBarSitsCentredInTheTopBand)
{
    struct Case
    {
        int width, height, band;
        juce::Rectangle<int> bar;
    };

    const Case cases[] = {
        { 786, 320, 29, { 217, 5, 353, 19 } },
        { 1628, 662, 61, { 448, 10, 732, 41 } },
        { 1572, 640, 59, { 433, 9, 707, 40 } },
    };

    auto editor = open();

    for (const auto& c : cases)
    {
        const auto placement = HushSwayMachineAudioProcessorEditor::placePresetBar (c.width, c.height);
        EXPECT_EQ (placement.bandHeight, c.band) << c.width;
        EXPECT_EQ (placement.bounds, c.bar) << c.width;

        editor->setSize (c.width, c.height);
        EXPECT_EQ (editor->presetBar->getBounds(), c.bar) << c.width;
        EXPECT_EQ (editor->presetBar->browserTop, c.band) << c.width;
        EXPECT_EQ (editor->mainPanel.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
    }
}

TEST_F (ProductEditorFixture, ClosingAndReopeningShowsTheSameBarWithItsNameAndMark)
{
    auto* bar = processor.presets.get();
    const auto presets = bar->getPresetFiles();
    ASSERT_FALSE (presets.isEmpty());
    ASSERT_TRUE (bar->readPresetFile (presets.getFirst()).wasOk());

    auto editor = open();
    editor->setSize (786, 320);
    processor.getGenWrapper().getParameters().getParameter ("warble")->setValueNotifyingHost (0.77f);
    ASSERT_TRUE (bar->currentPresetModified.load());
    const auto shownBefore = bar->getDisplayedName();
    EXPECT_TRUE (shownBefore.endsWith ("*")) << shownBefore;

    editor.reset();
    EXPECT_EQ (bar->getParentComponent(), nullptr) << "removed, not deleted";
    bar->backgroundAlpha = 1.0f;

    editor = open();
    EXPECT_EQ (editor->presetBar, bar);
    EXPECT_EQ (bar->getParentComponent(), editor.get());
    EXPECT_EQ (bar->getDisplayedName(), shownBefore);
    EXPECT_FLOAT_EQ (bar->backgroundAlpha, 0.9f);
}

TEST_F (ProductEditorFixture, TheMakerLogoOpensTheWindowSizePageAboveTheBar)
{
    auto editor = open();
    editor->setVisible (true);
    ASSERT_TRUE (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }));

    editor->mainPanel.makerLogo.onClick();

    auto* page = editor->getWindowSizePage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), editor->getLocalBounds());
    EXPECT_GT (editor->getIndexOfChildComponent (page), editor->getIndexOfChildComponent (editor->presetBar));

    // What a click at the bar's place reaches: the page, not the bar.
    const auto barCentre = editor->presetBar->getBounds().getCentre();
    EXPECT_EQ (editor->getComponentAt (barCentre), page);
}

TEST_F (ProductEditorFixture, AManualTheDesktopCannotOpenIsToldInThePresetBarsAlert)
{
    auto dialogs = std::make_unique<FakeDialogs>();
    auto* alerts = dialogs.get();
    processor.presets->setFileDialogs (std::move (dialogs));
    auto editor = open();
    auto& logo = editor->mainPanel.productLogo;
    auto opener = std::make_unique<FakeSystemOpener>();
    opener->succeeds = false;
    logo.setSystemOpener (std::move (opener));

    EXPECT_TRUE (logo.openManual().failed());

    ASSERT_EQ (alerts->failures.size(), 1);
    EXPECT_TRUE (alerts->failures[0].contains (logo.getManualFile().getFullPathName())) << alerts->failures[0];
}

namespace
{
    // The bounding box of every pixel in which two pictures of the same size differ.
    juce::Rectangle<int> areaThatDiffers (const juce::Image& a, const juce::Image& b)
    {
        juce::Rectangle<int> differing;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                    : differing.getUnion ({ x, y, 1, 1 });

        return differing;
    }

    juce::Image pictureOf (juce::Component& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
}

TEST_F (ProductEditorFixture, AfterAnyResizeTheEditorShowsWhatAFreshEditorShowsAtThatSize)
{
    // From large to small and back, where the scope's corners and its baseline once kept the previous layout's
    // pixels; the scope's own bounds move by whole pixels between neighbouring widths, or not at all.
    const int widths[] = { 1368, 393, 1572, 1918, 787, 786, 3144, 315 };

    auto editor = open();
    ASSERT_TRUE (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }));

    HushSwayMachineAudioProcessor freshProcessor;

    for (const int width : widths)
    {
        SCOPED_TRACE (width);
        const int height = juce::roundToInt (width * 320.0 / 786.0);
        editor->setSize (width, height);

        std::unique_ptr<juce::AudioProcessorEditor> fresh (freshProcessor.createEditor());
        ASSERT_TRUE (dispatchUntil ([&]
        {
            auto* product = dynamic_cast<HushSwayMachineAudioProcessorEditor*> (fresh.get());
            return product != nullptr && product->getPluginWindowHandler() != nullptr;
        }));
        fresh->setSize (width, height);

        const auto resized = pictureOf (*editor);
        const auto built = pictureOf (*fresh);
        ASSERT_EQ (resized.getBounds(), built.getBounds());
        const auto differing = areaThatDiffers (resized, built);
        EXPECT_TRUE (differing.isEmpty()) << "pixels differ within " << differing.toString() << "; the scope lies at "
                                          << editor->mainPanel.scopeDisplay.getBounds().toString();
    }
}

namespace
{
    // Where the keyboard goes. These tests run on a display of their own (see tests/CMakeLists.txt): on a shared one
    // any other test's editor, which takes the focus as it opens, can take it from theirs between two clicks.
    struct ProductEditorKeyboard : ProductEditorFixture
    {
    };

    // Through the window, as the window system delivers them, so that the toolkit's own focus handling runs.
    void clickThroughWindow (juce::Component& target, int clicks = 1)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto where = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        auto time = juce::Time::currentTimeMillis();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time++);
        };

        send ({});

        for (int i = 0; i < clicks; ++i)
        {
            send (juce::ModifierKeys::leftButtonModifier);
            send ({});
        }
    }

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
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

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
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    auto editor = openOnTheDesktop();
    ASSERT_TRUE (dispatchUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == editor.get(); }));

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
