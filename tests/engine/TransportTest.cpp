/*
 * Checks that tempo and play state set on a simulated host play head reach this kernel's
 * parameters. The fixture prepares the host at 48 kHz with 128-sample blocks. Each test writes
 * transport fields through host.playHead(), runs one silent block with runBlock, and then reads
 * the kernel parameters back by index through the wrapper. The cases cover a missing position, a
 * missing tempo, single precision, clamping and running with no play head at all. The last test
 * checks which playhead fields are routed to the kernel.
 */
#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
    // These are the kernel parameter indices for tempo and play state. The last test checks that
    // playhead field 0 maps to bpmIndex, field 9 maps to playingIndex and every other field maps
    // to -1.
    constexpr int bpmIndex = 2;
    constexpr int playingIndex = 3;

    struct TransportFixture : ::testing::Test
    {
        hush::host::PluginHost host;
        GenWrapper& wrapper = dynamic_cast<ZelkAudioProcessor&> (host.processor()).getGenWrapper();

        void SetUp() override { host.prepare (48000.0, 128); }

        void runBlock()
        {
            // The block's content is irrelevant, because only the transport read during
            // processBlock is checked. Its size matches the 128-sample preparation done in SetUp.
            juce::AudioBuffer<float> block (2, 128);
            block.clear();
            host.processBlock (block);
        }
    };

    struct TransportCase
    {
        const char* name;
        bool hasPosition;
        std::optional<double> bpm;
        bool playing;
        double expectedBpm, expectedPlaying;
    };
}

TEST_F (TransportFixture, HostTransportReachesTheKernelTempoAndPlayState)
{
    // With no position the defaults of 120 and 0 win, even though a tempo and play state are set.
    // 133.33 is compared with its float round trip, because the tempo passes through a float. 1500
    // clamps to 1000 and -5 clamps to 0.
    const TransportCase cases[] = {
        { "tempo and playing", true, 98.5, true, 98.5, 1.0 },
        { "stopped", true, 140.0, false, 140.0, 0.0 },
        { "no position at all gives the defaults", false, 98.5, true, 120.0, 0.0 },
        { "position without tempo gives the default tempo", true, std::nullopt, true, 120.0, 1.0 },
        { "tempo arrives in single precision", true, 133.33, true, (double) 133.33f, 1.0 },
        { "tempo above the kernel's range is clamped", true, 1500.0, false, 1000.0, 0.0 },
        { "negative tempo is clamped", true, -5.0, false, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same play head is reused for every case, so each case overwrites all three fields
        // before it runs its block.
        auto& transport = host.playHead();
        transport.hasPosition = c.hasPosition;
        transport.bpm = c.bpm;
        transport.playing = c.playing;

        runBlock();

        EXPECT_EQ (wrapper.getKernelParameter (bpmIndex), c.expectedBpm);
        EXPECT_EQ (wrapper.getKernelParameter (playingIndex), c.expectedPlaying);
    }
}

TEST_F (TransportFixture, WithoutPlayHeadTheKernelKeepsItsTransportValues)
{
    host.playHead().bpm = 77.0;
    host.playHead().playing = true;
    runBlock();

    // The second block runs with no play head. The kernel keeps the 77 and 1.0 from the block
    // before, rather than falling back to the 120 and 0 of the no-position case.
    host.usePlayHead (false);
    runBlock();

    EXPECT_EQ (wrapper.getKernelParameter (bpmIndex), 77.0);
    EXPECT_EQ (wrapper.getKernelParameter (playingIndex), 1.0);
}

TEST_F (TransportFixture, OnlyTempoAndPlayStateAreFedToThisKernel)
{
    // ASSERT stops the test before names[9] is indexed if there are not 14 fields.
    ASSERT_EQ (wrapper.getPlayheadFields().kernelIndices.size(), 14);
    EXPECT_EQ (wrapper.getPlayheadFields().names[0], "playhead_bpm");
    EXPECT_EQ (wrapper.getPlayheadFields().names[9], "playhead_isPlaying");

    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE (wrapper.getPlayheadFields().names[i]);
        EXPECT_EQ (wrapper.getPlayheadFields().kernelIndices[i], i == 0 ? bpmIndex : (i == 9 ? playingIndex : -1));
    }
}
