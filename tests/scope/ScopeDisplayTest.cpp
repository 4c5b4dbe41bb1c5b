// The display: its defaults, geometry, modes and toggles, and how it composes the picture.

#include "ScopeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scope_test;

// The rig's defaults before anything is chosen: time-window index 1 shows as "1/2 note", both mode
// stores start at 0, two channels exist, and the render image matches the 456 by 272 panel.
TEST (ScopeDisplay, StartsInFreeOverAHalfNoteWithTwoChannelsAndNoControlsShown)
{
    ScopeRig rig;

    EXPECT_EQ (rig.display->timeWindowIndex.load(), 1);
    EXPECT_EQ (rig.display->timeWindowBox.getText(), "1/2 note");
    EXPECT_EQ (rig.store().displayMode.load(), 0);
    EXPECT_EQ (rig.store().sweepMode.load(), 0);
    EXPECT_EQ (rig.store().channelCount, 2);
    EXPECT_EQ (rig.store().channels[0]->colour.load(), firstTraceColour) << "recounting keeps the channels";
    // Zero children: the mode and time-window boxes and the waveform button are reachable as
    // members but are not added to the display.
    EXPECT_EQ (rig.display->getNumChildComponents(), 0);
    EXPECT_TRUE (rig.display->isOpaque());
    EXPECT_EQ (rig.store().renderImage.getBounds(), juce::Rectangle<int> (0, 0, 456, 272));
}

TEST (ScopeDisplay, InsetsAreFractionsOfTheWidthAndTheBackgroundFixesTheAspectRatio)
{
    ScopeRig rig;
    auto& display = *rig.display;

    display.insets = juce::BorderSize<float> (0.07f, 0.02f, 0.07f, 0.02f);
    // Every inset is multiplied by the width, top and bottom included: at 456 wide, left 0.02
    // gives 9.12 and top 0.07 gives 31.92, so the area is 456 - 2 × 9.12 = 437.76 wide and 272 - 2
    // × 31.92 = 208.16 high.
    const auto area = display.getTraceArea();
    EXPECT_NEAR (area.getX(), 9.12f, 1e-4f);
    EXPECT_NEAR (area.getY(), 31.92f, 1e-4f);
    EXPECT_NEAR (area.getWidth(), 437.76f, 1e-4f);
    EXPECT_NEAR (area.getHeight(), 208.16f, 1e-4f);

    display.backgroundImage = juce::Image (juce::Image::ARGB, 456, 272, true);
    display.updateAspectRatio();
    // A 912 by 700 request keeps the background's 456:272 ratio, so the height becomes 912 × 272 /
    // 456 = 544.
    display.setBounds (0, 0, 912, 700);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 912, 544));
    // The same fractions at width 912 give 18.24, 63.84, 875.52 and 416.32, rounded to 18, 64, 876
    // and 416 for the integer trace bounds.
    EXPECT_EQ (display.getTraceBounds(), juce::Rectangle<int> (18, 64, 876, 416));
    EXPECT_EQ (rig.store().renderImage.getBounds(), juce::Rectangle<int> (0, 0, 876, 416))
        << "the traces are drawn at the size they are shown";

    // A picture only 2 pixels wide counts as a placeholder: after updateAspectRatio the requested
    // 300 by 300 is kept as it is.
    display.backgroundImage = juce::Image (juce::Image::ARGB, 2, 272, true);
    display.updateAspectRatio();
    display.setBounds (0, 0, 300, 300);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 300, 300)) << "a placeholder picture fixes nothing";
}

TEST (ScopeDisplay, FreeScrollsThePictureSoTheNewestColumnEndsAtTheRight)
{
    ScopeRig rig (48000.0, 512, 400, 200);
    auto& store = rig.store();

    // Newest picture (left of the cursor) green, oldest (ahead of it) red, cursor at three quarters.
    store.renderImage.clear ({ 0, 0, 300, 200 }, juce::Colours::lime);
    store.renderImage.clear ({ 300, 0, 100, 200 }, juce::Colours::red);
    store.sweepRemainder = 0.25f;

    // Free (mode 0) moves the 100 red columns ahead of the cursor to the left edge with the 300
    // green ones after them, so x 50 is red and x 350 green; Static (mode 2) shows the image
    // unmoved, green at 50 and red at 350; x 150 is green in both.
    const struct { int mode; juce::Colour left, right; } cases[] = { { 0, juce::Colours::red, juce::Colours::lime },
                                                                      { 2, juce::Colours::lime, juce::Colours::red } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        store.displayMode = c.mode;
        // The snapshot paints through the display's own paint, so the composition for the current
        // mode is what gets sampled.
        const auto picture = rig.display->createComponentSnapshot (rig.display->getLocalBounds());

        EXPECT_TRUE (isNear (picture.getPixelAt (50, 100), c.left, 8));
        EXPECT_TRUE (isNear (picture.getPixelAt (150, 100), juce::Colours::lime, 8));
        EXPECT_TRUE (isNear (picture.getPixelAt (350, 100), c.right, 8));
    }
}

TEST (ScopeDisplay, ModeChoicesSetTheSweepAndRepeatingOneChangesNothing)
{
    ScopeRig rig;
    auto& store = rig.store();
    // sendNotificationSync runs the box's change handler before setSelectedItemIndex returns, so
    // the stores can be read straight after.
    auto choose = [&] (int index) { rig.display->modeBox.setSelectedItemIndex (index, juce::sendNotificationSync); };

    choose (1);
    EXPECT_EQ (store.displayMode.load(), 1);
    EXPECT_EQ (store.sweepMode.load(), 1);

    // Index 2 puts the sweep mode back to 0, so the sweep follows each choice rather than staying
    // where index 1 left it.
    choose (2);
    EXPECT_EQ (store.displayMode.load(), 2);
    EXPECT_EQ (store.sweepMode.load(), 0);

    // A 5 by 5 white mark: if choosing the same index again restarted the picture, its 25 pixels
    // would be cleared.
    store.renderImage.clear ({ 10, 10, 5, 5 }, juce::Colours::white);
    choose (2);
    EXPECT_EQ (countInkedPixels (store.renderImage, { 10, 10, 5, 5 }), 25) << "the picture was not restarted";
}

TEST (ScopeDisplay, WaveformToggleSwitchesEveryChannelToBarsAndBack)
{
    ScopeRig rig;
    auto& store = rig.store();
    // Rows 134 to 137 straddle the vertical middle (136) of the 272-high image, where the
    // waveform's base line is drawn.
    const auto baseLineRow = juce::Rectangle<int> (0, 134, 456, 4);
    ASSERT_GT (countInkedPixels (store.renderImage, baseLineRow), 0);

    auto click = [&]
    {
        // triggerClick delivers the click asynchronously, so the dispatch loop has to run before
        // its effect on the channels can be seen.
        rig.display->absWaveformButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    click();
    for (auto* channel : store.channels)
        EXPECT_TRUE (channel->absWaveform.load());
    EXPECT_EQ (countInkedPixels (store.renderImage, store.renderImage.getBounds()), 0) << "restarted, and bars have no base line";

    click();
    for (auto* channel : store.channels)
        EXPECT_FALSE (channel->absWaveform.load());
    EXPECT_GT (countInkedPixels (store.renderImage, baseLineRow), 0);
}

TEST (ScopeDisplay, InsetsChangedWithoutALayoutStillShowTheTracesInTheirArea)
{
    ScopeRig rig;
    auto& store = rig.store();
    store.renderImage.clear (store.renderImage.getBounds(), juce::Colours::lime);

    // The insets change without resized(), so the render image keeps its old size and paint has to
    // place it by the new trace area itself.
    rig.display->insets = juce::BorderSize<float> (0.1f, 0.1f, 0.1f, 0.1f);
    const auto picture = rig.display->createComponentSnapshot (rig.display->getLocalBounds());

    // x 228, y 136 is the display's centre, inside any inset; x 20 lies left of the new 0.1 × 456
    // = 45.6-pixel left inset.
    EXPECT_TRUE (isNear (picture.getPixelAt (228, 136), juce::Colours::lime, 8));
    EXPECT_TRUE (isNear (picture.getPixelAt (20, 136), juce::Colours::black, 8)) << "outside the new trace area";

    // After a layout the render image takes the trace bounds' size, placed at the origin.
    rig.display->resized();
    EXPECT_EQ (store.renderImage.getBounds(), rig.display->getTraceBounds().withZeroOrigin());
}

TEST (ScopeDisplay, ARefreshRepaintsOnlyThePixelsThatChanged)
{
    // A rising ramp, so each pass draws a sloped stretch of trace and "Free" moves every column of it.
    const struct { int mode; const char* name; } modes[] = { { 0, "Free" }, { 2, "Static" } };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        ScopeRig rig;
        auto& display = *rig.display;
        display.insets = juce::BorderSize<float> (0.07f, 0.02f, 0.07f, 0.02f);
        display.resized();
        rig.store().displayMode = m.mode;

        auto transport = FixedPlayHead::withTempo (120.0, false);
        std::vector<float> ramp (4000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = -0.8f + 1.6f * (float) i / (float) ramp.size();
        const float* channels[] = { ramp.data(), ramp.data() };
        for (int done = 0; done < (int) ramp.size(); done += 500)
            rig.store().pushSamples (channels, 2, 500, &transport);

        rig.passAt (1000.0);
        rig.passAt (1016.7);
        const auto before = display.createComponentSnapshot (display.getLocalBounds());
        // The snapshot has just painted the current picture, so updateFrame is expected to report
        // an empty region.
        EXPECT_TRUE (display.updateFrame().isEmpty()) << "nothing changed since the picture was shown";

        // One more pass changes some pixels; updateFrame must return exactly the bounding box of
        // those that differ between the two snapshots.
        rig.passAt (1033.4);
        const auto changed = display.updateFrame();
        const auto after = display.createComponentSnapshot (display.getLocalBounds());

        juce::Rectangle<int> differing;
        // Growing the union over each differing pixel yields the smallest box that covers every
        // change.
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    differing = differing.getUnion ({ x, y, 1, 1 });

        ASSERT_FALSE (differing.isEmpty());
        EXPECT_EQ (changed, differing);
        EXPECT_LT (changed.getHeight(), display.getTraceBounds().getHeight() / 2) << "only the rows the traces cross";

        // In Static the picture does not scroll, so the change stays within the few columns the
        // cursor moved across; in Free every column shifts and only the height is bounded.
        if (m.mode == 2)
            EXPECT_LT (changed.getWidth(), 20) << "only the columns the cursor crossed";
    }
}
