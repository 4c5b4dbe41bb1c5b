/*
 * Checks the fixed answers the processor gives a host: its name, zero tail, no MIDI in or out, an
 * editor, and a single program. The program's index and name ignore attempts to change them.
 * Latency stays zero across blocks of mixed sizes, including empty ones, and after a second
 * prepare at another rate. An editor is created for this processor and refers back to it.
 */
#include "engine/HushSwayMachineAudioProcessor.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

TEST (ProcessorAnswers, NameProgramsTailMidiAndEditor)
{
    HushSwayMachineAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Hush - Sway Machine");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    // Switching to program 3 and renaming program 0 must both leave the answers as they were
    // before.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST (ProcessorAnswers, LatencyStaysZeroThroughAnySequenceOfBlocks)
{
    hush::host::PluginHost host;
    host.prepare (48000.0, 256);

    const int sizes[] = { 256, 1, 0, 100, 256, 1000, 7 };

    for (auto size : sizes)
    {
        juce::AudioBuffer<float> block (2, size);
        block.clear();
        // Only a non-empty block gets an impulse, because a zero-length block has no sample 0 to
        // set.
        if (size > 0)
            block.setSample (0, 0, 0.5f);
        host.processBlock (block);
        EXPECT_EQ (host.processor().getLatencySamples(), 0);
    }

    host.prepare (96000.0, 64);
    EXPECT_EQ (host.processor().getLatencySamples(), 0);
}

TEST (ProcessorAnswers, EditorIsCreatedAndDestroyedBeforeTheProcessor)
{
    HushSwayMachineAudioProcessor processor;
    // The editor is declared after the processor, so it is destroyed first at the end of the
    // scope. It must point back at this processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &processor);
}
