// What happens at the edges of a block: the host's samples into the kernel and the kernel's back out, the copies the
// hooks receive, and a mono track. The whole processBlock must give exactly the bare kernel's samples, whoever takes
// the kernel's other outputs.

#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/gen/GenRuntime.h"
#include "engine/gen/GenState.h"
#include "engine/bridge/GenWrapper.h"
#include "PluginHost.h"
#include "scope/OscilloscopeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Both render paths run at this rate, which the bit-for-bit comparison needs.
    constexpr double rate = 48000.0;
    // Both paths reseed the kernel's noise with this value before setting up the kernel. The noise
    // stage then draws the same sequence in each render, which matters whenever noise is on.
    constexpr std::uint64_t noiseSeed = 7;

    // Gives the same buffer for the same seed: a sine per channel whose step grows with the
    // channel (channel 1 steps twice as fast as channel 0), plus a small random part. Its peak
    // stays within 0.45 (0.4 + 0.1 × 0.5).
    juce::AudioBuffer<float> testSignal (int channels, int samples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> signal (channels, samples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                signal.setSample (ch, i, 0.4f * std::sin ((float) i * 0.031f * (float) (ch + 1)) + 0.1f * (random.nextFloat() - 0.5f));

        return signal;
    }

    // One setting in two forms: the host parameter id for the processor path and the kernel's own
    // index for the bare kernel. The value is the same for both.
    struct Setting
    {
        const char* id;
        int kernelIndex;
        float value;
    };

    // With no settings, every parameter stays at its default in both paths.
    const std::vector<Setting> defaults {};
    // These values go straight into the kernel's store on one side and through host.setParameter
    // on the other. The two paths therefore agree only if the processor hands each value to the
    // kernel unchanged.
    const std::vector<Setting> everyStageOn {
        { "saturate", GenParam::saturate, 100 },  { "noise", GenParam::noise, 50 },     { "bright", GenParam::bright, 50 },
        { "dark", GenParam::dark, 50 },           { "width", GenParam::width, 150 },    { "instability", GenParam::instability, 100 },
        { "instabilitytype", GenParam::instabilityType, 1 },                            { "warble", GenParam::warble, 100 },
        { "flutter", GenParam::flutter, 100 },    { "tapefluttertype", GenParam::tapeFlutterType, 3 },
    };

    /** What one block gives: the host channels, the four levels and what the output hook saw of the modulation. */
    struct BlockResult
    {
        // left and right are the host channels; modulation1 and modulation2 are the kernel's
        // outputs 2 and 3.
        std::vector<float> left, right, modulation1, modulation2;
        // For outputs 0 and 1 this is the block's absolute peak, for outputs 2 and 3 the block's
        // first sample. It is compared exactly with getOutputLevel.
        float levels[4];
    };

    // The host's float samples as the kernel must see them: widened, with anything not finite taken as silence.
    double kernelInputOf (float sample)
    {
        // For example, NaN, +inf and -inf all become 0.0, while -0.0f passes with its sign.
        return std::isfinite (sample) ? (double) sample : 0.0;
    }

    /** The bare kernel, driven the way the processor drives it, block by block. */
    std::vector<BlockResult> renderWithKernel (const juce::AudioBuffer<float>& input, const std::vector<int>& blocks,
                                               const std::vector<Setting>& settings)
    {
        // blocks must not be empty, since max_element of an empty list returns its end. The kernel
        // is sized for the largest block, as the processor is prepared with it.
        const int largest = *std::max_element (blocks.begin(), blocks.end());
        GenNoise::reseedForTesting (noiseSeed);
        GenParameterStore store;
        auto kernel = GenState::create (rate, largest, &store);
        // Tempo 120 and not playing match host.playHead().bpm = 120 in the processor path.
        store.set (GenParam::playheadBpm, 120.0);
        store.set (GenParam::playheadIsPlaying, 0.0);
        for (const auto& s : settings)
            store.set (s.kernelIndex, s.value);

        // The buffers are sized once for the largest block, and each block fills only its first n
        // entries.
        std::vector<double> in[2], out[4];
        for (auto& v : in)  v.assign ((size_t) largest, 0.0);
        for (auto& v : out) v.assign ((size_t) largest, 0.0);
        const double* ins[2] = { in[0].data(), in[1].data() };
        double* outs[4] = { out[0].data(), out[1].data(), out[2].data(), out[3].data() };

        // processBlock flushes denormals, the conversions included.
        const juce::ScopedNoDenormals noDenormals;

        // The processor's warm-up: one silent frame.
        kernel->perform (ins, outs, 1);

        std::vector<BlockResult> results;
        int start = 0;

        for (auto n : blocks)
        {
            // jmin maps channel 1 to channel 0 when the input has one channel, so a mono buffer
            // feeds both kernel inputs.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    in[ch][(size_t) i] = kernelInputOf (input.getSample (juce::jmin (ch, input.getNumChannels() - 1), start + i));

            // A block of 0 still runs and still adds a result, so block indices stay aligned with
            // the processor path.
            kernel->perform (ins, outs, n);

            BlockResult r;
            for (int k = 0; k < 4; ++k)
            {
                // Each double output is narrowed to float, the form the host channels carry.
                std::vector<float> samples ((size_t) n);
                for (int i = 0; i < n; ++i)
                    samples[(size_t) i] = (float) out[k][(size_t) i];

                if (k < 2)
                {
                    float peak = 0.0f;
                    for (auto s : samples)
                        peak = std::max (peak, std::abs (s));
                    r.levels[k] = peak;
                }
                else
                {
                    // An empty block reports 0 for the modulation levels, since it has no first
                    // sample.
                    r.levels[k] = n > 0 ? samples[0] : 0.0f;
                }

                (k == 0 ? r.left : k == 1 ? r.right : k == 2 ? r.modulation1 : r.modulation2) = std::move (samples);
            }

            results.push_back (std::move (r));
            start += n;
        }

        return results;
    }

    /** Records the modulation outputs as the hook receives them. */
    class ModulationRecorder : public HushSwayMachineAudioProcessor
    {
    public:
        // Keeps a copy of outputs 2 and 3 from channel 0, replacing the previous block's copy. It
        // then calls the base hook so the product's own handling still runs.
        void genOutputCallback (int outputIndex, juce::AudioBuffer<float>& output) override
        {
            if (outputIndex >= 2)
                last[outputIndex - 2].assign (output.getReadPointer (0), output.getReadPointer (0) + output.getNumSamples());

            HushSwayMachineAudioProcessor::genOutputCallback (outputIndex, output);
        }

        // Holds only the latest block per modulation output; it is read right after each
        // processBlock.
        std::vector<float> last[2];
    };

    /** Who takes the kernel's outputs besides the host: a subclass that overrides the output hook, or the product
        itself with its scope watched or not (it then copies only what the scope shows). */
    enum class Listener { recorder, unwatchedProduct, watchedProduct };

    // Builds the product inside a PluginHost, then sets the layout, tempo and parameters and
    // prepares with the largest block. It then feeds the input block by block. With channels = 1
    // only the input's first channel is used.
    std::vector<BlockResult> renderWithProcessor (const juce::AudioBuffer<float>& input, const std::vector<int>& blocks,
                                                  const std::vector<Setting>& settings, int channels = 2,
                                                  Listener listener = Listener::recorder)
    {
        const int largest = *std::max_element (blocks.begin(), blocks.end());
        // The host takes ownership of product through the unique_ptr; recorder stays a raw view of
        // the same object.
        auto* recorder = listener == Listener::recorder ? new ModulationRecorder() : nullptr;
        auto* product = recorder != nullptr ? recorder : new HushSwayMachineAudioProcessor();
        hush::host::PluginHost host { std::unique_ptr<juce::AudioProcessor> (product) };
        EXPECT_TRUE (host.setChannelLayout (channels, channels));
        host.playHead().bpm = 120.0;
        for (const auto& s : settings)
            host.setParameter (s.id, s.value);

        // The noise is reseeded just before prepare, as the kernel path reseeds just before
        // creating its state.
        GenNoise::reseedForTesting (noiseSeed);
        host.prepare (rate, largest);

        // Declared after host, so it is destroyed first; it refers to the product's
        // oscilloscopeProcessor.
        std::unique_ptr<ZelkAudio::Oscilloscope::Display> display;
        if (listener == Listener::watchedProduct)
        {
            // The test requires a display with bounds to leave the scope watched. A watched scope
            // makes the product copy the modulation into captureBuffer.
            display = std::make_unique<ZelkAudio::Oscilloscope::Display> (product->oscilloscopeProcessor);
            display->setBounds (0, 0, 400, 200);
            EXPECT_TRUE (product->oscilloscopeProcessor.channelInfo.isWatched());
        }

        std::vector<BlockResult> results;
        int start = 0;

        for (auto n : blocks)
        {
            // A fresh buffer of exactly n samples, so the processor sees the host's real block
            // size, including 0 and 1.
            juce::AudioBuffer<float> block (channels, n);
            for (int ch = 0; ch < channels; ++ch)
                block.copyFrom (ch, 0, input, ch, start, n);

            host.processBlock (block);

            BlockResult r;
            r.left.assign (block.getReadPointer (0), block.getReadPointer (0) + n);
            if (channels > 1)
                r.right.assign (block.getReadPointer (1), block.getReadPointer (1) + n);
            if (recorder != nullptr)
            {
                // A hook that was not called leaves a shorter record, which the comparison reports.
                for (int k = 0; k < 2; ++k)
                    (k == 0 ? r.modulation1 : r.modulation2)
                        .assign (recorder->last[k].begin(), recorder->last[k].begin() + juce::jmin (n, (int) recorder->last[k].size()));
            }
            else if (display != nullptr)
            {
                // What the scope was handed for this block.
                const auto& captured = product->oscilloscopeProcessor.captureBuffer;
                // Channels 0 and 1 of captureBuffer are read as the two modulation outputs for
                // this block.
                r.modulation1.assign (captured.getReadPointer (0), captured.getReadPointer (0) + n);
                r.modulation2.assign (captured.getReadPointer (1), captured.getReadPointer (1) + n);
            }
            // The four levels are read after each block and must match the kernel path's peaks and
            // first samples exactly.
            for (int k = 0; k < 4; ++k)
                r.levels[k] = product->getGenWrapper().getOutputLevel (k);

            results.push_back (std::move (r));
            start += n;
        }

        return results;
    }

    // Comparing bits makes a NaN equal to the same NaN and tells -0.0f from 0.0f, which operator==
    // would not.
    std::uint32_t bitsOf (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    // Each ASSERT returns from this helper at the first mismatch, so one bad block reports a
    // single sample. A size mismatch is reported before any sample.
    void expectSameBits (const std::vector<float>& actual, const std::vector<float>& expected, const char* what, int block)
    {
        ASSERT_EQ (actual.size(), expected.size()) << what << ", block " << block;

        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ (bitsOf (actual[i]), bitsOf (expected[i]))
                << what << ", block " << block << ", sample " << i << ": " << actual[i] << " vs " << expected[i];
    }
}

TEST (BlockEdges, TheWholeBlockGivesTheBareKernelsSamplesBitForBit)
{
    struct Case { const char* name; std::vector<int> blocks; const std::vector<Setting>& settings; };
    // The uneven case mixes 1, 0, 511 and 512 (the largest, so prepare uses 512). The 0 block
    // checks that an empty block yields a result and shifts no samples.
    const Case cases[] = {
        { "defaults, block 512", std::vector<int> (24, 512), defaults },
        { "defaults, block 32", std::vector<int> (200, 32), defaults },
        { "every stage on, block 64", std::vector<int> (150, 64), everyStageOn },
        { "every stage on, uneven blocks", { 512, 1, 100, 333, 511, 64, 0, 7, 512, 200, 512 }, everyStageOn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int total = 0;
        for (auto n : c.blocks)
            total += n;

        // The input covers every block; for example, 24 × 512 = 12288 samples in the first case.
        auto input = testSignal (2, total, 3);
        // Samples a host should never send, and the signed zero, which must pass as it is.
        const float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), -0.0f, std::numeric_limits<float>::denorm_min() };
        // Places the five odd samples alternately left and right, at 40, 137, 234, 331 and 428.
        // All of these fall inside the smallest total, 2752 for the uneven case.
        for (int i = 0; i < (int) std::size (odd); ++i)
            input.setSample (i % 2, 40 + 97 * i, odd[i]);

        const auto expected = renderWithKernel (input, c.blocks, c.settings);

        for (auto listener : { Listener::recorder, Listener::unwatchedProduct, Listener::watchedProduct })
        {
            SCOPED_TRACE (listener == Listener::recorder ? "hook overridden" : listener == Listener::unwatchedProduct
                                                                                   ? "product, scope not watched"
                                                                                   : "product, scope watched");
            const auto actual = renderWithProcessor (input, c.blocks, c.settings, 2, listener);

            for (size_t b = 0; b < c.blocks.size(); ++b)
            {
                expectSameBits (actual[b].left, expected[b].left, "left", (int) b);
                expectSameBits (actual[b].right, expected[b].right, "right", (int) b);

                // The unwatched product copies no modulation anywhere the test can read, so its
                // modulation fields stay empty and are not compared.
                if (listener != Listener::unwatchedProduct)
                {
                    expectSameBits (actual[b].modulation1, expected[b].modulation1, "lfo_warble1", (int) b);
                    expectSameBits (actual[b].modulation2, expected[b].modulation2, "lfo_warble2", (int) b);
                }

                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ (actual[b].levels[k], expected[b].levels[k]) << "level " << k << ", block " << b;
            }
        }
    }
}

TEST (BlockEdges, AMonoTrackSoundsLikeTheFirstChannelOfAStereoTrackWithEqualChannels)
{
    const auto mono = testSignal (1, 48000, 5);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    // 93 × 512 = 47616 samples, the start of the 48000-sample signal.
    const std::vector<int> blocks (93, 512);

    // The mean power of the first channel over all blocks, in decibels, as 10·log10 of the mean
    // square.
    auto rmsDecibels = [] (const std::vector<BlockResult>& render)
    {
        double sum = 0.0;
        size_t count = 0;
        for (const auto& block : render)
            for (auto s : block.left)
            {
                sum += (double) s * s;
                ++count;
            }
        return 10.0 * std::log10 (sum / (double) count);
    };

    for (float width : { 0.0f, 100.0f, 200.0f })
    {
        SCOPED_TRACE (width);
        const std::vector<Setting> settings { { "width", GenParam::width, width } };

        // Uses the default recorder listener, so the output hook is overridden here.
        const auto monoRender = renderWithProcessor (mono, blocks, settings, 1);
        const auto stereoRender = renderWithProcessor (stereo, blocks, settings, 2);
        // The product alone delivers a stereo block in one pass and a mono one channel by channel.
        const auto plainMonoRender = renderWithProcessor (mono, blocks, settings, 1, Listener::unwatchedProduct);

        // Allows 0.01 dB, although the bit check below is stricter.
        EXPECT_NEAR (rmsDecibels (monoRender), rmsDecibels (stereoRender), 0.01);

        for (size_t b = 0; b < blocks.size(); ++b)
        {
            expectSameBits (monoRender[b].left, stereoRender[b].left, "first channel", (int) b);
            expectSameBits (plainMonoRender[b].left, stereoRender[b].left, "first channel, product alone", (int) b);
        }
    }
}

TEST (BlockEdges, TheInputHookGetsACopyAsLongAsEachBlock)
{
    class InputRecorder : public HushSwayMachineAudioProcessor
    {
    public:
        // Records only channel 0's copy length, so each hook call on a block adds one entry.
        void inputChannelCallback (int channel, juce::AudioBuffer<float>& copy) override
        {
            if (channel == 0)
                lengths.push_back (copy.getNumSamples());
        }

        std::vector<int> lengths;
    };

    struct Case { int prepared; std::vector<int> blocks; std::vector<int> expected; };
    // With 512 prepared, a host block of 1000 gives two calls of 512 and 488 (1000 − 512). A 0
    // block still gives one call with an empty copy.
    const Case cases[] = {
        { 512, { 512, 128, 512 }, { 512, 128, 512 } },
        { 512, { 64, 200, 1, 512, 511 }, { 64, 200, 1, 512, 511 } },
        { 512, { 1000, 512 }, { 512, 488, 512 } },    // a larger block runs in pieces of the prepared size
        { 256, { 100, 0, 256 }, { 100, 0, 256 } },
    };

    for (const auto& c : cases)
    {
        auto* recorder = new InputRecorder();
        // Reserves capacity for all of a case's entries (at most 5), so the push_back calls made
        // during processing do not reallocate.
        recorder->lengths.reserve (16);
        hush::host::PluginHost host { std::unique_ptr<juce::AudioProcessor> (recorder) };
        host.prepare (rate, c.prepared);

        for (auto n : c.blocks)
        {
            // The seed is the block length; a length of 0 gives an empty two-channel buffer.
            auto block = testSignal (2, n, n);
            host.processBlock (block);
        }

        EXPECT_EQ (recorder->lengths, c.expected) << "prepared " << c.prepared;
    }
}
