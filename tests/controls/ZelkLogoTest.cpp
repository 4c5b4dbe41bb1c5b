/*
 * Tests ZelkLogo's hover animation, its drawing at and away from the rest frame, its hit area, its
 * click handling and the full frame set it always holds. The test frames are solid squares whose
 * red channel is their own index, so a pixel from a snapshot tells which frame was drawn. The
 * tests call timerCallback directly instead of waiting for the timer. A second juce::Random built
 * from the logo's seed replays the segment jumps, so the exact frame after each tick can be
 * checked.
 */
#include "MouseEvents.h"

#include "controls/ZelkLogo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hush::test;

namespace
{
    // Frame i is a solid square whose red channel is i, so a snapshot tells which frame was drawn.
    juce::Array<juce::Image> numberedFrames()
    {
        juce::Array<juce::Image> frames;
        // One frame for each of the logo's numFrames slots, so none are missing.
        for (int i = 0; i < ZelkLogo::numFrames; ++i)
        {
            juce::Image frame (juce::Image::ARGB, 30, 20, false);
            // Blue 200 at full alpha, so any frame pixel is opaque unless the logo draws that
            // frame dimmed.
            frame.clear (frame.getBounds(), juce::Colour ((juce::uint8) i, 0, 200, (juce::uint8) 255));
            frames.add (frame);
        }
        return frames;
    }

    bool isSegmentStart (const ZelkLogo& logo, int frame)
    {
        // True when some segment's first frame is frame; only segment starts are looked at, not
        // the frames inside a segment.
        for (const auto& segment : logo.getSegments())
            if (segment.first == frame)
                return true;
        return false;
    }

    int segmentIndexStartingAt (const ZelkLogo& logo, int frame)
    {
        const auto& segments = logo.getSegments();
        for (int i = 0; i < segments.size(); ++i)
            if (segments[i].first == frame)
                return i;
        // -1 when no segment starts at frame.
        return -1;
    }
}

TEST (ZelkLogo, AnimationWalksSegmentsAndJumpsWhereTheSeededRandomSays)
{
    // A fixed seed, so the logo's jumps can be replayed by the replica below.
    constexpr juce::int64 seed = 20240611;
    ZelkLogo logo (numberedFrames(), juce::Random (seed));
    logo.setBounds (0, 0, 300, 168);

    logo.mouseEnter (mouseEvent (logo, { 150.0f, 84.0f }));
    EXPECT_TRUE (logo.isTimerRunning());
    EXPECT_EQ (logo.getCurrentFrame(), logo.restFrame);

    // Seeded the same as the logo's generator, so one nextInt per jump, called in the same order,
    // picks the same segments.
    juce::Random replica (seed);
    std::vector<int> frames { logo.getCurrentFrame() };
    // Starts at segment 0, so on the first tick the rest frame is compared against segment 0's
    // end.
    int currentSegment = 0;
    bool sawLastFrame = false;

    for (int tick = 0; tick < 2000; ++tick)
    {
        logo.timerCallback();
        const int previous = frames.back();
        const int frame = logo.getCurrentFrame();
        frames.push_back (frame);

        const int segmentEnd = logo.getSegments()[currentSegment].second;

        // The frame after previous would lie past the segment's end: for a segment ending at 14, a
        // previous frame of 14 makes 15 > 14, so the tick must jump.
        if (previous + 1 > segmentEnd)
        {
            // The end of a segment (or the rest frame outside segment 0): a jump to the segment the random picks.
            currentSegment = replica.nextInt (logo.getSegments().size());
            ASSERT_EQ (frame, logo.getSegments()[currentSegment].first) << "tick " << tick;
            ASSERT_EQ (segmentIndexStartingAt (logo, frame), currentSegment);
        }
        else
        {
            ASSERT_EQ (frame, previous + 1) << "tick " << tick;
        }

        // Reaching the last frame must always lead to the start of some segment, never to frame 0
        // unless it starts one.
        if (previous == ZelkLogo::numFrames - 1)
        {
            sawLastFrame = true;
            EXPECT_TRUE (isSegmentStart (logo, frame));
        }

        if (frame == 0)
            EXPECT_EQ (currentSegment, 0) << "frame 0 is only the start of segment 0";
    }

    EXPECT_TRUE (sawLastFrame);
    // frames[1] is the first frame after the rest frame, and it must be the start of a segment.
    EXPECT_TRUE (isSegmentStart (logo, frames[1])) << "the first tick leaves the rest frame for a segment start";

    logo.mouseExit (mouseEvent (logo, { 500.0f, 84.0f }));
    EXPECT_FALSE (logo.isTimerRunning());
    EXPECT_EQ (logo.getCurrentFrame(), logo.restFrame);
}

TEST (ZelkLogo, TheRestFrameIsDimmedWhereverItIsShown)
{
    ZelkLogo logo (numberedFrames(), juce::Random (1));
    logo.setBounds (0, 0, 60, 20); // twice as wide as a frame: drawn 30 x 20 in the middle

    // Snapshots the whole logo for each call and reads row 10, the middle of the 20 px tall frame.
    const auto pixel = [&logo] (int x) { return logo.createComponentSnapshot (logo.getLocalBounds()).getPixelAt (x, 10); };

    // At rest the frame is drawn at 45% alpha: 0.45 × 255 = 114.75, allowed 1.5 either way.
    EXPECT_NEAR (pixel (30).getAlpha(), 0.45 * 255, 1.5) << "at rest";
    EXPECT_NEAR (pixel (30).getRed(), logo.restFrame, 1) << "the rest frame, seen through its reduced alpha";
    EXPECT_EQ (pixel (5).getAlpha(), 0) << "outside the centred frame";

    // Play until the animation passes frame 27 on its way through segment 1, and once more off it.
    logo.mouseEnter (mouseEvent (logo, { 30.0f, 10.0f }));
    bool checkedRestFrame = false, checkedOtherFrame = false;

    // Stops once both kinds of frame have been checked; 5000 ticks bound the search.
    for (int tick = 0; tick < 5000 && ! (checkedRestFrame && checkedOtherFrame); ++tick)
    {
        logo.timerCallback();

        if (logo.getCurrentFrame() == logo.restFrame && ! checkedRestFrame)
        {
            EXPECT_NEAR (pixel (30).getAlpha(), 0.45 * 255, 1.5) << "frame 27 while animating";
            checkedRestFrame = true;
        }
        else if (logo.getCurrentFrame() != logo.restFrame && ! checkedOtherFrame)
        {
            // Frames other than the rest frame are drawn fully opaque, with their own index as
            // red.
            EXPECT_EQ (pixel (30).getAlpha(), 255);
            EXPECT_EQ (pixel (30).getRed(), logo.getCurrentFrame());
            checkedOtherFrame = true;
        }
    }

    EXPECT_TRUE (checkedRestFrame && checkedOtherFrame);
}

TEST (ZelkLogo, OnlyTheCentralAreaTakesTheMouse)
{
    ZelkLogo logo (numberedFrames(), juce::Random (1));
    logo.setBounds (0, 0, 300, 168); // central area: x 78..221, y 53..114

    struct Case
    {
        int x, y;
        bool hit;
    };

    // One point just inside and one just outside each edge of the central area.
    for (const auto& c : { Case { 78, 53, true }, Case { 221, 114, true }, Case { 77, 80, false },
                           Case { 222, 80, false }, Case { 150, 52, false }, Case { 150, 115, false } })
        EXPECT_EQ (logo.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST (ZelkLogo, AClickCountsOnlyWhenItEndsInside)
{
    ZelkLogo logo (numberedFrames(), juce::Random (1));
    logo.setBounds (0, 0, 300, 168);
    int clicks = 0;

    // A release with no onClick set must do nothing.
    logo.mouseUp (mouseEvent (logo, { 150.0f, 84.0f }, leftButton));
    EXPECT_EQ (clicks, 0) << "no handler yet";

    logo.onClick = [&clicks] { ++clicks; };
    logo.mouseUp (mouseEvent (logo, { 150.0f, 84.0f }, leftButton));
    // Released at x 310, past the 300 px width, and then at y -1, above the top: neither counts.
    logo.mouseUp (mouseEvent (logo, { 310.0f, 84.0f }, leftButton));
    logo.mouseUp (mouseEvent (logo, { 150.0f, -1.0f }, leftButton));
    EXPECT_EQ (clicks, 1);
}

TEST (ZelkLogo, AlwaysHoldsAFullSetOfFrames)
{
    // The default constructor uses the embedded frames, and each must come out at 300 × 168.
    ZelkLogo fromStore;
    ASSERT_EQ (fromStore.getFrames().size(), ZelkLogo::numFrames);
    for (const auto& frame : fromStore.getFrames())
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (300, 168)) << "every embedded frame decodes";

    // A single 4 × 4 image is still turned into a full set of numFrames frames.
    ZelkLogo fromFew (juce::Array<juce::Image> { juce::Image (juce::Image::ARGB, 4, 4, true) }, juce::Random (1));
    fromFew.setBounds (0, 0, 40, 40);
    EXPECT_EQ (fromFew.getFrames().size(), ZelkLogo::numFrames);

    // Empty frames draw nothing, at rest or animating.
    fromFew.mouseEnter (mouseEvent (fromFew, { 20.0f, 20.0f }));
    for (int tick = 0; tick < 200; ++tick)
        fromFew.timerCallback();
    // The centre pixel stays fully transparent after 200 animation ticks.
    EXPECT_EQ (fromFew.createComponentSnapshot (fromFew.getLocalBounds()).getPixelAt (20, 20).getAlpha(), 0);
}
