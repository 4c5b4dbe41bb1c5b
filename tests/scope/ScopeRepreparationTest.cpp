// A host that prepares again on its audio thread while the editor's scope is drawing: nothing may tear.
// Run under ThreadSanitizer to see the locking hold.

#include "ScopeTestSupport.h"

#include "engine/HushSwayMachineAudioProcessor.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <thread>

using namespace scope_test;

TEST (ScopeRepreparation, PreparingOnTheAudioThreadWhileTheDisplayDrawsIsSafe)
{
    hush::host::PluginHost host;
    host.reprepareForLargerBlocks = true;   // prepares from inside the block, as one host wrapper does
    host.playHead().bpm = 120.0;
    host.playHead().timeSignature = juce::AudioPlayHead::TimeSignature { 4, 4 };
    host.playHead().playing = true;
    host.prepare (48000.0, 64);

    auto& scope = dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor()).oscilloscopeProcessor;
    Display display (scope);
    display.setBounds (0, 0, 456, 272);
    scope.channelInfo.channels[0]->colour = firstTraceColour;
    scope.channelInfo.channels[1]->colour = secondTraceColour;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        const int sizes[] = { 64, 128, 512, 1024, 2048 };
        const double rates[] = { 48000.0, 96000.0, 44100.0 };

        for (int round = 0; ! stop.load(); ++round)
        {
            if (round % 40 == 39)
                host.prepare (rates[(round / 40) % 3], 64);   // back to small blocks, at another rate

            juce::AudioBuffer<float> block (2, sizes[round % 5]);
            block.clear();
            host.processBlock (block);
            blocks.fetch_add (1);
        }
    });

    juce::Image canvas (juce::Image::RGB, 456, 272, true);
    double now = 1000.0;

    for (int pass = 0; pass < 400 || blocks.load() < 400; ++pass)
    {
        now += 16.7;
        scope.channelInfo.process (display.passTiming, now);
        juce::Graphics g (canvas);
        display.paintEntireComponent (g, false);
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (scope.channelInfo.renderImage.isValid());
    EXPECT_LE (scope.channelInfo.fifo->getNumReady(), scope.channelInfo.fifo->getTotalSize() - 1);
}
