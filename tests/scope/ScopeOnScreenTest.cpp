// The scope on a real desktop window (under Xvfb): refresh callbacks arrive, and the two warble traces appear inside
// the trace area while audio with a playing transport runs through the product processor.

#include "ScopeTestSupport.h"

#include "engine/HushSwayMachineAudioProcessor.h"
#include "PluginHost.h"
#include "RealTimeFeed.h"

#include <gtest/gtest.h>

#include "support/TolerateXErrors.h"

#include <functional>
#include <memory>

using namespace scope_test;

namespace
{
    juce::Image loadArt (const char* name, juce::Colour fallback)
    {
        const auto file = juce::File (HUSH_SCOPE_ART_DIR).getChildFile (name);
        auto image = juce::ImageFileFormat::loadFrom (file);

        if (image.isValid())
            return image;

        image = juce::Image (juce::Image::ARGB, 456, 272, true);
        image.clear (image.getBounds(), fallback);
        return image;
    }

    /** The display, counting its paints. */
    struct CountingDisplay : Display
    {
        using Display::Display;

        void paint (juce::Graphics& g) override
        {
            ++paints;
            Display::paint (g);
        }

        int paints = 0;
    };

    /** Stands in for the main panel: owns the display, gives it the artwork, colours and insets, lays it out. */
    struct PanelStandIn : juce::Component
    {
        explicit PanelStandIn (Processor& scope) : display (scope)
        {
            addAndMakeVisible (display);
            display.backgroundImage = loadArt ("Display_BG.png", juce::Colour (0xff1a1714));
            display.updateAspectRatio();
            display.foregroundImage = loadArt ("Display_Shine.png", juce::Colours::white.withAlpha (0.05f));
            display.updateAspectRatio();
            display.resized();
            scope.channelInfo.channels[0]->colour = firstTraceColour;
            scope.channelInfo.channels[1]->colour = secondTraceColour;
            display.insets = juce::BorderSize<float> (0.07f, 0.02f, 0.07f, 0.02f);
            display.resized();
            setSize (1000, 600);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

        void resized() override
        {
            display.setBounds (44, 28, 912, 544);   // the panel's 456 x 272 at twice the size
            for (auto* channel : display.channelInfo->channels)
                channel->lineThickness = 0.005f * (float) getHeight();
        }

        CountingDisplay display;
    };

    /** Blocks of 10 ms at 48 kHz of a tone at this level, in real time. */
    std::unique_ptr<hush::host::RealTimeFeed> feedTone (hush::host::PluginHost& host, float level)
    {
        return std::make_unique<hush::host::RealTimeFeed> (host, 48000.0, 480, [level] (juce::AudioBuffer<float>& block)
        {
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, level * std::sin ((float) i * 0.1f));
        });
    }

    void runFor (juce::uint32 ms)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (juce::Time::getMillisecondCounter() - start < ms)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // Generous, for slow builds (sanitizers) on a busy machine.
    bool runUntil (const std::function<bool()>& done)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (! done() && juce::Time::getMillisecondCounter() - start < 15000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return done();
    }

    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isNear (image.getPixelAt (x, y), colour, 24))
                    ++count;
        return count;
    }
}

TEST (ScopeOnScreen, DrawsBothWarbleTracesInsideTheInsetsWhileAudioRuns)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    hush::test::tolerateXErrors();

    hush::host::PluginHost host;
    host.playHead().bpm = 120.0;
    host.playHead().timeSignature = juce::AudioPlayHead::TimeSignature { 4, 4 };
    host.playHead().timeInSamples = 0;
    host.playHead().ppqPosition = 0.0;
    host.playHead().playing = true;
    host.setParameter ("warble", 100.0f);
    host.setParameter ("warblewidth", 100.0f);
    host.prepare (48000.0, 480);

    auto& scope = dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor()).oscilloscopeProcessor;
    PanelStandIn panel (scope);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& display = panel.display;

    {
        const auto audio = feedTone (host, 0.2f);

        // A couple of sweeps' worth of refreshes; slower builds (sanitizers) get more time to reach them.
        const auto start = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() - start < 2500
               || (display.getRefreshCount() < 30 && juce::Time::getMillisecondCounter() - start < 20000))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    EXPECT_GE (display.getRefreshCount(), 30) << "refresh callbacks from the window's display";

    const auto picture = display.createComponentSnapshot (display.getLocalBounds());

    if (const auto path = juce::SystemStats::getEnvironmentVariable ("HUSH_SCOPE_SNAPSHOT", {}); path.isNotEmpty())
    {
        juce::File file (path);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    const auto traceArea = display.getTraceArea();
    const auto inside = traceArea.reduced (1.0f).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    EXPECT_GT (countNear (picture, inside, juce::Colour (firstTraceColour)), 200);
    EXPECT_GT (countNear (picture, inside, juce::Colour (secondTraceColour)), 200);

    // Outside the trace area the picture is the artwork alone: the same as with the traces wiped.
    scope.channelInfo.renderImage.clear (scope.channelInfo.renderImage.getBounds());
    const auto artwork = display.createComponentSnapshot (display.getLocalBounds());
    const auto keepOut = traceArea.expanded (1.0f).getSmallestIntegerContainer();
    int differing = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (! keepOut.contains (x, y) && picture.getPixelAt (x, y) != artwork.getPixelAt (x, y))
                ++differing;

    EXPECT_EQ (differing, 0);
}

TEST (ScopeOnScreen, DrawsOnlyWhatChangesAndNothingWhileNobodyCanSeeIt)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    hush::test::tolerateXErrors();

    // Not prepared yet, as in a Standalone without an audio device: nothing arrives for the scope to show.
    hush::host::PluginHost host;
    host.playHead().bpm = 120.0;
    host.playHead().playing = true;
    auto& scope = dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor()).oscilloscopeProcessor;
    PanelStandIn panel (scope);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& display = panel.display;

    runFor (500);
    const auto refreshesBefore = display.getRefreshCount();
    const auto paintsBefore = display.paints;
    ASSERT_TRUE (runUntil ([&] { return display.getRefreshCount() >= refreshesBefore + 40; }))
        << "refresh callbacks from the window's display";
    // A late start-up notification (the time window's) may still restart the picture once.
    EXPECT_LE (display.paints, paintsBefore + 2) << "a picture that does not change is not drawn again";

    host.prepare (48000.0, 480);
    const auto audio = feedTone (host, 0.2f);
    const auto paintsWhileMoving = display.paints;
    EXPECT_TRUE (runUntil ([&] { return display.paints >= paintsWhileMoving + 20; })) << "the moving picture is drawn";

    // Hidden by its owner, then in a hidden window: no pass runs (the pass clock stands still) and nothing is
    // drawn, while the refresh callbacks keep arriving. Shown again, the passes resume.
    const std::function<void (bool)> hiders[] = {
        [&] (bool hide) { display.setVisible (! hide); },
        [&] (bool hide) { panel.setVisible (! hide); },
    };

    for (const auto& hide : hiders)
    {
        hide (true);
        runFor (400);   // the display notices within a few refreshes
        const auto lastPass = display.passTiming.lastMs;
        const auto paintsHidden = display.paints;
        const auto refreshesHidden = display.getRefreshCount();
        runFor (500);
        EXPECT_EQ (display.passTiming.lastMs, lastPass);
        EXPECT_EQ (display.paints, paintsHidden);
        EXPECT_GT (display.getRefreshCount(), refreshesHidden);

        hide (false);
        EXPECT_TRUE (runUntil ([&] { return display.passTiming.lastMs != lastPass; }))
            << "passes resume once it is seen again";
    }
}
