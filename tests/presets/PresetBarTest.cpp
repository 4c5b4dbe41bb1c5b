// The preset bar as the user sees it: layout, the name it shows, its mouse handling, its buttons and the browser it
// opens in the editor.

#include "PresetTestSupport.h"

#include "editor/ZelkAudioProcessorEditor.h"
#include "engine/bridge/GenWrapper.h"
#include "presets/PresetBarIcons.h"
#include "support/AllocationCounter.h"
#include "tests/platform/FakeSystemOpener.h"
#include "tests/controls/MouseEvents.h"

#include "support/TolerateXErrors.h"
#include <thread>

using namespace hush::test;

namespace
{
    class PresetBar : public PresetFixture
    {
    protected:
        ZelkPresetMenu::Presets& bar() { return presets(); }

        void clickName()
        {
            const auto centre = bar().nameArea.getCentre().toFloat();
            bar().mouseDown (mouseEvent (bar(), centre, leftButton, 1, centre));
            bar().mouseUp (mouseEvent (bar(), centre, leftButton, 1, centre));
        }

        void click (juce::Button& button)
        {
            button.triggerClick();
            runPostedWork();
        }

        // Paints the bar into an image of its own size (at least one pixel), as a repaint would.
        void paintBar()
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, bar().getWidth()), juce::jmax (1, bar().getHeight()), true);
            juce::Graphics g (image);
            bar().paint (g);
        }
    };

    // Counts how often it is painted; lies over the bar, so a repaint of the bar paints it too.
    struct PaintProbe : juce::Component
    {
        PaintProbe() { setInterceptsMouseClicks (false, false); setAlwaysOnTop (true); }
        void paint (juce::Graphics&) override { ++paints; }
        std::atomic<int> paints { 0 };
    };
}

TEST_F (PresetBar, LaysOutItsPartsAtTheEditorsBaseSize)
{
    bar().setBounds (0, 0, 353, 19);

    EXPECT_EQ (bar().nextButton.getBounds(), juce::Rectangle<int> (334, 0, 19, 19));
    EXPECT_EQ (bar().previousButton.getBounds(), juce::Rectangle<int> (312, 0, 19, 19));
    EXPECT_EQ (bar().nameArea, juce::Rectangle<int> (1, 1, 307, 17));
    EXPECT_EQ (bar().manageButton.getBounds(), juce::Rectangle<int> (5, 1, 17, 17));
    EXPECT_EQ (bar().saveButton.getBounds(), juce::Rectangle<int> (287, 1, 17, 17));
    EXPECT_TRUE (bar().undoButton.getBounds().isEmpty());
    EXPECT_TRUE (bar().redoButton.getBounds().isEmpty());

    // A short name keeps the full height; a long one shrinks until it fits 307 - 2 x 17 - 25 = 248 pixels.
    EXPECT_FLOAT_EQ (bar().fittedNameFontHeight ("Tiny Sway 01"), 10.45f);

    const juce::String longName ("Saturation Driven Tape, Subtle Stereo Chorus and a Name Far Too Long For The Field 01*");
    const auto height = bar().fittedNameFontHeight (longName);
    auto font = ZelkPresetMenu::getPresetBarFont();
    font.setHeight (height);
    EXPECT_LT (height, 10.45f);
    EXPECT_LE ((int) std::ceil (font.getStringWidthFloat (longName)), 248);
    font.setHeight (height + 0.1f);
    EXPECT_GT ((int) std::ceil (font.getStringWidthFloat (longName)), 248);
}

TEST_F (PresetBar, ShowsPresetsThenTheNameThenTheModifiedMark)
{
    EXPECT_EQ (bar().getDisplayedName(), "PRESETS");

    const auto file = writeFile (preset ("Dusty Keys"), legacyPresetText ({ { "noise", 1 } }));
    ASSERT_TRUE (bar().readPresetFile (file).wasOk());
    EXPECT_EQ (bar().getDisplayedName(), "Dusty Keys");

    set (*processor, "warble", 12);
    EXPECT_EQ (bar().getDisplayedName(), "Dusty Keys*");

    // A current preset that was deleted leaves the bar with its resting text.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (bar().getDisplayedName(), "PRESETS");
}

TEST_F (PresetBar, PaintingEndsForABarWithNoRoomForTheName)
{
    const auto file = writeFile (preset ("A Preset Name Long Enough To Need Shrinking"), legacyPresetText ({ { "noise", 1 } }));
    ASSERT_TRUE (bar().readPresetFile (file).wasOk());

    for (const auto size : { juce::Rectangle<int> (0, 0, 40, 6), juce::Rectangle<int> (0, 0, 0, 19), juce::Rectangle<int> (0, 0, 0, 0) })
    {
        SCOPED_TRACE (size.toString());
        bar().setBounds (size);
        paintBar();   // returns: the shrinking stops at its floor
    }

    bar().setBounds (0, 0, 40, 6);
    const auto floorHeight = bar().fittedNameFontHeight (bar().getDisplayedName());
    EXPECT_GE (floorHeight, 1.0f);
    EXPECT_LT (floorHeight, 1.1f);
}

TEST_F (PresetBar, ArrowsStepThroughThePresetsAndWrap)
{
    const auto first = writeFile (preset ("Step 1"), legacyPresetText ({ { "noise", 1 } }));
    const auto second = writeFile (preset ("Step 2"), legacyPresetText ({ { "noise", 2 } }));
    bar().refreshPresetList();

    click (bar().nextButton);
    EXPECT_EQ (bar().getCurrentPresetFile(), second);   // no current preset: index 0, so next is the second
    click (bar().nextButton);
    EXPECT_EQ (bar().getCurrentPresetFile(), first);
    click (bar().previousButton);
    EXPECT_EQ (bar().getCurrentPresetFile(), second);
    EXPECT_EQ (get (*processor, "noise"), 2.0f);
}

TEST_F (PresetBar, SaveAndManageGoThroughTheDialogsAndTheDesktop)
{
    auto opener = std::make_unique<FakeSystemOpener>();
    auto* fake = opener.get();
    bar().setSystemOpener (std::move (opener));

    click (bar().saveButton);
    EXPECT_EQ (dialogs->saveDialogs, 1);

    click (bar().manageButton);
    ASSERT_EQ (fake->revealedFolders.size(), 1u);
    EXPECT_EQ (fake->revealedFolders[0], presetsFolder());
}

TEST_F (PresetBar, UndoAndRedoFollowTheUndoManagerOnlyWhenTheyAreUpdated)
{
    auto& undoManager = processor->getGenWrapper().getUndoManager();

    auto changeNoise = [&] (float value)
    {
        undoManager.beginNewTransaction();
        set (*processor, "noise", value);
        processor->getGenWrapper().getParameters().copyState();   // the parameter state records the change now
    };

    // Connected with nothing to undo; a parameter change alone does not enable undo.
    EXPECT_FALSE (bar().undoButton.isEnabled());
    EXPECT_FALSE (bar().redoButton.isEnabled());
    changeNoise (5);
    ASSERT_TRUE (undoManager.canUndo());
    EXPECT_FALSE (bar().undoButton.isEnabled());

    bar().updateUndoRedoButtons();
    EXPECT_TRUE (bar().undoButton.isEnabled());

    // Each click takes one step and brings both buttons up to date.
    click (bar().undoButton);
    EXPECT_EQ (get (*processor, "noise"), 0.0f);
    EXPECT_FALSE (bar().undoButton.isEnabled());
    EXPECT_TRUE (bar().redoButton.isEnabled());

    click (bar().redoButton);
    EXPECT_EQ (get (*processor, "noise"), 5.0f);
    EXPECT_TRUE (bar().undoButton.isEnabled());
    EXPECT_FALSE (bar().redoButton.isEnabled());

    click (bar().undoButton);
    ASSERT_TRUE (bar().redoButton.isEnabled());
    changeNoise (7);   // nothing to redo any more, but the buttons wait for their next update
    EXPECT_FALSE (undoManager.canRedo());
    EXPECT_TRUE (bar().redoButton.isEnabled());

    // A preset load replaces the parameter state, which ends its undo history.
    const auto file = writeFile (preset ("Base"), legacyPresetText ({ { "noise", 1 } }));
    bar().loadCurrentStateFromPreset (file, false);
    runPostedWork();
    EXPECT_FALSE (bar().undoButton.isEnabled());
    EXPECT_FALSE (bar().redoButton.isEnabled());
}

TEST_F (PresetBar, ADisabledArrowKeepsItsRestingLook)
{
    auto& undo = bar().undoButton;
    undo.setBounds (0, 0, 40, 40);
    undo.setEnabledClearingState (true);
    undo.mouseEnter (mouseEvent (undo, { 5, 5 }));
    undo.mouseDown (mouseEvent (undo, { 5, 5 }, leftButton));
    EXPECT_TRUE (undo.hovered && undo.pressed);

    undo.setEnabledClearingState (false);
    EXPECT_FALSE (undo.hovered || undo.pressed);
    undo.mouseEnter (mouseEvent (undo, { 5, 5 }));
    undo.mouseDown (mouseEvent (undo, { 5, 5 }, leftButton));
    EXPECT_FALSE (undo.hovered || undo.pressed);

    // Every arrow has icons of all three states; an unknown type falls back to text.
    for (auto* arrow : { &bar().undoButton, &bar().redoButton, &bar().previousButton, &bar().nextButton })
        EXPECT_TRUE (arrow->normalIcon != nullptr && arrow->hoverIcon != nullptr && arrow->pressedIcon != nullptr);

    ZelkPresetMenu::ArrowButton unknown (7);
    EXPECT_EQ (unknown.normalIcon, nullptr);
    EXPECT_EQ (ZelkPresetMenu::ArrowButton::fallbackText (7), "");
    EXPECT_EQ (ZelkPresetMenu::ArrowButton::fallbackText (2), "<");
}

TEST_F (PresetBar, OpensTheBrowserUnderTheEditorsBandAndClosesIt)
{
    juce::Component editor;
    editor.setSize (786, 320);
    editor.addAndMakeVisible (bar());
    bar().browserTop = 29;
    bar().setBounds (217, 5, 353, 19);

    clickName();
    ASSERT_TRUE (bar().isPresetBrowserShowing());
    ASSERT_NE (bar().browserOverlay, nullptr);
    EXPECT_EQ (bar().getBrowser().getBounds(), juce::Rectangle<int> (0, 29, 786, 291));
    EXPECT_EQ (bar().closeButton.getBounds(), juce::Rectangle<int> (742, 45, 28, 28));
    EXPECT_EQ (bar().browserOverlay->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (bar().browserOverlay->browserTop, 29);
    // The bar and the close button lie above the backdrop and the browser.
    EXPECT_EQ (editor.getChildren().getLast(), &bar().closeButton);
    EXPECT_GT (editor.getIndexOfChildComponent (&bar()), editor.getIndexOfChildComponent (&bar().getBrowser()));

    // A press in the name released outside it changes nothing and keeps the pressed look.
    const auto inside = bar().nameArea.getCentre().toFloat();
    bar().mouseDown (mouseEvent (bar(), inside, leftButton, 1, inside));
    bar().mouseUp (mouseEvent (bar(), { 400.0f, 40.0f }, leftButton, 1, inside));
    EXPECT_TRUE (bar().isPresetBrowserShowing());
    EXPECT_TRUE (bar().namePressed);

    // A click on the backdrop, even above the browser, closes it.
    bar().browserOverlay->mouseUp (mouseEvent (*bar().browserOverlay, { 10.0f, 10.0f }, leftButton));
    EXPECT_FALSE (bar().isPresetBrowserShowing());
    EXPECT_EQ (bar().browserOverlay, nullptr);
    EXPECT_EQ (editor.getNumChildComponents(), 1);

    // The name opens it again, the close button closes it.
    clickName();
    EXPECT_TRUE (bar().isPresetBrowserShowing());
    click (bar().closeButton);
    EXPECT_FALSE (bar().isPresetBrowserShowing());

    // A browser top below the editor leaves the browser no height; the close button keeps its place.
    bar().browserTop = 400;
    clickName();
    EXPECT_EQ (bar().getBrowser().getHeight(), 0);
    EXPECT_EQ (bar().closeButton.getY(), 416);
    clickName();
    EXPECT_FALSE (bar().isPresetBrowserShowing());
    editor.removeChildComponent (&bar());
}

TEST_F (PresetBar, ABrowserLeftOpenByAClosedEditorIsClosedForTheNextOne)
{
    auto editor = std::make_unique<ZelkAudioProcessorEditor> (*processor, nullptr);
    ASSERT_EQ (bar().getParentComponent(), editor.get());

    clickName();
    ASSERT_TRUE (bar().isPresetBrowserShowing());
    editor.reset();

    EXPECT_FALSE (bar().getBrowser().isVisible());
    EXPECT_EQ (bar().browserOverlay, nullptr);

    editor = std::make_unique<ZelkAudioProcessorEditor> (*processor, nullptr);
    clickName();
    EXPECT_TRUE (bar().isPresetBrowserShowing());
    EXPECT_EQ (bar().getBrowser().getParentComponent(), editor.get());
}

TEST_F (PresetBar, AParameterChangeOnAnotherThreadRepaintsTheBarOnTheMessageThread)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    tolerateXErrors();

    const auto file = writeFile (preset ("Clean"), legacyPresetText ({ { "noise", 1 } }));
    ASSERT_TRUE (bar().readPresetFile (file).wasOk());

    juce::Component editor;
    editor.setSize (400, 60);
    editor.addAndMakeVisible (bar());
    bar().setBounds (20, 5, 353, 19);
    PaintProbe probe;
    editor.addAndMakeVisible (probe);
    probe.setBounds (bar().getBounds());
    editor.addToDesktop (0);
    editor.setVisible (true);

    // Wait for the window to settle: a quiet stretch with no painting at all.
    bool quiet = false;
    for (int i = 0; i < 30 && ! quiet; ++i)
    {
        probe.paints = 0;
        pumpMessages (300);
        quiet = probe.paints == 0;
    }
    ASSERT_TRUE (quiet) << "nothing repaints while nothing changes";

    std::size_t allocations = 1;
    std::thread automation ([this, &allocations]
    {
        const juce::String id ("noise");
        ScopedAllocationCounter counter;
        bar().parameterChanged (id, 0.3f);
        allocations = counter.count();
    });
    automation.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (bar().currentPresetModified);

    for (int i = 0; i < 20 && probe.paints == 0; ++i)
        pumpMessages (50);

    EXPECT_GT (probe.paints, 0);
    editor.removeFromDesktop();
    editor.removeChildComponent (&bar());
}

namespace
{
    // A processor with one parameter and no state tree of its own yet, as a host may build one step by step.
    struct BareProcessor : juce::AudioProcessor
    {
        const juce::String getName() const override { return "bare"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };
}

TEST_F (PresetBar, ConnectsOnceTheParameterStateHasItsTree)
{
    BareProcessor bare;
    juce::AudioProcessorValueTreeState parameters (bare, nullptr);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    auto* level = parameters.createAndAddParameter (std::make_unique<juce::AudioParameterFloat> ("level", "Level", 0.0f, 1.0f, 0.0f));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    ASSERT_FALSE (parameters.state.isValid());

    bar().connectAPVTSListener (parameters);
    runPostedWork();
    bar().currentPresetModified = false;
    level->setValueNotifyingHost (0.5f);
    EXPECT_FALSE (bar().currentPresetModified) << "nothing to listen to yet";

    // The tree arrives later; the bar keeps trying every 10 ms and then follows the parameter.
    parameters.state = juce::ValueTree ("PARAMS");
    auto value = 0.5f;

    // On a loaded machine the retry timer can fire late: keep changing the value until the bar has connected.
    for (auto waited = 0; waited < 5000 && ! bar().currentPresetModified; waited += 30)
    {
        runPostedWork();
        level->setValueNotifyingHost (value = 0.75f - value);
    }

    EXPECT_TRUE (bar().currentPresetModified);

    parameters.removeParameterListener ("level", &bar());
}
