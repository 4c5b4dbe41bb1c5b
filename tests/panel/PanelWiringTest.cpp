// What the panel does with GenEditor's controls: looks, number boxes, the time-mode swap driven by the parameter,
// the scope's colours, and leaving the controls clean when it closes, also when the arrays did not match.

#include "PanelFixture.h"
#include "LooseControls.h"
#include "controls/EmbeddedFonts.h"
#include "tests/controls/MouseEvents.h"
#include "tests/platform/FakeSystemOpener.h"

using namespace hush::test;

namespace
{
    using I = HushSwayMachineUI::PanelControls;

    // Address equality with the default look-and-feel shows that no custom look is left on the
    // control, or reached through a parent.
    bool hasDefaultLook (juce::Component& control)
    {
        return &control.getLookAndFeel() == &juce::LookAndFeel::getDefaultLookAndFeel();
    }
}

TEST_F (PanelFixture, TimeModeParametersSwapTheSpeedKnobsAndTheirBoxes)
{
    // A pair is correct only when each knob and its value box agree, with the time pair visible
    // exactly when sync is off.
    const auto shows = [this] (int timeIndex, int syncIndex, bool sync)
    {
        return slider (timeIndex).isVisible() == ! sync && label (timeIndex).isVisible() == ! sync
               && slider (syncIndex).isVisible() == sync && label (syncIndex).isVisible() == sync;
    };

    EXPECT_TRUE (shows (I::warbleSpeedTimeSlider, I::warbleSpeedSyncSlider, false));
    EXPECT_TRUE (shows (I::flutterSpeedTimeSlider, I::flutterSpeedSyncSlider, false));

    // The button attachment clicks the toggle synchronously: automation swaps the knobs at once.
    automate ("warbletimemode", 1.0f);
    EXPECT_TRUE (shows (I::warbleSpeedTimeSlider, I::warbleSpeedSyncSlider, true));
    // Changing the warble mode must leave the flutter pair as it was.
    EXPECT_TRUE (shows (I::flutterSpeedTimeSlider, I::flutterSpeedSyncSlider, false));

    automate ("fluttertimemode", 1.0f);
    // Flutter is switched on before warble is switched off, so both swaps must hold together in
    // the next two checks.
    automate ("warbletimemode", 0.0f);
    EXPECT_TRUE (shows (I::warbleSpeedTimeSlider, I::warbleSpeedSyncSlider, false));
    EXPECT_TRUE (shows (I::flutterSpeedTimeSlider, I::flutterSpeedSyncSlider, true));

    // A panel opened while a mode is on starts with its sync knob.
    panel.reset();
    // The new panel is built over the same GenEditor controls, whose toggles still hold the
    // flutter mode, so it has to read the mode when it is built instead of waiting for a change.
    panel = makePanel();
    EXPECT_TRUE (shows (I::flutterSpeedTimeSlider, I::flutterSpeedSyncSlider, true));
    EXPECT_TRUE (shows (I::warbleSpeedTimeSlider, I::warbleSpeedSyncSlider, false));
}

TEST_F (PanelFixture, ControlsGetTheirLooksNumberBoxesAndKnobTravel)
{
    // Warble and flutter share one knob look, all four speed knobs share the time look, and the
    // instability and warble width sliders share one look.
    const std::pair<int, juce::LookAndFeel*> looks[] = {
        { I::warbleSlider, &panel->flutterKnobLAF },          { I::flutterSlider, &panel->flutterKnobLAF },
        { I::warbleSpeedTimeSlider, &panel->timeKnobLAF },    { I::warbleSpeedSyncSlider, &panel->timeKnobLAF },
        { I::flutterSpeedTimeSlider, &panel->timeKnobLAF },   { I::flutterSpeedSyncSlider, &panel->timeKnobLAF },
        { I::instabilitySlider, &panel->instabilitySliderLAF }, { I::warbleWidthSlider, &panel->instabilitySliderLAF },
        { I::intensitySlider, &panel->intensitySliderLAF },
    };

    for (const auto& [index, look] : looks)
    {
        auto& knob = slider (index);
        EXPECT_EQ (&knob.getLookAndFeel(), look) << knob.getName();
        // The panel adopts GenEditor's controls as its own children.
        EXPECT_EQ (knob.getParentComponent(), panel.get()) << knob.getName();
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // Every knob in the table gets the same rotary start and end angles, in radians.
        EXPECT_FLOAT_EQ (knob.getRotaryParameters().startAngleRadians, 3.85f);
        EXPECT_FLOAT_EQ (knob.getRotaryParameters().endAngleRadians, 8.7f);

        auto& box = label (index);
        EXPECT_EQ (box.getParentComponent(), panel.get()) << knob.getName();
        EXPECT_EQ (box.normalTextColour, juce::Colour (0xffe6e6e6));
        EXPECT_EQ (box.hoverTextColour, juce::Colour (0xffededed));
        EXPECT_EQ (box.disabledTextColour, juce::Colour (0xff808080));
        // Each value box also gets the same colours, editor offset and value font from the panel.
        EXPECT_EQ (box.editorOffset, juce::Point<float> (0.03f, -0.15f));
        EXPECT_EQ (box.valueFont.getTypefaceName(), ZelkAudio::getValueFont().getTypefaceName());
    }

    // Both time-mode toggles use the same button look.
    for (auto index : { I::warbleTimeModeButton, I::flutterTimeModeButton })
        EXPECT_EQ (&toggle (index).getLookAndFeel(), &panel->timeModeButtonLAF);

    // The choice boxes are shown through the panel's own selectors only.
    for (auto* comboBox : genEditor.comboBoxes)
        EXPECT_NE (comboBox->getParentComponent(), panel.get());

    // The overlays and logos are checked for the fixed colour, alpha and text values the panel
    // gives them.
    EXPECT_EQ (panel->hoverNames.normalColour, juce::Colour (0xff474747));
    EXPECT_EQ (panel->timeSyncNames.hoverColour, juce::Colour (0xffb3b3b3));
    EXPECT_EQ (panel->msNames.disabledColour, juce::Colour (0x268f8f8f));
    EXPECT_FLOAT_EQ (panel->makerLogo.restAlpha, 0.45f);
    EXPECT_EQ (panel->productLogo.companyName, "Zelk Audio");
    EXPECT_EQ (panel->productLogo.productName, "Hush - Sway Machine");
    // The embedded manual must be non-empty, since the product logo opens it in a later test.
    EXPECT_GT (panel->productLogo.manualDataSize, 0);
}

// The panel gives the scope's two channels their colours, and the display's images match the 456
// by 272 full-size bounds in the layout table.
TEST_F (PanelFixture, TheScopeDrawsBothWarbleSignalsInThePanelsColours)
{
    const auto& channels = processor.oscilloscopeProcessor.channelInfo.channels;
    ASSERT_EQ (channels.size(), 2);
    EXPECT_EQ (channels[0]->colour.load(), 0xffd16666u);
    EXPECT_EQ (channels[1]->colour.load(), 0xffff8552u);

    const auto& display = panel->scopeDisplay;
    EXPECT_EQ (display.backgroundImage.getBounds(), juce::Rectangle<int> (0, 0, 456, 272));
    EXPECT_EQ (display.foregroundImage.getBounds(), juce::Rectangle<int> (0, 0, 456, 272));
    EXPECT_NE (display.fallbackBackground, nullptr);
    // The insets are fractions of the display size: 0.07 at top and bottom and 0.02 at the sides.
    EXPECT_FLOAT_EQ (display.insets.getTop(), 0.07f);
    EXPECT_FLOAT_EQ (display.insets.getLeft(), 0.02f);
    EXPECT_FLOAT_EQ (display.insets.getBottom(), 0.07f);
    EXPECT_FLOAT_EQ (display.insets.getRight(), 0.02f);
}

// The panel installs makerLogo.onClick when it is built, and that handler forwards to onLogoClick
// only once a callback has been assigned.
TEST_F (PanelFixture, TheMakerLogoCallsOnLogoClickOnceItIsSet)
{
    ASSERT_TRUE (panel->makerLogo.onClick);
    panel->makerLogo.onClick();   // nothing set yet: nothing happens

    int clicks = 0;
    panel->onLogoClick = [&clicks] { ++clicks; };
    panel->makerLogo.onClick();
    // Each call of the handler counts one click once the callback is assigned.
    EXPECT_EQ (clicks, 1);
}

// With no service address configured, a click on the product logo falls back to opening the
// embedded manual through the system opener.
TEST_F (PanelFixture, WithoutAServiceAddressTheProductLogoOpensTheManual)
{
    const auto& config = panel->productLogo.getNotificationConfig();
    ASSERT_TRUE (config.has_value());
    EXPECT_EQ (config->productId, "hush-swaymachine");
    EXPECT_EQ (config->companyName, "Zelk Audio");
    EXPECT_FLOAT_EQ (config->panelAspectRatio, 1.7f);
    EXPECT_FLOAT_EQ (config->bubbleScale, 1.0f);
    // The data folder is derived from the home folder, so here it lies under the
    // ScopedTemporaryHome folder.
    EXPECT_EQ (config->dataFolder.getFullPathName(),
               home.folder.getFullPathName() + "/.config/Zelk Audio/PNClient/hush-swaymachine");

    // This build names no service (the default), so the configuration is not valid and no client exists.
    EXPECT_TRUE (config->serviceUrl.toString (true).isEmpty());
    EXPECT_FALSE (config->isValid());
    // Filling in only the address makes a copy of the configuration valid, which shows the address
    // is the only thing missing.
    auto withService = *config;
    withService.serviceUrl = juce::URL ("https://notifications.zelkaudio.example");
    EXPECT_TRUE (withService.isValid()) << "everything but the address is filled in";

    // The raw pointer is taken before ownership moves into the logo, so the test can still read
    // what was opened.
    auto opener = std::make_unique<FakeSystemOpener>();
    auto* opened = opener.get();
    panel->productLogo.setSystemOpener (std::move (opener));
    // The logo is sized so that the press at 40,20 falls inside it, and the click completes on
    // mouseUp.
    panel->productLogo.setSize (86, 48);
    panel->productLogo.mouseDown (mouseEvent (panel->productLogo, { 40.0f, 20.0f }));
    panel->productLogo.mouseUp (mouseEvent (panel->productLogo, { 40.0f, 20.0f }));

    // Exactly one file must be opened, named Manual.pdf and holding the same number of bytes as
    // the embedded manual.
    ASSERT_EQ (opened->openedFiles.size(), 1u);
    EXPECT_EQ (opened->openedFiles[0].getFileName(), "Manual.pdf");
    EXPECT_EQ (opened->openedFiles[0].getSize(), (juce::int64) panel->productLogo.manualDataSize);
}

// GenEditor's controls outlive the panel, so closing the panel must strip them of its looks, its
// parenting and its callbacks.
TEST_F (PanelFixture, AClosedPanelLeavesNothingOnTheControlsThatOutliveIt)
{
    // The panel is laid out at half size before it closes, so the teardown follows a layout pass.
    panel->setSize (814, 331);
    panel.reset();

    for (auto* control : genEditor.sliders)
    {
        EXPECT_TRUE (hasDefaultLook (*control)) << control->getName();
        EXPECT_EQ (control->getParentComponent(), nullptr);
        // The value label's own callback is all that stays.
        EXPECT_LE (control->hoverCallbacks.size(), 2) << control->getName() << ": what stays must be inert";
    }

    for (auto* control : genEditor.sliderLabels)
        EXPECT_EQ (control->hoverCallbacks.size(), 0) << control->getName();

    for (auto* control : genEditor.buttons)
    {
        EXPECT_TRUE (hasDefaultLook (*control)) << control->getName();
        // A click handler left pointing at the destroyed panel would be called by the toggle flips
        // below.
        EXPECT_FALSE (control->onClick) << control->getName() << " keeps a handler of the closed panel";
        EXPECT_EQ (control->hoverCallbacks.size(), 0) << control->getName();
    }

    for (auto* control : genEditor.comboBoxes)
        EXPECT_TRUE (hasDefaultLook (*control)) << control->getName();

    // Everything a user or a host can do to the controls now reaches only GenEditor and the parameters.
    for (auto* control : genEditor.sliders)
    {
        control->mouseEnter (mouseEvent (*control, { 1.0f, 1.0f }));
        // Each slider is driven to both ends with synchronous notification, so any listener left
        // behind runs straight away.
        control->setValue (control->getMaximum(), juce::sendNotificationSync);
        control->setValue (control->getMinimum(), juce::sendNotificationSync);
        control->mouseExit (mouseEvent (*control, { -5.0f, -5.0f }));
    }

    for (auto* control : genEditor.sliderLabels)
    {
        control->mouseEnter (mouseEvent (*control, { 1.0f, 1.0f }));
        control->mouseExit (mouseEvent (*control, { -5.0f, -5.0f }));
    }

    for (auto* control : genEditor.buttons)
    {
        control->mouseEnter (mouseEvent (*control, { 1.0f, 1.0f }));
        control->setToggleState (! control->getToggleState(), juce::sendNotificationSync);
        control->mouseExit (mouseEvent (*control, { -5.0f, -5.0f }));
    }

    // Combo box changes are sent asynchronously, so their listeners run only when messages are
    // pumped at the end.
    for (auto* control : genEditor.comboBoxes)
        control->setSelectedItemIndex (control->getNumItems() - 1, juce::sendNotificationAsync);

    // Moving every parameter through 0, 1 and 0.5 drives each attached control, as a host would.
    for (auto* parameter : processor.getParameters())
        for (const float value : { 0.0f, 1.0f, 0.5f })
            parameter->setValueNotifyingHost (value);

    // The test has no further assertion: callbacks queued by the steps above run here and must not
    // reach the destroyed panel.
    pumpMessages (100);
}

TEST (PanelOverMismatchedControls, ThePanelOpensOnStandInsAndTouchesNoneOfTheGivenControls)
{
    hush::test::ScopedTemporaryHome home;
    HushSwayMachineAudioProcessor processor;
    LooseControls given;
    // Moving the Width slider to warbleSlider's index, 13 according to the expected message, makes
    // the check fail.
    given.sliders.swap (I::warbleSlider, I::widthSlider);

    {
        // The panel lives in an inner scope so it is destroyed before the callback counts below
        // are checked.
        HushSwayMachineUI::UI panel (processor.oscilloscopeProcessor, given.sliders, given.buttons, given.comboBoxes,
                                     given.labels);
        panel.setSize (814, 331);

        EXPECT_TRUE (panel.controlsCheck().failed());
        EXPECT_TRUE (panel.controlsCheck().getErrorMessage().contains ("slider 13 is \"Width\""));

        for (auto* control : given.sliders)
        {
            // None of the given controls is adopted or restyled while the panel uses its own
            // replacements.
            EXPECT_EQ (control->getParentComponent(), nullptr);
            EXPECT_TRUE (hasDefaultLook (*control));
        }

        for (auto* control : given.buttons)
            EXPECT_FALSE (control->onClick);

        // Painting the whole panel over the replacement controls must work, and gives an image at
        // the panel's width.
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        EXPECT_EQ (image.getWidth(), 814);
    }

    // With the panel gone, each given slider keeps exactly one hover callback.
    for (auto* control : given.sliders)
        EXPECT_EQ (control->hoverCallbacks.size(), 1) << "only the value label's own";

    // A parameter added or removed in the kernel leaves arrays of another length: nothing is read past their end.
    given.labels.removeLast();
    given.sliders.removeLast();
    given.buttons.removeLast();
    // With 14 sliders and labels and 2 toggles, laying out and checking the panel must not read
    // past the ends of the arrays.
    HushSwayMachineUI::UI shortPanel (processor.oscilloscopeProcessor, given.sliders, given.buttons, given.comboBoxes,
                                      given.labels);
    shortPanel.setSize (1628, 662);
    // The message reports the count mismatch rather than a mismatched name.
    EXPECT_TRUE (shortPanel.controlsCheck().getErrorMessage().contains ("15 sliders expected, 14 found"));
}
