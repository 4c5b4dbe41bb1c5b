// The main panel's painting and its layout on the design canvas.

#include "HushSwayMachineUI.h"

#include "controls/EmbeddedFonts.h"
#include "panel/DesignCanvas.h"
#include "panel/PanelLayout.h"
#include "panel/PanelSliders.h"

namespace HushSwayMachineUI
{
    namespace
    {
        using Index = PanelControls;
        using PanelLayout::DesignRect;

        // Maker and product logo: proportions of the panel, with the height from the logo animation's aspect.
        constexpr float fallbackLogoAspect = 0.666f;

        // Height over width of the logo's first frame; for example, a 300 by 200 frame gives
        // 0.667.
        float logoAspect (const ZelkLogo& logo)
        {
            const auto& frames = logo.getFrames();

            // Falls back when there is no usable frame; the width check also prevents a division
            // by zero.
            if (frames.isEmpty() || ! frames.getReference (0).isValid() || frames.getReference (0).getWidth() <= 0)
                return fallbackLogoAspect;

            const auto& first = frames.getReference (0);
            return (float) first.getHeight() / (float) first.getWidth();
        }

        // x, y and w are fractions of the panel's width and height. The height is aspect times the
        // pixel width, so the logo keeps its shape whatever the panel's proportions. For example,
        // on a 1628 by 662 panel, (-0.01, -0.035, 0.11, 0.666) gives (-16, -23, 179, 119), with
        // each value truncated toward zero.
        juce::Rectangle<int> proportionalBounds (float x, float y, float w, float aspect, int panelWidth, int panelHeight)
        {
            const float width = w * (float) panelWidth;
            return { (int) (x * (float) panelWidth), (int) (y * (float) panelHeight), (int) width, (int) (aspect * width) };
        }
    }

    // Fills with a dark grey first, so any strip the background art does not cover is not left
    // unpainted.
    void UI::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff1a1a1a));

        // Centred placement scales the art to fit while keeping its proportions, without
        // stretching it.
        if (backgroundImage.isValid())
            g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
    }

    // The tone section is placed first, because later steps subtract its position to work in its
    // coordinates. The scope comes last, per the note below.
    void UI::resized()
    {
        const DesignCanvas canvas { getWidth(), getHeight() };

        const int sectionWidth = canvas.x (PanelLayout::toneSection.w);
        const int sectionHeight = canvas.y (PanelLayout::toneSection.h);
        // Width and height scale with the canvas; the section is aligned to the bottom.
        toneControlSection.setBounds (canvas.x (PanelLayout::toneSection.x), getY() + getHeight() - sectionHeight,
                                      sectionWidth, sectionHeight);

        // Both tone bars' thumb margins follow the current canvas scale.
        toneControlSection.darkLAF.thumbEndMargin = canvas.thumbEndMargin();
        toneControlSection.brightLAF.thumbEndMargin = canvas.thumbEndMargin();

        // Before the scope's new size: its resize draws the baseline at once.
        if (auto* info = scopeDisplay.channelInfo)
        {
            const juce::ScopedLock lock (info->bufferLock);

            // Traces are 0.5% of the panel height thick; for example, 3.31 pixels at 662.
            for (auto* channel : info->channels)
                channel->lineThickness.store (0.005f * (float) getHeight());
        }

        layOutChildren();
        layOutLogos();
        // Names are placed after the children, because placeMs reads whether a time knob is
        // visible.
        placeNames();

        const juce::Point<int> section = toneControlSection.getPosition();
        // Uses exact float rectangles, translated so the icons sit in the tone section's own
        // coordinates.
        const auto inSection = [&] (DesignRect r)
        {
            return canvas.rectExact ((float) r.x, (float) r.y, (float) r.w, (float) r.h)
                .translated ((float) -section.x, (float) -section.y);
        };
        toneControlSection.saturateIconBounds = inSection (PanelLayout::saturateIcon);
        toneControlSection.noiseIconBounds = inSection (PanelLayout::noiseIcon);

        // Last: the scope takes a picture of what lies behind it when it is resized, which must be the panel as
        // laid out now, not the controls where the previous size had them.
        const auto& scope = PanelLayout::scopeDisplay;
        const auto scopeBounds = canvas.rect (scope.x, scope.y, scope.w, scope.h);

        if (controlsError != nullptr)
            controlsError->setBounds (scopeBounds);

        // Only the size is compared; a move with the same size still counts as unchanged.
        const auto scopeResized = scopeDisplay.getBounds().getWidth() != scopeBounds.getWidth()
                                  || scopeDisplay.getBounds().getHeight() != scopeBounds.getHeight();
        scopeDisplay.setBounds (scopeBounds);

        // An unchanged size does not make the scope resize itself, so it is asked for a fresh
        // snapshot directly.
        if (! scopeResized)
            scopeDisplay.takeParentSnapshot();
    }

    // Places every control from the design rectangles. Tone controls are the section's children,
    // so their rectangles are shifted into its coordinates.
    void UI::layOutChildren()
    {
        const DesignCanvas canvas { getWidth(), getHeight() };
        const juce::Point<int> section = toneControlSection.getPosition();

        const auto place = [&] (juce::Component& child, DesignRect r)
        {
            child.setBounds (canvas.rect (r.x, r.y, r.w, r.h));
        };

        // Children of the tone section: the position in its coordinates, the size as on the panel.
        const auto placeInSection = [&] (juce::Component& child, DesignRect r)
        {
            // Subtracting a point moves the rectangle without changing its size.
            child.setBounds (canvas.rect (r.x, r.y, r.w, r.h) - section);
        };

        // The thumb margins are updated before the bars are placed, so they are in place for the
        // bars' next paint.
        instabilitySliderLAF.thumbEndMargin = canvas.thumbEndMargin();
        intensitySliderLAF.thumbEndMargin = canvas.thumbEndMargin();

        // Each table slider and its read-out are placed straight on the panel.
        for (const auto& placed : panelSliders)
        {
            place (*sliders[placed.index], placed.slider);
            place (*labels[placed.index], placed.label);
        }

        place (warbleNames, PanelLayout::warblePlate);
        place (flutterNames, PanelLayout::flutterPlate);
        place (flutterTypeList, PanelLayout::flutterTypes);
        place (instabilityTypeGroup, PanelLayout::instabilityTypes);
        placeInSection (*sliders[Index::darkSlider], PanelLayout::darkBar);
        placeInSection (*sliders[Index::brightSlider], PanelLayout::brightBar);
        placeInSection (*sliders[Index::saturateSlider], PanelLayout::saturateKnob);
        placeInSection (*sliders[Index::noiseSlider], PanelLayout::noiseKnob);
        placeInSection (*sliders[Index::widthSlider], PanelLayout::widthKnob);
        placeInSection (*sliders[Index::volumeSlider], PanelLayout::volumeKnob);
        place (*buttons[Index::warbleTimeModeButton], PanelLayout::warbleModeButton);
        place (*buttons[Index::flutterTimeModeButton], PanelLayout::flutterModeButton);
        placeInSection (*labels[Index::darkSlider], PanelLayout::darkBox);
        placeInSection (*labels[Index::brightSlider], PanelLayout::brightBox);
        placeInSection (*labels[Index::saturateSlider], PanelLayout::saturateBox);
        placeInSection (*labels[Index::noiseSlider], PanelLayout::noiseBox);
        placeInSection (*labels[Index::widthSlider], PanelLayout::widthBox);
        placeInSection (*labels[Index::volumeSlider], PanelLayout::volumeBox);
    }

    // Both logos take the maker logo's aspect.
    void UI::layOutLogos()
    {
        const float aspect = logoAspect (makerLogo);
        makerLogo.setBounds (proportionalBounds (-0.01f, -0.035f, 0.11f, aspect, getWidth(), getHeight()));
        productLogo.setBounds (proportionalBounds (0.935f, 0.015f, 0.053f, aspect, getWidth(), getHeight()));
    }

    // Positions every name and unit sign at the centre of its design rectangle, using fonts scaled
    // to the canvas.
    void UI::placeNames()
    {
        const int width = getWidth(), height = getHeight();
        const DesignCanvas canvas { width, height };

        auto font14 = ZelkAudio::getNameFont(), font16 = ZelkAudio::getNameFont(), font18 = ZelkAudio::getNameFont();
        font14.setHeight (canvas.fontHeight (14));
        font16.setHeight (canvas.fontHeight (16));
        font18.setHeight (canvas.fontHeight (18));

        // The overlays cover the whole panel, so their name positions are in panel coordinates.
        for (auto* overlay : { &hoverNames, &timeSyncNames, &msNames, &percentNames })
            overlay->setBounds (0, 0, width, height);

        const auto slider = [this] (int index) { return sliders[index]; };
        const auto centre = [&] (DesignRect r) { return canvas.centre (r.x, r.y, r.w, r.h); };
        const juce::Point<int> section = toneControlSection.getPosition();
        // Used for the tone section's own overlays, which draw in the section's coordinates.
        const auto centreInSection = [&] (DesignRect r) { return centre (r) - section; };

        hoverNames.setNamePlacement (slider (Index::instabilitySlider), centre ({ 47, 110, 220, 18 }), font18);
        hoverNames.setNamePlacement (slider (Index::warbleWidthSlider), centre ({ 53, 245, 239, 18 }), font18);
        timeSyncNames.setNamePlacement (slider (Index::warbleSpeedSyncSlider), centre ({ 51, 600, 189, 12 }), font18);
        timeSyncNames.setNamePlacement (slider (Index::flutterSpeedSyncSlider), centre ({ 1384, 600, 189, 12 }), font18);
        percentNames.setNamePlacement (slider (Index::instabilitySlider), centre ({ 110, 162, 37, 25 }), font18);
        percentNames.setNamePlacement (slider (Index::warbleWidthSlider), centre ({ 110, 298, 37, 25 }), font18);
        percentNames.setNamePlacement (slider (Index::warbleSlider), centre ({ 480, 386, 37, 20 }), font18);
        percentNames.setNamePlacement (slider (Index::flutterSlider), centre ({ 1190, 386, 43, 20 }), font18);
        percentNames.setNamePlacement (slider (Index::intensitySlider), centre ({ 1036, 108, 34, 25 }), font18);

        // A time knob hidden by sync mode takes its "ms" sign with it, far outside the panel.
        const auto placeMs = [&] (int index, DesignRect r)
        {
            if (slider (index)->isVisible())
            {
                msNames.setNamePlacement (slider (index), centre (r), font18);
            }
            else
            {
                // A zero-height font draws nothing, even if the off-panel position were ever
                // reached.
                juce::Font hidden;
                hidden.setHeight (0.0f);
                msNames.setNamePlacement (slider (index), centre ({ -1000, -1000, 3, 3 }), hidden);
            }
        };

        // Rerun on each layout, so the signs follow each toggle change.
        placeMs (Index::warbleSpeedTimeSlider, { 193, 498, 43, 43 });
        placeMs (Index::flutterSpeedTimeSlider, { 1526, 498, 43, 43 });

        // Names and units of the tone section go to its own overlays, not the panel's.
        auto& names = toneControlSection.names;
        names.setNamePlacement (slider (Index::saturateSlider), centreInSection ({ 316, 484, 123, 16 }), font14);
        names.setNamePlacement (slider (Index::noiseSlider), centreInSection ({ 456, 484, 79, 16 }), font14);
        names.setNamePlacement (slider (Index::darkSlider), centreInSection ({ 578, 496, 120, 16 }), font14);
        names.setNamePlacement (slider (Index::brightSlider), centreInSection ({ 593, 574, 120, 16 }), font14);
        names.setNamePlacement (slider (Index::widthSlider), centreInSection ({ 1075, 484, 112, 16 }), font14);
        names.setNamePlacement (slider (Index::volumeSlider), centreInSection ({ 1193, 484, 124, 16 }), font14);

        auto& units = toneControlSection.units;
        units.setNamePlacement (slider (Index::saturateSlider), centreInSection ({ 412, 595, 16, 49 }), font16);
        units.setNamePlacement (slider (Index::noiseSlider), centreInSection ({ 532, 595, 16, 49 }), font16);
        units.setNamePlacement (slider (Index::darkSlider), centreInSection ({ 1044, 513, 16, 49 }), font16);
        units.setNamePlacement (slider (Index::brightSlider), centreInSection ({ 1044, 595, 16, 49 }), font16);
        units.setNamePlacement (slider (Index::widthSlider), centreInSection ({ 1163, 595, 16, 49 }), font16);
        units.setNamePlacement (slider (Index::volumeSlider), centreInSection ({ 1303, 595, 16, 49 }), font16);
    }
}
