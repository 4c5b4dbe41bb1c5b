/*
 * Builds the main panel. PanelControls takes in the editor's control arrays, and the panel then
 * gives each slider, read-out, toggle and selector its look, art and handlers and adds the name
 * overlays and logos. The constructor runs the set-up steps in a fixed order. It then runs the
 * time-mode handler once per toggle, so that only the knob of the current mode shows and a first
 * layout happens. The same handler is each toggle's onClick, so a mode change from any source
 * swaps the twin knobs. The destructor clears every look and the toggles' onClick handlers,
 * because the controls outlive the panel.
 */
#include "HushSwayMachineUI.h"

#include "BinaryData.h"
#include "controls/EmbeddedFonts.h"
#include "panel/PanelSliders.h"
#include "platform/OutsideText.h"
#include "resources/EmbeddedArt.h"

namespace HushSwayMachineUI
{
    namespace
    {
        using Index = PanelControls;

        // Six drawings, one per combination of off/on and normal/hover/click, filled into an
        // initializer that is returned by value.
        ComboBoxButtonList::ButtonLAF::Initializer flutterTypeButtonArt()
        {
            using EmbeddedArt::drawable;
            ComboBoxButtonList::ButtonLAF::Initializer art;
            art.offNormal = drawable (BinaryData::Preset_Off_Normal_svg, BinaryData::Preset_Off_Normal_svgSize);
            art.offHover = drawable (BinaryData::Preset_Off_Hover_svg, BinaryData::Preset_Off_Hover_svgSize);
            art.offClick = drawable (BinaryData::Preset_Off_Click_svg, BinaryData::Preset_Off_Click_svgSize);
            art.onNormal = drawable (BinaryData::Preset_On_Normal_svg, BinaryData::Preset_On_Normal_svgSize);
            art.onHover = drawable (BinaryData::Preset_On_Hover_svg, BinaryData::Preset_On_Hover_svgSize);
            art.onClick = drawable (BinaryData::Preset_On_Click_svg, BinaryData::Preset_On_Click_svgSize);
            return art;
        }

        // The two drawings are added in a fixed order; their position in the array, not their file
        // names, decides which row each one draws.
        juce::OwnedArray<juce::Drawable> instabilityTypeArt()
        {
            // Crosswise to the file names: this pairing lights the lamp beside the selected row.
            juce::OwnedArray<juce::Drawable> art;
            art.add (EmbeddedArt::drawable (BinaryData::Jitter_Normal_svg, BinaryData::Jitter_Normal_svgSize));
            art.add (EmbeddedArt::drawable (BinaryData::Slow_Normal_svg, BinaryData::Slow_Normal_svgSize));
            return art;
        }
    }

    // The initializers depend on declaration order. `controls` must be built before the four array
    // references are bound to its arrays. Those references must be bound before the tone section,
    // name plates and selectors index into them. Everything here reads `sliders`, `labels` or
    // `comboBoxes` by PanelControls index.
    UI::UI (ZelkAudio::Oscilloscope::Processor& scope,
            juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& givenSliders,
            juce::OwnedArray<ZelkAudio::ThreadSafeButton>& givenButtons,
            juce::OwnedArray<juce::ComboBox>& givenComboBoxes,
            juce::OwnedArray<ZelkAudio::SliderLabel>& givenLabels)
        : scopeDisplay (scope),
          controls (givenSliders, givenButtons, givenComboBoxes, givenLabels),
          sliders (controls.sliders),
          buttons (controls.buttons),
          comboBoxes (controls.comboBoxes),
          labels (controls.labels),
          toneControlSection (sliders, buttons, labels),
          warbleNames (*sliders[Index::warbleSlider], false),
          flutterNames (*sliders[Index::flutterSlider], true),
          flutterTypeList (*comboBoxes[Index::tapeFlutterTypeComboBox], flutterTypeButtonArt()),
          instabilityTypeGroup (*comboBoxes[Index::instabilityTypeComboBox], instabilityTypeArt()),
          instabilitySliderLAF (
              EmbeddedArt::drawable (BinaryData::Instability_BG_svg, BinaryData::Instability_BG_svgSize),
              EmbeddedArt::drawable (BinaryData::Instability_Mask_svg, BinaryData::Instability_Mask_svgSize),
              juce::Colour (0xff242c37),
              EmbeddedArt::drawable (BinaryData::Instability_Knob_svg, BinaryData::Instability_Knob_svgSize)),
          intensitySliderLAF (
              EmbeddedArt::drawable (BinaryData::Intensity_BG_svg, BinaryData::Intensity_BG_svgSize),
              EmbeddedArt::drawable (BinaryData::Intensity_Mask_svg, BinaryData::Intensity_Mask_svgSize),
              juce::Colour (0xff242c37),
              EmbeddedArt::drawable (BinaryData::Intensity_Knob_svg, BinaryData::Intensity_Knob_svgSize)),
          timeModeButtonLAF (nullptr,
                             EmbeddedArt::drawable (BinaryData::Time_Normal_svg, BinaryData::Time_Normal_svgSize),
                             EmbeddedArt::drawable (BinaryData::Time_Hover_svg, BinaryData::Time_Hover_svgSize),
                             EmbeddedArt::drawable (BinaryData::Time_Click_svg, BinaryData::Time_Click_svgSize),
                             nullptr,
                             EmbeddedArt::drawable (BinaryData::Note_Normal_svg, BinaryData::Note_Normal_svgSize),
                             EmbeddedArt::drawable (BinaryData::Note_Hover_svg, BinaryData::Note_Hover_svgSize),
                             EmbeddedArt::drawable (BinaryData::Note_Click_svg, BinaryData::Note_Click_svgSize)),
          productLogo (
              EmbeddedArt::drawable (BinaryData::Hush_Series_Normal_svg, BinaryData::Hush_Series_Normal_svgSize),
              EmbeddedArt::drawable (BinaryData::Hush_Series_Hover_svg, BinaryData::Hush_Series_Hover_svgSize),
              EmbeddedArt::drawable (BinaryData::Hush_Series_Click_svg, BinaryData::Hush_Series_Click_svgSize))
    {
        // The tone section is added first, so components added later lie above it in z-order.
        addAndMakeVisible (toneControlSection);
        addAndMakeVisible (scopeDisplay);
        // Sets up the scope only after it is a child, so its size work happens with the panel as
        // its parent.
        setUpScopeDisplay();

        addAndMakeVisible (warbleNames);
        addAndMakeVisible (flutterNames);

        // Knobs and sliders are set up before the time-mode pass below, which shows or hides them;
        // their number boxes follow in the next step.
        setUpKnobsAndSliders();
        setUpNumberBoxes();
        setUpTimeModeToggles();
        setUpSelectors();
        setUpNames();

        // The knobs of the mode each toggle shows, and a first layout.
        for (const auto& mode : timeModeToggles)
            timeModeClicked (mode);

        // The logos come last, so they lie above every other child.
        setUpLogos();
        // The background is only read by paint, so loading it after the layout is enough.
        backgroundImage = EmbeddedArt::image (BinaryData::BG_png, BinaryData::BG_pngSize);

        // The error label is made only on a failed check; once it exists, resized keeps it over
        // the scope area.
        if (controls.checkResult.failed())
            showControlsError();
    }

    UI::~UI()
    {
        // GenEditor's controls outlive the panel: nothing of the panel may stay attached to them.
        for (auto* button : buttons)
            button->setLookAndFeel (nullptr);

        // Sliders, buttons and combo boxes are all reset here, including ones the panel never gave
        // a look, which is harmless.
        for (auto* slider : sliders)
            slider->setLookAndFeel (nullptr);

        for (auto* comboBox : comboBoxes)
            comboBox->setLookAndFeel (nullptr);

        // The toggle lambdas capture `this`; left in place, a later click would call into a
        // destroyed panel.
        for (const auto& mode : timeModeToggles)
            buttons[mode.toggle]->onClick = nullptr;
    }

    // Each image change is followed by updateAspectRatio, so the ratio tracks the image that was
    // set last.
    void UI::setUpScopeDisplay()
    {
        scopeDisplay.backgroundImage = EmbeddedArt::image (BinaryData::Display_BG_png, BinaryData::Display_BG_pngSize);
        scopeDisplay.updateAspectRatio();
        scopeDisplay.foregroundImage =
            EmbeddedArt::image (BinaryData::Display_Shine_png, BinaryData::Display_Shine_pngSize);
        scopeDisplay.updateAspectRatio();

        // channelInfo may be null, in which case the traces keep their default colours.
        if (auto* info = scopeDisplay.channelInfo)
        {
            // The trace building reads the records under this lock.
            const juce::ScopedLock lock (info->bufferLock);
            const juce::uint32 traceColours[] = { 0xffd16666, 0xffff8552 };

            // The bound of 2 keeps the loop inside the two-colour table, even when there are more
            // channels; with fewer channels only those present are coloured.
            for (int i = 0; i < 2 && i < info->channels.size(); ++i)
                info->channels[i]->colour.store (traceColours[i]);
        }

        // BorderSize takes top, left, bottom, right: 7% above and below, 2% at the sides.
        scopeDisplay.insets = juce::BorderSize<float> (0.07f, 0.02f, 0.07f, 0.02f);
        // Called directly so the new insets take effect without waiting for a size change.
        scopeDisplay.resized();
        scopeDisplay.fallbackBackground = EmbeddedArt::drawable (BinaryData::DisplayBG_SwayMachine_Fallback_svg,
                                                                 BinaryData::DisplayBG_SwayMachine_Fallback_svgSize);
    }

    void UI::setUpKnobsAndSliders()
    {
        // Any look not listed falls through to nullptr, which leaves the slider on the default
        // look.
        const auto lookFor = [this] (PanelSlider::Look look) -> juce::LookAndFeel*
        {
            switch (look)
            {
                case PanelSlider::Look::flutterKnob: return &flutterKnobLAF;
                case PanelSlider::Look::timeKnob: return &timeKnobLAF;
                case PanelSlider::Look::instabilityBar: return &instabilitySliderLAF;
                case PanelSlider::Look::intensityBar: return &intensitySliderLAF;
            }

            return nullptr;
        };

        // Every slider in the placement table is added as a child, given its look and made rotary;
        // its bounds come later from layOutChildren.
        for (const auto& placed : panelSliders)
        {
            auto& slider = *sliders[placed.index];
            addAndMakeVisible (slider);
            slider.setLookAndFeel (lookFor (placed.look));
            // The bar looks draw the rotary style as a horizontal bar.
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            // Angles are in radians: a 4.85 radian sweep from 3.85 to 8.7. The final true stops
            // dragging at the ends instead of wrapping round.
            slider.setRotaryParameters (3.85f, 8.7f, true);
        }
    }

    // Each read-out gets one picture for all four state keys 0 to 3, so the box looks the same in
    // every state. The time-sync slots get their own picture.
    void UI::setUpNumberBoxes()
    {
        const auto small = EmbeddedArt::image (BinaryData::NumberBox_small_png, BinaryData::NumberBox_small_pngSize);
        const auto timeSync =
            EmbeddedArt::image (BinaryData::NumberBox_TimeSync_png, BinaryData::NumberBox_TimeSync_pngSize);

        const NumberBoxImages smallSet = { { 0, small }, { 1, small }, { 2, small }, { 3, small } };
        const NumberBoxImages timeSet = { { 0, timeSync }, { 1, timeSync }, { 2, timeSync }, { 3, timeSync } };

        for (const auto& placed : panelSliders)
        {
            // Only sliders marked timeSync use the time-sync box; every other slider gets the
            // small box.
            const auto& images = placed.numberBox == PanelSlider::NumberBox::timeSync ? timeSet : smallSet;
            addNumberBox (*labels[placed.index], images);
        }
    }

    // Adds a read-out as a child and applies the shared number-box style. The images, fonts and
    // colours are the same for every box of a given kind.
    void UI::addNumberBox (ZelkAudio::SliderLabel& label, const NumberBoxImages& images)
    {
        addAndMakeVisible (label);
        label.setStateImages (images);
        label.setValueFont (ZelkAudio::getValueFont());
        label.setEditorOffset (0.03f, -0.15f);
        label.setTextColours (juce::Colour (0xffe6e6e6), juce::Colour (0xffededed), juce::Colours::grey);
        // The value text height is 0.6 of the box height.
        label.setFontHeightFactor (0.6f);
    }

    void UI::setUpTimeModeToggles()
    {
        // The onClick lambda keeps a reference to the table entry, not a copy, so the table has to
        // stay put for the panel's lifetime.
        for (const auto& mode : timeModeToggles)
        {
            auto& toggle = *buttons[mode.toggle];
            addAndMakeVisible (toggle);
            toggle.setLookAndFeel (&timeModeButtonLAF);
            // The toggles' parameter bindings click them synchronously, so automation, presets and undo swap the
            // knobs too.
            toggle.onClick = [this, &mode] { timeModeClicked (mode); };
        }
    }

    void UI::setUpSelectors()
    {
        addAndMakeVisible (instabilityTypeGroup);
        instabilityTypeGroup.textFont = ZelkAudio::getNameFont();
        // Repainted so the new font shows at once.
        instabilityTypeGroup.repaint();
        instabilityTypeGroup.cycleMode = true;

        addAndMakeVisible (flutterTypeList);
        // The selector's button look is edited in place through a reference.
        auto& look = flutterTypeList.buttonLAF;
        look.textFont = ZelkAudio::getNameFont();
        look.textColours[0] = juce::Colour (0xff333333);
        look.textColours[1] = juce::Colour (0xffb3b3b3);

        // The same offsets apply to all three press states; only the first index varies the
        // values.
        for (int press = 0; press < 3; ++press)
        {
            look.textOffsetX[0][press] = -0.033f;
            look.textOffsetY[0][press] = -0.005f;
            look.textOffsetX[1][press] = -0.04f;
            look.textOffsetY[1][press] = 0.0f;
        }

        // The button text is 0.35 of the button height.
        look.textHeightFactor = 0.35f;
    }

    // Fills four overlays: hover names, "Time Sync" names, percent signs and "ms" signs. Each name
    // is keyed by a slider, and placeNames later uses the same slider to position it.
    void UI::setUpNames()
    {
        addAndMakeVisible (hoverNames);
        addAndMakeVisible (timeSyncNames);
        addAndMakeVisible (percentNames);
        addAndMakeVisible (msNames);

        // These lambdas return a common base pointer, so sliders, read-outs and toggles can share
        // one brace list.
        auto slider = [this] (int index) -> ZelkAudio::ThreadSafeComponent* { return sliders[index]; };
        auto label = [this] (int index) -> ZelkAudio::ThreadSafeComponent* { return labels[index]; };
        auto toggle = [this] (int index) -> ZelkAudio::ThreadSafeComponent* { return buttons[index]; };

        hoverNames.addComponent (slider (Index::instabilitySlider), "Instability", true, { label (Index::instabilitySlider) });
        hoverNames.addComponent (slider (Index::warbleWidthSlider), "Warble Width", true, { label (Index::warbleWidthSlider) });

        // Each speed sync knob is grouped with its read-out, its time twin, the twin's read-out
        // and the mode toggle, and the true flag is passed for each.
        timeSyncNames.addComponent (slider (Index::flutterSpeedSyncSlider), "Time Sync", true,
                                    { label (Index::flutterSpeedSyncSlider), slider (Index::flutterSpeedTimeSlider),
                                      label (Index::flutterSpeedTimeSlider), toggle (Index::flutterTimeModeButton) });
        timeSyncNames.addComponent (slider (Index::warbleSpeedSyncSlider), "Time Sync", true,
                                    { label (Index::warbleSpeedSyncSlider), slider (Index::warbleSpeedTimeSlider),
                                      label (Index::warbleSpeedTimeSlider), toggle (Index::warbleTimeModeButton) });

        // One percent sign for each of the five percentage controls, with false and no extra
        // components.
        for (auto index : { Index::instabilitySlider, Index::warbleWidthSlider, Index::warbleSlider,
                            Index::flutterSlider, Index::intensitySlider })
            percentNames.addComponent (slider (index), "%", false, {});

        // Only the two speed time knobs carry an "ms" sign.
        for (auto index : { Index::warbleSpeedTimeSlider, Index::flutterSpeedTimeSlider })
            msNames.addComponent (slider (index), "ms", false, {});

        // Dark colours for names on the light part of the panel, lighter ones for the time-sync
        // and ms names.
        hoverNames.setColours (juce::Colour (0xff1f1f1f), juce::Colour (0xff474747), juce::Colour (0x26474747));
        percentNames.setColours (juce::Colour (0xff1f1f1f), juce::Colour (0xff474747), juce::Colour (0x26474747));
        timeSyncNames.setColours (juce::Colour (0xffb3b3b3), juce::Colour (0xff8f8f8f), juce::Colour (0x268f8f8f));
        msNames.setColours (juce::Colour (0xffb3b3b3), juce::Colour (0xff8f8f8f), juce::Colour (0x268f8f8f));
    }

    // The maker logo forwards its clicks to onLogoClick. The product logo gets the manual, the
    // names and the notification settings.
    void UI::setUpLogos()
    {
        addAndMakeVisible (makerLogo);
        makerLogo.restAlpha = 0.45f;
        // A click does nothing until the editor sets onLogoClick.
        makerLogo.onClick = [this]
        {
            if (onLogoClick)
                onLogoClick();
        };

        addAndMakeVisible (productLogo);
        // The pointer and size point into the compiled-in binary data; nothing is copied here.
        productLogo.manualData = BinaryData::Manual_pdf;
        productLogo.manualDataSize = BinaryData::Manual_pdfSize;
        productLogo.companyName = "Zelk Audio";
        productLogo.productName = "Hush - Sway Machine";

        // The logo makes the notification client from this when it is valid; without a service address built in
        // it is not, and a click on the logo opens the manual.
        ZelkAudio::PluginNotifications::Config notifications;
        notifications.productId = "hush-swaymachine";
        notifications.companyName = "Zelk Audio";
        notifications.panelAspectRatio = 1.7f;
        notifications.bubbleScale = 1.0f;
        // Without a usable home folder the data folder stays empty, which leaves the client unmade.
        if (const auto settings = ZelkAudio::OutsideText::userApplicationDataFolder())
            notifications.dataFolder = settings->getChildFile ("Zelk Audio")
                                           .getChildFile ("PNClient")
                                           .getChildFile ("hush-swaymachine");
        // Whether the client is made depends on this address, per the rule stated above.
        notifications.serviceUrl = ZelkAudio::PluginNotifications::Config::builtInServiceUrl();
        productLogo.setNotificationConfig (notifications);
    }

    // Puts the check's message on a dark red, centred label.
    void UI::showControlsError()
    {
        controlsError = std::make_unique<juce::Label> ("controls error", controls.checkResult.getErrorMessage());
        controlsError->setColour (juce::Label::backgroundColourId, juce::Colour (0xe0200000));
        controlsError->setColour (juce::Label::textColourId, juce::Colours::white);
        controlsError->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*controlsError);
        // Laid out at once, because resized is what sizes the label to the scope area.
        resized();
    }

    // The toggle on means sync. For example, switching the warble toggle on hides the warble time
    // knob and its read-out and shows the sync knob and its read-out. Switching it off does the
    // reverse.
    void UI::timeModeClicked (const TimeModeToggle& mode)
    {
        const bool sync = buttons[mode.toggle]->getToggleState();
        sliders[mode.timeKnob]->setVisible (! sync);
        sliders[mode.syncKnob]->setVisible (sync);
        labels[mode.timeKnob]->setVisible (! sync);
        labels[mode.syncKnob]->setVisible (sync);
        // resized reruns placeNames, which moves the "ms" sign of a hidden time knob out of view.
        resized();
    }
}
