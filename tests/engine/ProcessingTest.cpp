/*
 * Drives the processor through the PluginHost test harness and checks the path of a block: the
 * input hook once per channel, then the output hook for each kernel output, with the oscilloscope
 * fed from outputs 2 and 3. RecordingProcessor logs the order of the hooks and still forwards each
 * output to the base class. The other tests cover several cases: blocks larger than the prepared
 * size are split into prepared-size pieces, unless the host prepares again; processing allocates
 * nothing once prepared; and a prepare from another thread never produces non-finite samples. The
 * kernel noise is reseeded so that two renders can be compared sample for sample.
 */
#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "engine/gen/GenRuntime.h"
#include "PluginHost.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Records the order of the hooks and what they receive.
    class RecordingProcessor : public HushSwayMachineAudioProcessor
    {
    public:
        RecordingProcessor() { events.reserve (1024); }

        void inputChannelCallback (int channel, juce::AudioBuffer<float>& copy) override
        {
            events.push_back ("in" + std::to_string (channel));
            // Keeps only the copy's shape and its sample at channel 1, index 3, which a later test
            // compares with the input. A copy with one channel records 0.
            inputCopies.push_back ({ copy.getNumChannels(), copy.getNumSamples(),
                                     copy.getNumChannels() > 1 ? copy.getSample (1, 3) : 0.0f });
        }

        void genOutputCallback (int outputIndex, juce::AudioBuffer<float>& output) override
        {
            events.push_back ("out" + std::to_string (outputIndex));
            // Logs the call, then hands it to the base class so that the processor's own handling
            // of the output still runs.
            HushSwayMachineAudioProcessor::genOutputCallback (outputIndex, output);
        }

        struct CopyInfo { int channels, samples; float sampleOneThree; };
        std::vector<std::string> events;
        std::vector<CopyInfo> inputCopies;
    };

    juce::AudioBuffer<float> noiseBlock (int channels, int samples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> block (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                block.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
        return block;
    }

    // Sets the kernel's noise source to a fixed seed, so that two separate renders draw the same
    // noise.
    void reseedKernelNoise() { GenNoise::reseedForTesting (2); }
}

TEST (Processing, HooksRunInputFirstThenEachOutputInOrder)
{
    auto* recorder = new RecordingProcessor();
    hush::host::PluginHost host { std::unique_ptr<juce::AudioProcessor> (recorder) };
    host.prepare (44100.0, 256);

    // The log must still be empty after prepare, because no hook may fire for anything prepare
    // runs.
    EXPECT_TRUE (recorder->events.empty()) << "the warm-up block of prepareToPlay calls no hook";

    auto block = noiseBlock (2, 256, 1);
    // Read before processing, because processBlock overwrites the block in place.
    const auto expectedSample = block.getSample (1, 3);
    host.processBlock (block);

    // Both input hooks come before any output hook, and the outputs follow in index order, 0 to 3.
    const std::vector<std::string> expected { "in0", "in1", "out0", "out1", "out2", "out3" };
    EXPECT_EQ (recorder->events, expected);

    ASSERT_EQ (recorder->inputCopies.size(), 2u);
    for (const auto& copy : recorder->inputCopies)
    {
        EXPECT_EQ (copy.channels, 2);
        EXPECT_EQ (copy.samples, 256);
        // Both copies must hold the input sample as it was, so each copy is taken before the
        // kernel writes to the block.
        EXPECT_EQ (copy.sampleOneThree, expectedSample) << "the copy is taken before the kernel changes the block";
    }
}

TEST (Processing, CaptureFeedsTheScopeWithTheModulationOutputs)
{
    hush::host::PluginHost host;
    auto& processor = dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor());
    auto& scope = processor.oscilloscopeProcessor;

    host.prepare (44100.0, 512);
    auto block = noiseBlock (2, 128, 2);
    host.processBlock (block);

    // A 128-sample block on a host prepared for 512 is pushed once, whole.
    EXPECT_EQ (scope.channelInfo.pushCount.load(), 1);
    EXPECT_EQ (scope.channelInfo.lastPushLength.load(), 128);
    EXPECT_FALSE (scope.captureArmed);
    // The first captured sample of each scope channel equals the wrapper's level for kernel
    // outputs 2 and 3, which ties the capture to those outputs.
    EXPECT_EQ (scope.captureBuffer.getSample (0, 0), processor.getGenWrapper().getOutputLevel (2));
    EXPECT_EQ (scope.captureBuffer.getSample (1, 0), processor.getGenWrapper().getOutputLevel (3));

    // Silence still runs the kernel and feeds the scope.
    block.clear();
    host.processBlock (block);
    EXPECT_EQ (scope.channelInfo.pushCount.load(), 2);
    // A silent block still counts as a push, and it leaves the wrapper awake rather than sleeping.
    EXPECT_FALSE (processor.getGenWrapper().isSleeping());
}

TEST (Processing, NothingIsCapturedBeforeTheFirstPrepare)
{
    HushSwayMachineAudioProcessor processor;
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    // processBlock before any prepareToPlay must return without allocating capture slots or
    // pushing anything to the scope.
    processor.processBlock (block, midi);

    EXPECT_TRUE (processor.oscilloscopeProcessor.captureSlots.isEmpty());
    EXPECT_EQ (processor.oscilloscopeProcessor.channelInfo.pushCount.load(), 0);
}

TEST (Processing, ScopeFillThresholdFollowsTheBlockSize)
{
    // Each pair is a prepared block size and its minimum fill. The fill is three blocks, but never
    // less than 1024: 3 × 256 = 768 gives 1024, 3 × 341 = 1023 gives 1024, 3 × 342 = 1026 and 3 ×
    // 512 = 1536.
    const std::pair<int, int> cases[] = { { 256, 1024 }, { 512, 1536 }, { 341, 1024 }, { 342, 1026 } };

    HushSwayMachineAudioProcessor processor;
    for (auto [blockSize, fill] : cases)
    {
        processor.prepareToPlay (44100.0, blockSize);
        EXPECT_EQ (processor.oscilloscopeProcessor.channelInfo.minimumFill.load(), fill) << "block " << blockSize;
    }
}

TEST (Processing, BlockLargerThanPreparedGivesTheSameSamplesAsSmallerBlocks)
{
    constexpr int prepared = 64;
    const auto input = noiseBlock (2, 1000, 3);

    // Each render builds a new host and reseeds the noise both before and after prepare. Anything
    // prepare draws therefore cannot shift the noise that the processed audio sees.
    auto render = [&] (int hostBlock, bool reprepare)
    {
        reseedKernelNoise();
        hush::host::PluginHost host;
        host.reprepareForLargerBlocks = reprepare;
        host.playHead().bpm = 120.0;
        host.playHead().playing = true;
        host.playHead().timeInSamples = 0;
        host.prepare (48000.0, prepared);
        reseedKernelNoise();
        auto audio = input;
        host.processInBlocks (audio, hostBlock);
        return audio;
    };

    const auto reference = render (prepared, false);
    // One 1000-sample block, on a host prepared for 64, must give output identical to the same
    // audio fed in 64-sample blocks.
    const auto oneLargeBlock = render (1000, false);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (oneLargeBlock.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (Processing, LargeBlockIsPushedToTheScopeInPreparedPieces)
{
    hush::host::PluginHost host;
    auto& scope = dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor()).oscilloscopeProcessor;
    host.prepare (48000.0, 64);

    auto block = noiseBlock (2, 1000, 4);
    host.processBlock (block);

    EXPECT_EQ (scope.channelInfo.pushCount.load(), 16);        // 15 pieces of 64 and one of 40
    EXPECT_EQ (scope.channelInfo.lastPushLength.load(), 40);
}

TEST (Processing, HostThatReprepararesForLargerBlocksIsFollowed)
{
    hush::host::PluginHost host;
    host.reprepareForLargerBlocks = true;
    host.prepare (48000.0, 64);

    auto block = noiseBlock (2, 1000, 5);
    // With reprepareForLargerBlocks set, the harness prepares again for 1000 before processing, so
    // the whole block reaches the scope as one push of 1000.
    host.processBlock (block);

    EXPECT_EQ (host.getLargestPreparedBlock(), 1000);
    EXPECT_EQ (dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor()).oscilloscopeProcessor.channelInfo.lastPushLength.load(), 1000);
}

TEST (Processing, ProcessBlockAllocatesNothingOncePrepared)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        hush::host::PluginHost host;
        // Runs once in mono and once in stereo. The layout must be accepted before prepare.
        ASSERT_TRUE (host.setChannelLayout (channels, channels));
        host.playHead().bpm = 110.0;
        host.playHead().playing = true;
        host.prepare (48000.0, 256);

        auto small = noiseBlock (channels, 256, 6);
        auto large = noiseBlock (channels, 1500, 7);
        // A zero-length block is included so that the empty path is measured too.
        auto empty = juce::AudioBuffer<float> (channels, 0);

        // Every buffer is built before the counter starts, so any allocation it counts comes from
        // the four processBlock calls.
        hush::test::ScopedAllocationCounter counter;
        host.processBlock (small);
        host.processBlock (large);
        host.processBlock (empty);
        host.processBlock (small);
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST (Processing, PrepareFromAnotherThreadNeverDisturbsARunningBlock)
{
    hush::host::PluginHost host;
    host.prepare (48000.0, 512);
    std::atomic<bool> done { false };

    // Over 60 rounds, the preparer alternates between two sample rates and cycles through five
    // block sizes. Meanwhile this thread keeps processing a 700-sample block, and the loop runs at
    // least 10 times in all.
    std::thread preparer ([&]
    {
        const int sizes[] = { 32, 512, 1024, 16, 300 };
        for (int round = 0; round < 60; ++round)
            host.prepare (round % 2 == 0 ? 44100.0 : 96000.0, sizes[round % 5]);
        done = true;
    });

    auto block = noiseBlock (2, 700, 8);
    int blocks = 0;
    while (! done.load() || blocks < 10)
    {
        host.processBlock (block);
        ++blocks;
        // Every sample of every block must stay finite, whatever prepare ran in between.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i)));
    }

    preparer.join();
}
