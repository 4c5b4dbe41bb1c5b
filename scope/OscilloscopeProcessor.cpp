/*
 * Runs the scope's capture cycle for each block. prepare sizes the store and a capture buffer, and
 * beginCapture arms a block. captureOutput then copies each modulation output into its channel,
 * and pushCapture hands the block to the store or passes on only its length. The three
 * audio-thread calls must come in that order within a block, and captureArmed ties them together.
 * captureWatched is fixed at arming and decides for the whole block whether samples are copied and
 * pushed.
 */
#include "OscilloscopeProcessor.h"

#include "OscilloscopeTestRunner.h"

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        constexpr int productChannelCount = 2;
    }

    Processor::Processor() : channelInfo (*this)
    {
        OscilloscopeTestRunner::runOncePerProcess();
        channelInfo.setChannelCounts (productChannelCount, 1);
    }

    Processor::~Processor() = default;

    void Processor::prepare (double sampleRate, int samplesPerBlock)
    {
        // A negative block size becomes 0, which gives an empty capture buffer and a capture
        // length of 0 for every block.
        samplesPerBlock = juce::jmax (0, samplesPerBlock);
        const auto channelCount = channelInfo.prepare (sampleRate, samplesPerBlock);

        // One null slot per channel the store reports; beginCapture arms only when this count is
        // exactly two, so any other count leaves capture off.
        captureSlots.clearQuick();
        captureSlots.insertMultiple (0, nullptr, channelCount);

        // setSize is skipped when the shape already matches; the clear below runs every time.
        if (captureBuffer.getNumChannels() != channelCount || captureBuffer.getNumSamples() != samplesPerBlock)
            captureBuffer.setSize (channelCount, samplesPerBlock);

        captureBuffer.clear();
    }

    int Processor::beginCapture (int numSamples) noexcept
    {
        // Example: with a 512-sample buffer, a block of 1024 captures 512 and a negative count
        // captures 0.
        const auto length = juce::jlimit (0, captureBuffer.getNumSamples(), numSamples);

        if (captureSlots.size() == productChannelCount)
        {
            captureArmed = true;
            captureChannelCount = productChannelCount;
            captureLength = length;
            // Decided once a block, so that a display attaching meanwhile never receives a block not copied.
            captureWatched = channelInfo.isWatched();
        }

        return length;
    }

    void Processor::captureOutput (int outputIndex, const juce::AudioBuffer<float>& output, int numSamples) noexcept
    {
        if (outputIndex < firstCapturedOutput || ! captureArmed || ! captureWatched)
            return;

        // With firstCapturedOutput at 2, output 2 lands in slot 0 and output 3 in slot 1.
        const int slot = outputIndex - firstCapturedOutput;

        if (slot >= captureSlots.size() || slot >= captureBuffer.getNumChannels() || output.getNumChannels() < 1)
            return;

        // Only channel 0 of the output is copied, over the shortest of the block, the output and
        // the buffer.
        const auto length = juce::jmin (numSamples, output.getNumSamples(), captureBuffer.getNumSamples());

        if (length > 0)
            captureBuffer.copyFrom (slot, 0, output, 0, 0, length);
    }

    void Processor::pushCapture (juce::AudioPlayHead* playHead) noexcept
    {
        if (! captureArmed)
            return;

        if (captureWatched)
        {
            // The buffer may still carry the cleared flag from prepare, so it is dropped before
            // the channels are handed over.
            captureBuffer.setNotClear();
            channelInfo.pushSamples (captureBuffer.getArrayOfReadPointers(),
                                     juce::jmin (captureChannelCount, captureBuffer.getNumChannels()),
                                     captureLength, playHead);
        }
        else
        {
            // An unwatched block still passes its length to the store, without copying any
            // samples.
            channelInfo.skipPush (captureLength);
        }

        captureArmed = false;
    }
}
