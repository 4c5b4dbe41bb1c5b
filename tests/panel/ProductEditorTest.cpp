// The product editor: what createEditor makes, its base size, the preset bar's place in the top band, the bar
// surviving the editor, the window-size page opened from the maker logo, a fresh picture after any resize and the
// bar's alerts over the editor.

#include "tests/panel/ProductEditorFixture.h"

#include "presets/ZelkPresets.h"
#include "tests/platform/FakeSystemOpener.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hush::test;

namespace
{
    // The alerts' look, noting how wide the text it draws is laid out and the alert it draws it in.
    struct AlertTextProbe : juce::LookAndFeel_V4
    {
        void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                           juce::TextLayout& textLayout) override
        {
            textWidth = textLayout.getWidth();
            alertWidth = alert.getWidth();
            juce::LookAndFeel_V4::drawAlertBox (g, alert, textArea, textLayout);
        }

        float textWidth = 0.0f;
        int alertWidth = 0;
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

TEST_F (ProductEditorFixture, AnAlertStandsWholeOverTheEditorBelowItsTitleBarAndIsDismissedAtEverySize)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    auto editor = openOnTheDesktop();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // The presets folder that the desktop cannot show: the alert with the longest text, a path.
    auto opener = std::make_unique<FakeSystemOpener>();
    opener->succeeds = false;
    processor.presets->setSystemOpener (std::move (opener));

    struct Case
    {
        double scale;
        juce::Point<int> topLeft;
    };

    const Case cases[] = {
        { 0.4, { 200, 150 } },
        { 0.4, { 0, 0 } },
        { 0.4, { screen.getRight() - 320, screen.getBottom() - 130 } },
        { 0.6, { 1500, 300 } },
        { 1.0, { 500, 300 } },
        { 2.0, { 50, 40 } },
        { 4.0, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at " + c.topLeft.toString());
        editor->setBounds (c.topLeft.x, c.topLeft.y, juce::roundToInt (786 * c.scale), juce::roundToInt (320 * c.scale));
        dispatchFor (20);
        const auto editorOnScreen = editor->getScreenBounds();

        processor.presets->revealPresetsFolder();

        juce::Component::SafePointer<juce::AlertWindow> alert (
            dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
        ASSERT_NE (alert, nullptr);
        const auto shown = alert->getScreenBounds();

        // Whole on the screen, at the size the toolkit laid its text out for.
        EXPECT_TRUE (screen.contains (shown)) << shown.toString();
        EXPECT_GE (shown.getWidth(), 350);

        // Over the editor from its top edge down wherever the screen has room: the title bar of the window that
        // holds the editor stays in sight.
        if (editorOnScreen.getY() + shown.getHeight() <= screen.getBottom() - 12)
            EXPECT_EQ (shown.getY(), juce::jmax (editorOnScreen.getY(), screen.getY() + 12)) << shown.toString();

        if (shown.getWidth() / 2 <= editorOnScreen.getCentreX() - screen.getX() - 12
            && shown.getWidth() / 2 <= screen.getRight() - 12 - editorOnScreen.getCentreX())
            EXPECT_NEAR (shown.getCentreX(), editorOnScreen.getCentreX(), 1) << shown.toString();

        // Its button, whole inside it, dismisses it.
        juce::TextButton* ok = nullptr;

        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                ok = button;

        ASSERT_NE (ok, nullptr);
        EXPECT_EQ (ok->getButtonText(), "OK");
        EXPECT_TRUE (alert->getLocalBounds().contains (ok->getBounds())) << ok->getBounds().toString();

        clickThroughWindow (*ok);
        EXPECT_TRUE (dispatchUntil ([&] { return alert == nullptr; }));
    }

    editor.reset();
}

TEST_F (ProductEditorFixture, TheFailedSavesAlertShowsALongNameWhole)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    // The alerts draw themselves with the default look.
    AlertTextProbe look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    auto editor = openOnTheDesktop();

    // Longer than a file name may be, and without a space to break the line at.
    const auto name = juce::String::repeatedString ("a", 300);
    processor.presets->writePresetFile (processor.presets->presetsFolder.getChildFile (name));

    juce::Component::SafePointer<juce::AlertWindow> alert (
        dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Preset Not Saved");

    // The text starts after the warning sign's 80 pixels and ends inside the alert.
    alert->createComponentSnapshot (alert->getLocalBounds());
    EXPECT_LE (80.0f + look.textWidth, (float) look.alertWidth) << "the text is " << look.textWidth << " wide";

    alert->exitModalState (0);
    dispatchFor (100);
    editor.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
