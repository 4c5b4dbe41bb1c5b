/*
 * Takes GenEditor's tone controls into one component. The constructor re-parents the sliders,
 * number boxes and power switch by their list positions, gives them the section's looks and
 * registers their names and units with the two overlays. A click on the switch stores its toggle
 * state in toneControlOn and slides the cover to one of two rectangles that resized computes: over
 * the strip, or one height below it. Those rectangles are empty until the first resize. That
 * resize cancels any slide and sets the cover straight to where toneControlOn says.
 */
#include "ToneControlSection.h"

#include "controls/EmbeddedFonts.h"
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

#include <array>

namespace HushSwayMachineUI
{
    namespace
    {
        // Positions in GenEditor's lists, fixed by the byte-wise order of the kernel's parameter names.
        enum SliderIndex
        {
            brightIndex = 0,
            darkIndex = 1,
            volumeIndex = 9,
            noiseIndex = 7,
            saturateIndex = 8,
            widthIndex = 14
        };

        constexpr int toneControlButtonIndex = 1;
        constexpr int coverSlideMs = 300;

        // One tone control: where its slider and number box sit in GenEditor's lists, and the name
        // and unit texts the overlays show for it.
        struct ToneControl
        {
            int index;
            const char* name;
            const char* unit;
        };

        // The order in which the controls are styled and their names registered.
        constexpr ToneControl toneControls[] {
            { saturateIndex, "Saturate", "%" }, { noiseIndex, "Noise", "%" }, { widthIndex, "Width", "%" },
            { volumeIndex, "Volume", "dB" },    { darkIndex, "Dark", "%" },   { brightIndex, "Bright", "%" },
        };

        // Names and units get the same three colours, and the repaint shows them without waiting
        // for the next change.
        void setNameColours (ZelkAudio::MouseReactiveUiNames& overlay)
        {
            overlay.setColours (juce::Colour (0xff1f1f1f), juce::Colour (0xff474747), juce::Colour (0x26474747));
            overlay.repaint();
        }

        // Four state and image pairs, states 0 to 3, all sharing one picture, so a number box
        // looks the same in every state.
        std::array<std::pair<int, juce::Image>, 4> sameImageForEveryState (const char* png, int size)
        {
            const auto image = EmbeddedArt::image (png, size);
            return { { { 0, image }, { 1, image }, { 2, image }, { 3, image } } };
        }
    } // namespace

    ToneControlSection::Cover::Cover()
        : drawable (EmbeddedArt::drawable (BinaryData::ToneControl_Cover_svg, BinaryData::ToneControl_Cover_svgSize))
    {
    }

    ToneControlSection::Cover::~Cover() = default;

    void ToneControlSection::Cover::paint (juce::Graphics& g)
    {
        if (drawable == nullptr)
            return;

        // The picture is stretched from one pixel in on the left and top, so a 300 by 120 cover
        // draws into (1, 1, 299, 120). The width never goes below zero.
        const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax ((float) getWidth() - 1.0f, 0.0f), (float) getHeight());
        drawable->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    ToneControlSection::ToneControlSection (juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliderList,
                                            juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttonList,
                                            juce::OwnedArray<ZelkAudio::SliderLabel>& labelList)
        : sliders (sliderList),
          buttons (buttonList),
          labels (labelList),
          powerButtonLAF (nullptr,
                          EmbeddedArt::drawable (BinaryData::Power_Off_Normal_svg,
                                                 BinaryData::Power_Off_Normal_svgSize),
                          EmbeddedArt::drawable (BinaryData::Power_Off_Hover_svg, BinaryData::Power_Off_Hover_svgSize),
                          EmbeddedArt::drawable (BinaryData::Power_Off_Click_svg, BinaryData::Power_Off_Click_svgSize),
                          nullptr,
                          EmbeddedArt::drawable (BinaryData::Power_On_Normal_svg, BinaryData::Power_On_Normal_svgSize),
                          EmbeddedArt::drawable (BinaryData::Power_On_Hover_svg, BinaryData::Power_On_Hover_svgSize),
                          EmbeddedArt::drawable (BinaryData::Power_On_Click_svg, BinaryData::Power_On_Click_svgSize))
    {
        for (const auto& control : toneControls)
        {
            // OwnedArray's index operator gives null for a position past the end, so a short list
            // only leaves that control out.
            auto* slider = sliders[control.index];

            if (slider == nullptr)
                continue;

            addAndMakeVisible (slider);
            // Volume takes the look that fills its arc from the centre, Dark and Bright take their
            // bar looks, and Saturate, Noise and Width take the plain knob look.
            slider->setLookAndFeel (control.index == volumeIndex ? static_cast<juce::LookAndFeel*> (&volumeKnobLAF)
                                    : control.index == darkIndex   ? static_cast<juce::LookAndFeel*> (&darkLAF)
                                    : control.index == brightIndex ? static_cast<juce::LookAndFeel*> (&brightLAF)
                                                                   : static_cast<juce::LookAndFeel*> (&knobLAF));
            // The bars too: their look draws the rotary style as a horizontal bar.
            slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // There is no built-in text box; the SliderLabel number boxes added below show the
            // values.
            slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            styledControls.add (slider);
        }

        const auto hiLoCutBox = sameImageForEveryState (BinaryData::NumberBox_LoHiCut_png, BinaryData::NumberBox_LoHiCut_pngSize);
        const auto smallBox = sameImageForEveryState (BinaryData::NumberBox_small_png, BinaryData::NumberBox_small_pngSize);
        const auto decibelBox = sameImageForEveryState (BinaryData::Numberbox_dB_png, BinaryData::Numberbox_dB_pngSize);

        // Dark and Bright share the cut box, the three percentage knobs share the small box, and
        // Volume gets the decibel box. A missing label is skipped inside addNumberBox.
        addNumberBox (labels[darkIndex], hiLoCutBox.data());
        addNumberBox (labels[brightIndex], hiLoCutBox.data());
        addNumberBox (labels[saturateIndex], smallBox.data());
        addNumberBox (labels[noiseIndex], smallBox.data());
        addNumberBox (labels[widthIndex], smallBox.data());
        addNumberBox (labels[volumeIndex], decibelBox.data());

        addAndMakeVisible (cover);
        // The cover is kept above the re-parented controls, so while it lies over the strip it is
        // what receives their clicks.
        cover.setAlwaysOnTop (true);

        if (auto* power = powerSwitch())
        {
            powerSwitchWatch = power;
            // The switch is also always on top and is added after the cover, so it stays in front
            // of the cover and can still be clicked while the strip is covered.
            power->setAlwaysOnTop (true);
            addAndMakeVisible (power);
            power->setLookAndFeel (&powerButtonLAF);
            styledControls.add (power);
            // This replaces any onClick the switch had, and the destructor clears it again through
            // powerSwitchWatch.
            power->onClick = [this] { powerSwitchClicked(); };
        }

        // Until the first resize both places are empty; that resize puts the cover where the state wants it.
        powerSwitchClicked();

        addAndMakeVisible (names);
        addAndMakeVisible (units);

        for (const auto& control : toneControls)
        {
            auto* slider = sliders[control.index];

            if (slider == nullptr)
                continue;

            // Each control is registered on both overlays against its slider; only the names
            // overlay is given the number box with it.
            juce::Array<ZelkAudio::ThreadSafeComponent*> group;

            if (auto* label = labels[control.index])
                group.add (label);

            names.addComponent (slider, control.name, true, group);
            units.addComponent (slider, control.unit, false, {});
        }

        setNameColours (names);
        setNameColours (units);

        saturateIcon = EmbeddedArt::drawable (BinaryData::Saturate_Icon_svg, BinaryData::Saturate_Icon_svgSize);
        noiseIcon = EmbeddedArt::drawable (BinaryData::Noise_Icon_svg, BinaryData::Noise_Icon_svgSize);
    }

    ToneControlSection::~ToneControlSection()
    {
        // The switch outlives the section while the editor is torn down; its click must not reach a dead section.
        if (powerSwitchWatch != nullptr)
            powerSwitchWatch->onClick = nullptr;

        // Normally the panel has taken the looks back already; a section on its own does it here.
        for (auto& control : styledControls)
            if (control != nullptr)
                control->setLookAndFeel (nullptr);
    }

    ZelkAudio::ThreadSafeButton* ToneControlSection::powerSwitch() const
    {
        // Returns null when the list has fewer than two buttons, and every caller checks for that.
        return buttons[toneControlButtonIndex];
    }

    bool ToneControlSection::isCoverSliding() const
    {
        // The const_cast is there only because ComponentAnimator::isAnimating takes a non-const
        // pointer; nothing is changed.
        return animator.isAnimating (const_cast<Cover*> (&cover));
    }

    // Leaves a null label alone. Otherwise it shows the label in the section with the given state
    // images, the value font, the text colours and the size settings.
    void ToneControlSection::addNumberBox (ZelkAudio::SliderLabel* label, const std::pair<int, juce::Image>* stateImages)
    {
        if (label == nullptr)
            return;

        addAndMakeVisible (label);
        label->setStateImages (stateImages);
        label->setValueFont (ZelkAudio::getValueFont());
        label->setEditorOffset (0.03f, -0.15f);
        label->setTextColours (juce::Colour (0xffe6e6e6), juce::Colour (0xffededed), juce::Colours::grey);
        label->setFontHeightFactor (0.6f);
    }

    void ToneControlSection::powerSwitchClicked()
    {
        const auto* power = powerSwitch();
        // Without a switch the section counts as off, and the cover goes over the strip.
        const bool on = power != nullptr && power->getToggleState();
        toneControlOn.store (on);
        // Index 1 (on) is one section height below, out of sight; index 0 (off) is over the strip.
        // For a 400 by 150 section these are (0, 150, 400, 150) and (0, 0, 400, 150). The slide
        // ends at full opacity after 300 ms, uses no proxy component and has start and end speeds
        // of 0.05.
        animator.animateComponent (&cover, coverBounds[on ? 1 : 0], 1.0f, coverSlideMs, false, 0.05, 0.05);
    }

    void ToneControlSection::resized()
    {
        const int w = getWidth();
        const int h = getHeight();

        coverBounds[0] = { 0, 0, w, h };
        coverBounds[1] = { 0, h, w, h };

        // A slide in progress would finish at the old size.
        if (animator.isAnimating (&cover))
            animator.cancelAllAnimations (true);

        // Setting the bounds directly makes the cover rest where the switch state says, even right
        // after a cancelled slide or before any click.
        cover.setBounds (coverBounds[toneControlOn.load() ? 1 : 0]);

        if (auto* power = powerSwitch())
        {
            const float height = (float) h;
            const int side = (int) (0.28f * height);
            const int x = w / 2 - side / 2;
            // The switch is a square 0.28 of the height wide, centred across and centred down on
            // 0.16 of the height. For a 400 by 150 section: side 42, x 179, and y is 24 minus 21,
            // so 3.
            const int y = (int) (0.02f * height + 0.28f * height * 0.5f) - side / 2;
            power->setBounds (x, y, side, side);
        }

        names.setBounds (0, 0, w, h);
        units.setBounds (0, 0, w, h);
    }

    void ToneControlSection::paint (juce::Graphics& g)
    {
        const auto background = EmbeddedArt::image (BinaryData::ToneControl_BG_png, BinaryData::ToneControl_BG_pngSize);

        if (background.isValid())
        {
            auto stretch = juce::AffineTransform();

            // Each axis is scaled on its own to fill the section, so an 800 by 300 picture in a
            // 400 by 150 section is drawn at 0.5 by 0.5. A zero-sized picture is drawn unscaled.
            if (background.getWidth() > 0 && background.getHeight() > 0)
                stretch = juce::AffineTransform::scale ((float) getWidth() / (float) background.getWidth(),
                                                        (float) getHeight() / (float) background.getHeight());

            g.drawImageTransformed (background, stretch);
        }

        if (saturateIcon != nullptr && saturateIconBounds.getWidth() > 2.0f)
            saturateIcon->drawWithin (g, saturateIconBounds, juce::RectanglePlacement::centred, 1.0f);

        if (noiseIcon != nullptr && noiseIconBounds.getWidth() > 2.0f)
            noiseIcon->drawWithin (g, noiseIconBounds, juce::RectanglePlacement::centred, 1.0f);
    }
} // namespace HushSwayMachineUI
