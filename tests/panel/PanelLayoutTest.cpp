// Every child's place on the design canvas at full and half size, the names' placements and the "ms" sign that
// leaves with its knob. Expected pixels: the single-precision canvas arithmetic, with its one-pixel-short results.

#include "PanelFixture.h"

#include <functional>

using namespace hush::test;

namespace
{
    // Each row names a child, gives a way to reach it from a fixture, and states its expected
    // bounds at both sizes.
    struct Expected
    {
        const char* child;
        std::function<juce::Component& (PanelFixture&)> find;
        juce::Rectangle<int> atFull, atHalf;   // 1628 x 662 and 814 x 331
    };

    using I = HushSwayMachineUI::PanelControls;
    using R = juce::Rectangle<int>;

    // These helpers return finders rather than components, so the static table can name controls
    // before any fixture exists, and each test resolves them against its own fixture.
    auto sliderAt (int index) { return [index] (PanelFixture& f) -> juce::Component& { return f.slider (index); }; }
    auto labelAt (int index) { return [index] (PanelFixture& f) -> juce::Component& { return f.label (index); }; }
    auto toggleAt (int index) { return [index] (PanelFixture& f) -> juce::Component& { return f.toggle (index); }; }

    // Builds a finder from a pointer to a UI member, so panel-owned children such as the scope
    // display go into the same table as the GenEditor controls.
    template <typename Member>
    auto member (Member HushSwayMachineUI::UI::* m)
    {
        return [m] (PanelFixture& f) -> juce::Component& { return (*f.panel).*m; };
    }

    // Half-size values are truncated halves of the full-size ones. For example, the Warble knob's
    // x of 345 halves to 172.5 and is stored as 172, while the tone section's 291 becomes 145 and
    // its width 1045 becomes 522. The time and sync knobs of each side share one rectangle because
    // only one of them is visible at a time. The maker logo's negative origin places it partly
    // outside the panel.
    const Expected expectedBounds[] = {
        // Panel coordinates.
        { "tone section", member (&HushSwayMachineUI::UI::toneControlSection), R (291, 428, 1045, 234), R (145, 214, 522, 117) },
        { "scope display", member (&HushSwayMachineUI::UI::scopeDisplay), R (586, 148, 456, 272), R (293, 74, 228, 136) },
        { "Warble knob", sliderAt (I::warbleSlider), R (345, 195, 228, 228), R (172, 97, 114, 114) },
        { "Flutter knob", sliderAt (I::flutterSlider), R (1056, 195, 228, 228), R (528, 97, 114, 114) },
        { "warble name plate", member (&HushSwayMachineUI::UI::warbleNames), R (253, 405, 136, 44), R (126, 202, 68, 22) },
        { "flutter name plate", member (&HushSwayMachineUI::UI::flutterNames), R (1160, 129, 138, 42), R (580, 64, 69, 21) },
        { "flutter-type list", member (&HushSwayMachineUI::UI::flutterTypeList), R (1318, 90, 285, 234), R (659, 45, 142, 117) },
        { "instability group", member (&HushSwayMachineUI::UI::instabilityTypeGroup), R (337, 103, 180, 79), R (168, 51, 90, 39) },
        { "warble time knob", sliderAt (I::warbleSpeedTimeSlider), R (80, 353, 134, 134), R (40, 176, 67, 67) },
        { "warble sync knob", sliderAt (I::warbleSpeedSyncSlider), R (80, 353, 134, 134), R (40, 176, 67, 67) },
        { "flutter time knob", sliderAt (I::flutterSpeedTimeSlider), R (1413, 353, 134, 134), R (706, 176, 67, 67) },
        { "flutter sync knob", sliderAt (I::flutterSpeedSyncSlider), R (1413, 353, 134, 134), R (706, 176, 67, 67) },
        { "instability slider", sliderAt (I::instabilitySlider), R (43, 131, 280, 20), R (21, 65, 140, 10) },
        { "warble width slider", sliderAt (I::warbleWidthSlider), R (43, 266, 280, 20), R (21, 133, 140, 10) },
        { "intensity slider", sliderAt (I::intensitySlider), R (585, 108, 391, 21), R (292, 54, 195, 10) },
        { "warble time mode", toggleAt (I::warbleTimeModeButton), R (66, 541, 155, 37), R (33, 270, 77, 18) },
        { "flutter time mode", toggleAt (I::flutterTimeModeButton), R (1398, 541, 155, 37), R (699, 270, 77, 18) },
        { "Warble box", labelAt (I::warbleSlider), R (427, 376, 57, 34), R (213, 188, 28, 17) },
        { "Flutter box", labelAt (I::flutterSlider), R (1139, 376, 57, 34), R (569, 188, 28, 17) },
        { "warble time box", labelAt (I::warbleSpeedTimeSlider), R (99, 501, 95, 35), R (49, 250, 47, 17) },
        { "warble sync box", labelAt (I::warbleSpeedSyncSlider), R (99, 501, 95, 35), R (49, 250, 47, 17) },
        { "flutter time box", labelAt (I::flutterSpeedTimeSlider), R (1432, 501, 95, 35), R (716, 250, 47, 17) },
        { "flutter sync box", labelAt (I::flutterSpeedSyncSlider), R (1432, 501, 95, 35), R (716, 250, 47, 17) },
        { "instability box", labelAt (I::instabilitySlider), R (57, 155, 57, 34), R (28, 77, 28, 17) },
        { "warble width box", labelAt (I::warbleWidthSlider), R (57, 289, 57, 34), R (28, 144, 28, 17) },
        { "intensity box", labelAt (I::intensitySlider), R (984, 99, 57, 34), R (492, 49, 28, 17) },
        // Tone-section coordinates.
        { "Dark bar", sliderAt (I::darkSlider), R (292, 84, 360, 46), R (146, 42, 180, 23) },
        { "Bright bar", sliderAt (I::brightSlider), R (292, 167, 360, 46), R (146, 83, 180, 23) },
        { "Saturate knob", sliderAt (I::saturateSlider), R (47, 74, 82, 82), R (24, 37, 41, 41) },
        { "Noise knob", sliderAt (I::noiseSlider), R (165, 74, 82, 82), R (83, 37, 41, 41) },
        { "Width knob", sliderAt (I::widthSlider), R (800, 74, 82, 82), R (400, 37, 41, 41) },
        { "Volume knob", sliderAt (I::volumeSlider), R (918, 74, 82, 82), R (459, 37, 41, 41) },
        { "Dark box", labelAt (I::darkSlider), R (662, 90, 89, 35), R (331, 45, 44, 17) },
        { "Bright box", labelAt (I::brightSlider), R (662, 170, 89, 35), R (331, 85, 44, 17) },
        { "Saturate box", labelAt (I::saturateSlider), R (59, 169, 57, 34), R (30, 84, 28, 17) },
        { "Noise box", labelAt (I::noiseSlider), R (177, 169, 57, 34), R (89, 84, 28, 17) },
        { "Width box", labelAt (I::widthSlider), R (812, 169, 57, 34), R (406, 84, 28, 17) },
        { "Volume box", labelAt (I::volumeSlider), R (910, 169, 98, 34), R (455, 84, 49, 17) },
        // Logos, with the animation frames' aspect of 0.56.
        { "maker logo", member (&HushSwayMachineUI::UI::makerLogo), R (-16, -23, 179, 100), R (-8, -11, 89, 50) },
        { "product logo", member (&HushSwayMachineUI::UI::productLogo), R (1522, 9, 86, 48), R (761, 4, 43, 24) },
    };
}

// Full size is laid out first and half size second on the same panel, so the second pass also
// shows that shrinking the panel moves every child.
TEST_F (PanelFixture, EveryChildHasItsPlaceAtFullAndHalfSize)
{
    for (const bool half : { false, true })
    {
        // These sizes are the canvas sizes named in Expected's field comment.
        panel->setSize (half ? 814 : 1628, half ? 331 : 662);

        for (const auto& expected : expectedBounds)
            EXPECT_EQ (expected.find (*this).getBounds(), half ? expected.atHalf : expected.atFull)
                << expected.child << (half ? " at 814 x 331" : " at 1628 x 662");

        // The four name overlays each cover the whole panel rather than sitting next to their
        // controls.
        for (auto* overlay : { &panel->hoverNames, &panel->timeSyncNames, &panel->msNames, &panel->percentNames })
            EXPECT_EQ (overlay->getBounds(), panel->getLocalBounds());

        const auto& tone = panel->toneControlSection;
        // The icon is checked in tone-section coordinates, written here as panel coordinates minus
        // the section's origin, 291,428 at full size and 145,214 at half. Because it is a float
        // rectangle, 563 halves to 281.5 without truncation.
        EXPECT_EQ (tone.saturateIconBounds, half ? juce::Rectangle<float> (204.0f - 145.0f, 281.5f - 214.0f, 10.0f, 15.0f)
                                                 : juce::Rectangle<float> (408.0f - 291.0f, 563.0f - 428.0f, 20.0f, 30.0f));
        // Both margins scale with the panel width: 1628 gives 0.01628 and 814 gives 0.00814.
        EXPECT_FLOAT_EQ (tone.darkLAF.thumbEndMargin, half ? 0.00814f : 0.01628f);
        EXPECT_FLOAT_EQ (panel->intensitySliderLAF.thumbEndMargin, half ? 0.00814f : 0.01628f);

        // Each scope channel's line thickness follows the panel height: 662 gives 3.31 and 331
        // gives 1.655.
        for (auto* channel : processor.oscilloscopeProcessor.channelInfo.channels)
            EXPECT_FLOAT_EQ (channel->lineThickness.load(), half ? 1.655f : 3.31f);
    }
}

// The ms sign is painted by the msNames overlay rather than by the knob, so it has to be hidden
// separately when its time knob is hidden.
TEST_F (PanelFixture, TheMsSignLeavesWithItsKnobAndComesBack)
{
    panel->setSize (1628, 662);
    // The flutter time mode must start off, so that the flutter time knob and its sign are
    // showing.
    ASSERT_FALSE (toggle (I::flutterTimeModeButton).getToggleState());

    // Counts the pixels that are more than half opaque in a 40 by 24 snapshot of the msNames
    // overlay around a point, so zero means nothing is drawn there.
    const auto msColourNear = [this] (juce::Point<int> centre)
    {
        const auto image = panel->msNames.createComponentSnapshot ({ centre.x - 20, centre.y - 12, 40, 24 });
        int inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 0x80 ? 1 : 0;
        return inked;
    };

    // Centre of (1526, 498, 43, 43): (1526 + 42 / 2, 498 + 43 / 2).
    const juce::Point<int> flutterSign (1547, 519);
    EXPECT_GT (msColourNear (flutterSign), 0);

    // Switching to sync mode hides the time knob, and the sign next to it must disappear with it.
    automate ("fluttertimemode", 1.0f);
    EXPECT_FALSE (slider (I::flutterSpeedTimeSlider).isVisible());
    EXPECT_EQ (msColourNear (flutterSign), 0);
    // The warble sign sits at the mirrored position, and the other side's mode leaves it
    // untouched.
    EXPECT_GT (msColourNear ({ 214, 519 }), 0) << "the warble sign stays";

    automate ("fluttertimemode", 0.0f);
    // Switching back to time mode must draw the flutter sign again.
    EXPECT_GT (msColourNear (flutterSign), 0);
}
