// The sizes a window had lately: a size it left a moment ago is told apart from its present one and from new ones.

#include "editor/RecentWindowSizes.h"

#include <gtest/gtest.h>

TEST (RecentWindowSizes, OnlyASizeTheWindowLeftAMomentAgoIsAnEarlierOne)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    window.setSize (800, 500);
    ZelkAudio::RecentWindowSizes sizes;

    struct Step
    {
        const char* what;
        juce::Point<int> size;
        bool earlier;
    };

    sizes.watch (window);
    EXPECT_FALSE (sizes.hasEarlierSize()) << "the size it has when first watched";

    const Step steps[] = {
        { "a new size", { 788, 378 }, false },
        { "the size before it, again", { 800, 500 }, true },
        { "another new size", { 1000, 600 }, false },
        { "a size from two steps back", { 788, 378 }, true },
    };

    for (const auto& step : steps)
    {
        window.setSize (step.size.x, step.size.y);
        EXPECT_EQ (sizes.hasEarlierSize(), step.earlier) << step.what;
    }
}
