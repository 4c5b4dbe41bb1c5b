/*
 * Checks PluginHost from outside: parameters set and read by id in their own units, with unknown
 * ids and NaN refused; a playing transport that advances with each processed block and stops
 * advancing when not playing; and state from one instance restored into a new one.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

TEST (PluginHost, ParametersAreSetByIdInTheirOwnUnits)
{
    hush::host::PluginHost host;

    EXPECT_TRUE (host.setParameter ("volume", -3.5f));
    EXPECT_NEAR (*host.getParameter ("volume"), -3.5f, 1e-4f);

    EXPECT_TRUE (host.setParameter ("tapefluttertype", 2.0f));
    EXPECT_EQ (*host.getParameter ("tapefluttertype"), 2.0f);

    EXPECT_FALSE (host.setParameter ("nosuchparameter", 1.0f));
    // A known id is still refused when the value is NaN.
    EXPECT_FALSE (host.setParameter ("volume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (host.getParameter ("nosuchparameter").has_value());
}

TEST (PluginHost, PlayingTransportMovesOnBetweenBlocks)
{
    hush::host::PluginHost host;
    auto& transport = host.playHead();
    transport.bpm = 120.0;
    transport.timeInSamples = 0;
    transport.ppqPosition = 0.0;
    transport.playing = true;
    host.prepare (48000.0, 480);

    juce::AudioBuffer<float> block (2, 480);
    block.clear();
    host.processBlock (block);
    host.processBlock (block);

    // Two blocks of 480 samples give 960; at 48000 Hz that is 0.02 s, which at 120 bpm (2 beats a
    // second) is 0.04 beats.
    EXPECT_EQ (*transport.timeInSamples, 960);
    EXPECT_DOUBLE_EQ (*transport.ppqPosition, 0.04);

    transport.playing = false;
    host.processBlock (block);
    EXPECT_EQ (*transport.timeInSamples, 960);
}

TEST (PluginHost, StateCarriesParametersToANewInstance)
{
    juce::MemoryBlock state;
    {
        hush::host::PluginHost first;
        first.setParameter ("warble", 80.0f);
        first.setParameter ("fluttertimemode", 1.0f);
        state = first.getState();
    }

    hush::host::PluginHost second;
    second.setState (state);
    EXPECT_EQ (*second.getParameter ("warble"), 80.0f);
    EXPECT_EQ (*second.getParameter ("fluttertimemode"), 1.0f);
}
