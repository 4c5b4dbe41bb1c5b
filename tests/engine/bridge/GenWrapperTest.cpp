/*
 * Exercises GenWrapper's bridge to the kernel: parameter changes by string ID clamped to kernel
 * ranges, validation of prepare and its deferral during a block, per-output callbacks and levels,
 * non-finite input, sleeping on silence, and processing running alongside parameter writes and
 * prepares. The fixture prepares its processor at 44100 Hz with 512-sample blocks, so every
 * fixture test starts with a kernel and a prepared block size of 512. GenWrapperTestAccess reaches
 * entry points that tests otherwise cannot call, such as parameterChanged, prepareIsWaiting and
 * setOutputLevel.
 */
#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "support/GenWrapperTestAccess.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct WrapperFixture : ::testing::Test
    {
        HushSwayMachineAudioProcessor processor;
        GenWrapper& wrapper = processor.getGenWrapper();

        void SetUp() override { processor.prepareToPlay (44100.0, 512); }

        // Every channel gets the same 0.5-amplitude sine, advancing 0.05 rad per sample. For
        // example, sample 10 is 0.5·sin(0.5), about 0.24, which gives finite, nonzero input.
        juce::AudioBuffer<float> sine (int channels, int samples)
        {
            juce::AudioBuffer<float> block (channels, samples);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < samples; ++i)
                    block.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i));
            return block;
        }
    };
}

TEST_F (WrapperFixture, HostChangesAreClampedIntoTheKernel)
{
    struct Case { const char* id; float value; int kernelIndex; double expected; };
    // The rows run in order on one wrapper, so the second volume row overwrites the first. -30
    // clamps to -24, warble 150 clamps to 100, and flutterspeedsync 0 lands in the kernel as 1.0.
    const Case cases[] = {
        { "volume", -30.0f, 13, -24.0 },
        { "volume", 7.5f, 13, 7.5 },
        { "instabilitytype", 1.0f, 0, 1.0 },
        { "tonecontrol", 0.0f, 20, 0.0 },
        { "warble", 150.0f, 17, 100.0 },
        { "flutterspeedsync", 0.0f, 6, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        GenWrapperTestAccess::parameterChanged (wrapper, c.id, c.value);
        EXPECT_EQ (wrapper.getKernelParameter (c.kernelIndex), c.expected);
    }
}

TEST_F (WrapperFixture, UnknownIdsAndNonFiniteValuesChangeNothing)
{
    // Known values are written first, so that a write made by any of the rejected calls below
    // would show up as a change.
    GenWrapperTestAccess::parameterChanged (wrapper, "instabilitytype", 1.0f);
    GenWrapperTestAccess::parameterChanged (wrapper, "volume", 3.0f);

    GenWrapperTestAccess::parameterChanged (wrapper, "nosuchparameter", 0.0f);
    GenWrapperTestAccess::parameterChanged (wrapper, "volume", std::numeric_limits<float>::quiet_NaN());
    GenWrapperTestAccess::parameterChanged (wrapper, "volume", std::numeric_limits<float>::infinity());

    EXPECT_EQ (wrapper.getKernelParameter (0), 1.0) << "an unknown ID must not land on kernel parameter 0";
    EXPECT_EQ (wrapper.getKernelParameter (13), 3.0);
}

TEST_F (WrapperFixture, PrepareRefusesImpossibleSettingsAndKeepsTheKernel)
{
    // Refused inputs are a zero, negative, NaN or infinite sample rate, and a zero or negative
    // block size.
    const std::pair<double, int> refused[] = {
        { 0.0, 512 }, { -44100.0, 512 }, { std::numeric_limits<double>::quiet_NaN(), 512 },
        { std::numeric_limits<double>::infinity(), 512 }, { 48000.0, 0 }, { 48000.0, -1 },
    };

    for (auto [rate, size] : refused)
    {
        EXPECT_FALSE (wrapper.prepare (rate, size)) << rate << " Hz, " << size;
        EXPECT_TRUE (wrapper.hasKernel());
        // The 512 from SetUp stays, so a refused prepare leaves the earlier preparation in place.
        // The block processed afterwards must still come out finite.
        EXPECT_EQ (wrapper.getPreparedBlockSize(), 512);
    }

    auto block = sine (2, 512);
    wrapper.process (block);
    EXPECT_TRUE (std::isfinite (block.getMagnitude (0, 512)));
}

TEST_F (WrapperFixture, ValuesSurviveAPrepareInSinglePrecision)
{
    // -12.3 is written as a double but reads back as -12.3f after prepare, because values cross a
    // prepare in single precision. 80 is exact in float, so it is unchanged.
    wrapper.setKernelParameter (13, -12.3);
    GenWrapperTestAccess::parameterChanged (wrapper, "warble", 80.0f);

    ASSERT_TRUE (wrapper.prepare (96000.0, 128));

    EXPECT_EQ (wrapper.getKernelParameter (13), (double) -12.3f);
    EXPECT_EQ (wrapper.getKernelParameter (17), 80.0);
    EXPECT_EQ (wrapper.getPreparedBlockSize(), 128);
}

TEST_F (WrapperFixture, PrepareDuringABlockWaitsForTheNextBlock)
{
    bool prepared = true;
    int sizeDuringBlock = 0;

    // Output 0's callback runs inside process, so this prepare is issued mid-block. It returns
    // true, but the size stays 512 and the prepare waits until the next block, which is then
    // processed at 64.
    wrapper.setOutputCallback (0, [&] (int, juce::AudioBuffer<float>&)
    {
        prepared = wrapper.prepare (48000.0, 64);
        sizeDuringBlock = wrapper.getPreparedBlockSize();
    });

    auto block = sine (2, 512);
    wrapper.process (block);

    EXPECT_TRUE (prepared);
    EXPECT_EQ (sizeDuringBlock, 512);
    EXPECT_TRUE (GenWrapperTestAccess::prepareIsWaiting (wrapper));

    // Clearing the callback keeps the next block from queuing yet another prepare.
    wrapper.setOutputCallback (0, nullptr);
    auto next = sine (2, 64);
    wrapper.process (next);

    EXPECT_FALSE (GenWrapperTestAccess::prepareIsWaiting (wrapper));
    EXPECT_EQ (wrapper.getPreparedBlockSize(), 64);
}

TEST_F (WrapperFixture, MonoBlockLeavesTheSecondOutputAlone)
{
    // Output 1 is preset to 0.75. After a mono block that level is unchanged, and the copy handed
    // to output 1's callback is silent over all 256 samples.
    GenWrapperTestAccess::setOutputLevel (wrapper, 1, 0.75f);
    float secondCopyMagnitude = -1.0f;
    wrapper.setOutputCallback (1, [&] (int, juce::AudioBuffer<float>& copy) { secondCopyMagnitude = copy.getMagnitude (0, 0, 256); });

    auto block = sine (1, 256);
    wrapper.process (block);

    EXPECT_EQ (wrapper.getOutputLevel (1), 0.75f);
    EXPECT_EQ (secondCopyMagnitude, 0.0f);
}

TEST_F (WrapperFixture, EmptyBlockStillCallsEveryOutput)
{
    int calls = 0;
    // One counting callback is registered per kernel output. Even a zero-sample block calls each
    // of them once, and output 0's level comes out as 0.
    for (int k = 0; k < GenWrapper::numKernelOutputs; ++k)
        wrapper.setOutputCallback (k, [&] (int, juce::AudioBuffer<float>&) { ++calls; });

    juce::AudioBuffer<float> empty (2, 0);
    wrapper.process (empty);

    EXPECT_EQ (calls, 4);
    EXPECT_EQ (wrapper.getOutputLevel (0), 0.0f);
}

TEST_F (WrapperFixture, OutputsLeftOutGetNoCallButKeepTheirChannelsAndLevels)
{
    // Bit k of wanted selects callback k. For example, 0b0101 calls outputs 0 and 2, 0b1010 calls
    // outputs 1 and 3, and 0b1100 calls outputs 2 and 3.
    const std::uint32_t wantedSets[] = { 0u, 0b0101u, 0b1010u, 0b1100u, GenWrapper::allOutputs };

    for (const auto wanted : wantedSets)
    {
        SCOPED_TRACE (wanted);
        int calls[4] = {};
        for (int k = 0; k < 4; ++k)
            wrapper.setOutputCallback (k, [&calls, k] (int, juce::AudioBuffer<float>&) { ++calls[k]; });

        // A level of -1 cannot be a magnitude, so any level still at -1 after the block was not
        // rewritten.
        for (int k = 0; k < GenWrapper::numKernelOutputs; ++k)
            GenWrapperTestAccess::setOutputLevel (wrapper, k, -1.0f);

        wrapper.setOutputCallbacksWanted (wanted);
        auto block = sine (2, 256);
        // This copy of the input lets sample 200 of each channel be checked for change after
        // processing.
        const auto input = block;
        wrapper.process (block);

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (calls[k], (wanted >> k) & 1u) << "output " << k;
            EXPECT_NE (wrapper.getOutputLevel (k), -1.0f) << "output " << k;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            // The levels of outputs 0 and 1 must equal the peak magnitudes of channels 0 and 1 of
            // the processed block.
            EXPECT_EQ (wrapper.getOutputLevel (ch), block.getMagnitude (ch, 0, 256));
            EXPECT_GT (std::abs (block.getSample (ch, 200) - input.getSample (ch, 200)), 0.0f) << "channel " << ch << " not written";
        }
    }
}

TEST_F (WrapperFixture, MutedCallbacksStillWriteTheBufferAndLevels)
{
    int calls = 0;
    for (int k = 0; k < GenWrapper::numKernelOutputs; ++k)
        wrapper.setOutputCallback (k, [&] (int, juce::AudioBuffer<float>&) { ++calls; });

    auto block = sine (2, 256);
    // No callback runs here, yet the buffer is still processed and output 0's level still becomes
    // positive.
    wrapper.processWithoutCallbacks (block);

    EXPECT_EQ (calls, 0);
    EXPECT_GT (wrapper.getOutputLevel (0), 0.0f);
}

TEST_F (WrapperFixture, NonFiniteInputNeverPoisonsTheKernel)
{
    GenWrapperTestAccess::parameterChanged (wrapper, "bright", 50.0f);
    GenWrapperTestAccess::parameterChanged (wrapper, "dark", 50.0f);

    auto poisoned = sine (2, 512);
    // A NaN at channel 0, sample 10 and an infinity at channel 1, sample 20 go through one block.
    // All 20 clean blocks after it must stay finite, so nothing non-finite stays in the kernel.
    // ASSERT stops at the first bad sample.
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
    wrapper.process (poisoned);

    for (int round = 0; round < 20; ++round)
    {
        auto block = sine (2, 512);
        wrapper.process (block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << "round " << round;
    }
}

TEST_F (WrapperFixture, SleepsAfterFiveSilentBlocksOnlyWhenAllowed)
{
    wrapper.setSleepOnSilence (true);
    auto sound = sine (2, 128);
    wrapper.process (sound);  // the warm-up block of prepareToPlay was silent too

    juce::AudioBuffer<float> silence (2, 128);

    // Sleep starts only on the fifth silent block in a row: blocks 1 to 4 expect awake and block 5
    // expects sleeping. One block of sound then wakes the wrapper.
    for (int i = 1; i <= 5; ++i)
    {
        silence.clear();
        wrapper.process (silence);
        EXPECT_EQ (wrapper.isSleeping(), i >= 5) << "block " << i;
    }

    sound = sine (2, 128);
    wrapper.process (sound);
    EXPECT_FALSE (wrapper.isSleeping());

    wrapper.setSleepOnSilence (false);
    // With sleeping off, eight silent blocks, more than the five needed before, never cause sleep.
    for (int i = 0; i < 8; ++i)
    {
        silence.clear();
        wrapper.process (silence);
    }
    EXPECT_FALSE (wrapper.isSleeping());
}

TEST (GenWrapperThreads, ProcessingParameterWritesAndPreparesRunTogetherSafely)
{
    HushSwayMachineAudioProcessor processor;
    auto& wrapper = processor.getGenWrapper();
    wrapper.prepare (48000.0, 512);
    // 4096 matches the largest size the preparer thread uses.
    wrapper.prepareOutputCopy (4096);

    std::atomic<bool> stop { false };

    std::thread writer ([&]
    {
        juce::Random random (7);
        const char* ids[] = { "warble", "flutter", "volume", "width", "noise", "saturate", "bright", "dark",
                              "tapefluttertype", "instabilitytype", "tonecontrol", "warblewidth" };
        while (! stop.load())
            GenWrapperTestAccess::parameterChanged (wrapper, ids[random.nextInt (12)], random.nextFloat() * 100.0f - 20.0f);
    });

    std::thread preparer ([&]
    {
        const int sizes[] = { 64, 512, 1024, 128, 4096 };
        // Forty prepares use 44100 Hz on every third round and 96000 Hz otherwise, cycling through
        // the five block sizes.
        for (int round = 0; round < 40; ++round)
            wrapper.prepare (round % 3 == 0 ? 44100.0 : 96000.0, sizes[round % 5]);
    });

    juce::AudioBuffer<float> block (2, 64);
    // The calling thread acts as the audio thread, running 3000 blocks of 64 samples while the
    // other threads run. Every sample must be finite.
    for (int i = 0; i < 3000; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 64; ++s)
                block.setSample (ch, s, 0.25f * std::sin (0.1f * (float) (s + i)));

        wrapper.process (block);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 64; ++s)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, s)));
    }

    // The preparer is joined first, so stop is set only after all of its prepares have finished.
    preparer.join();
    stop = true;
    writer.join();

    // Whatever the interleaving, the last values written are the ones the kernel holds.
    GenWrapperTestAccess::parameterChanged (wrapper, "warble", 42.0f);
    // The prepare comes after the final write, so the 42 must survive it and be read back.
    wrapper.prepare (44100.0, 256);
    EXPECT_EQ (wrapper.getKernelParameter (17), 42.0);
}
