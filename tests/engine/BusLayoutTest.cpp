/*
 * Checks which channel layouts the processor accepts. A table of input and output sets goes
 * through checkBusesLayoutSupported, and the default buses are checked as one stereo pair. Last,
 * setBusesLayout is shown switching to mono and then refusing a mixed layout.
 */
#include "engine/HushSwayMachineAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        const char* name;
        Set input, output;
        bool accepted;
    };

    juce::AudioProcessor::BusesLayout layoutOf (const LayoutCase& c)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled set stands for no input bus at all, so the layout has only an output bus.
        if (! c.input.isDisabled())
            layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        return layout;
    }
}

TEST (BusLayout, OnlyMonoToMonoAndStereoToStereoAreAccepted)
{
    const LayoutCase cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "no input", Set::disabled(), Set::stereo(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
        { "LCR", Set::createLCR(), Set::createLCR(), false },
    };

    HushSwayMachineAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same processor checks every case; checkBusesLayoutSupported only answers and changes
        // no layout.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c)), c.accepted);
    }
}

TEST (BusLayout, DefaultBusesAreOneStereoInputAndOutput)
{
    HushSwayMachineAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
}

TEST (BusLayout, HostCanSwitchToMonoButNotToMixedLayouts)
{
    HushSwayMachineAudioProcessor processor;

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    EXPECT_TRUE (processor.setBusesLayout (mono));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);

    juce::AudioProcessor::BusesLayout mixed;
    mixed.inputBuses.add (Set::mono());
    mixed.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.setBusesLayout (mixed));
    // The refused mixed layout leaves the earlier mono layout in place, so output still has one
    // channel.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}
