#include "GenWrapper.h"

#include "GenParameterNames.h"
#include "GenValueTexts.h"
#include "SwitchParameter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
    const char* const playheadFieldNames[GenWrapper::numPlayheadFields] = {
        "playhead.bpm",
        "playhead.timeSigNumerator",
        "playhead.timeSigDenominator",
        "playhead.timeInSamples",
        "playhead.timeInSeconds",
        "playhead.editOriginTime",
        "playhead.ppqPosition",
        "playhead.ppqPositionOfLastBarStart",
        "playhead.frameRate",
        "playhead.isPlaying",
        "playhead.isRecording",
        "playhead.ppqLoopStart",
        "playhead.ppqLoopEnd",
        "playhead.isLooping",
    };

    double clampToKernelRange (int kernelIndex, double value) noexcept
    {
        const auto& info = GenState::parameterInfo (kernelIndex);
        return juce::jlimit (info.outputMin, info.outputMax, value);
    }

    bool isValidKernelIndex (int kernelIndex) noexcept
    {
        return kernelIndex >= 0 && kernelIndex < GenState::kNumParams;
    }

    // The block-edge loops below work on the samples' bit patterns, so that the compiler runs them several samples
    // wide; each gives exactly what the plain per-sample form gives, whatever the vector width chosen at run time.
   #if (defined (__x86_64__) || defined (__i386__)) && defined (__ELF__) && ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)
    #define HUSH_BLOCK_EDGE_WIDTHS __attribute__ ((target_clones ("avx2", "default")))
   #else
    #define HUSH_BLOCK_EDGE_WIDTHS
   #endif
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;

    std::uint32_t bitsOf (float sample) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    float floatOf (std::uint32_t bits) noexcept
    {
        float sample;
        std::memcpy (&sample, &bits, sizeof (sample));
        return sample;
    }

    // A host sample as the kernel takes it. A sample that is not finite becomes 0: it would stay in the filter
    // states until the next prepare. Collects in sound whether any sample differs from 0 (a NaN counts as sound).
    inline double kernelInputOf (float sample, std::uint32_t& sound) noexcept
    {
        const auto bits = bitsOf (sample);
        sound |= bits & magnitudeBits;
        const std::uint32_t keep = (bits & exponentBits) != exponentBits ? ~0u : 0u;
        return static_cast<double> (floatOf (bits & keep));
    }

    // Converts one host channel into a kernel input; returns whether any sample is sound.
    HUSH_BLOCK_EDGE_WIDTHS bool convertInput (const float* __restrict source, double* __restrict destination, int n) noexcept
    {
        std::uint32_t sound = 0;

        for (int i = 0; i < n; ++i)
            destination[i] = kernelInputOf (source[i], sound);

        return sound != 0;
    }

    // Both channels of a stereo block in one pass.
    HUSH_BLOCK_EDGE_WIDTHS bool convertStereoInput (const float* __restrict left, const float* __restrict right,
                                                    double* __restrict toLeft, double* __restrict toRight, int n) noexcept
    {
        std::uint32_t sound = 0;

        for (int i = 0; i < n; ++i)
        {
            toLeft[i] = kernelInputOf (left[i], sound);
            toRight[i] = kernelInputOf (right[i], sound);
        }

        return sound != 0;
    }

    // Keeps in largest the greatest magnitude seen: below the NaN patterns, magnitudes order like their bit patterns.
    inline void noteMagnitude (float sample, std::uint32_t& largest) noexcept
    {
        const auto magnitude = bitsOf (sample) & magnitudeBits;
        largest = magnitude > largest ? magnitude : largest;
    }

    // Converts a kernel output to single precision into one or two places and returns the largest absolute sample.
    HUSH_BLOCK_EDGE_WIDTHS float convertOutput (const double* source, float* destination, float* copy, int n) noexcept
    {
        std::uint32_t largest = 0;

        for (int i = 0; i < n; ++i)
        {
            const auto sample = static_cast<float> (source[i]);
            destination[i] = sample;
            copy[i] = sample;
            noteMagnitude (sample, largest);
        }

        return floatOf (largest);
    }

    // Both audio outputs into their host channels in one pass, with their levels.
    HUSH_BLOCK_EDGE_WIDTHS void convertStereoOutput (const double* __restrict left, const double* __restrict right,
                                                     float* __restrict toLeft, float* __restrict toRight, int n,
                                                     float* levels) noexcept
    {
        std::uint32_t largestLeft = 0, largestRight = 0;

        for (int i = 0; i < n; ++i)
        {
            const auto l = static_cast<float> (left[i]);
            const auto r = static_cast<float> (right[i]);
            toLeft[i] = l;
            toRight[i] = r;
            noteMagnitude (l, largestLeft);
            noteMagnitude (r, largestRight);
        }

        levels[0] = floatOf (largestLeft);
        levels[1] = floatOf (largestRight);
    }

    // The same without a level, for the modulation outputs, whose level is their first sample.
    HUSH_BLOCK_EDGE_WIDTHS void convertModulation (const double* source, float* destination, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            destination[i] = static_cast<float> (source[i]);
    }
}

GenWrapper::GenWrapper (juce::AudioProcessor& processor, bool skipSetup)
    : parameters (processor, &undoManager),
      skipStateTreeSetup (skipSetup)
{
    for (auto& level : outputPeakLevels)
        level.store (0.0f);
}

GenWrapper::~GenWrapper()
{
    internals.removeListener (this);
    parameters.state.removeListener (this);

    for (auto& id : parameterList.ids)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
void GenWrapper::initParamTree()
{
    for (auto* field : playheadFieldNames)
    {
        playheadFields.names.add (juce::String (field).replaceCharacter ('.', '_'));
        playheadFields.kernelIndices.add (-1);
    }

    for (int i = 0; i < GenState::kNumParams; ++i)
    {
        const auto& info = GenState::parameterInfo (i);
        const auto parsed = parseKernelParameterName (info.name);
        const auto minimum = static_cast<float> (info.outputMin);
        const auto maximum = static_cast<float> (info.outputMax);
        const auto current = getKernelParameter (i);
        const juce::ParameterID parameterId { parsed.id, parsed.version };

        std::unique_ptr<juce::RangedAudioParameter> parameter;

        if (parsed.kind == "slider" || parsed.kind == "float")
        {
            float interval = parsed.step;
            const float skew = skewForName (parsed.rest, interval);
            juce::NormalisableRange<float> range (minimum, maximum, interval, skew, false);
            const auto texts = GenValueTexts::textsForUnit (parsed.unit, parsed.step, minimum);

            parameter = std::make_unique<juce::AudioParameterFloat> (
                parameterId, parsed.displayName, range, static_cast<float> (current),
                juce::AudioParameterFloatAttributes()
                    .withLabel (GenValueTexts::getUnitLabel (parsed.unit))
                    .withStringFromValueFunction (texts.toText)
                    .withValueFromStringFunction (texts.fromText));
        }
        else if (parsed.kind == "list")
        {
            parameter = std::make_unique<juce::AudioParameterChoice> (
                parameterId, parsed.displayName, parsed.items, static_cast<int> (current));
        }
        else if (parsed.kind == "toggle" || parsed.kind == "bool")
        {
            const auto texts = GenValueTexts::stateTexts (parsed.unit);

            parameter = std::make_unique<SwitchParameter> (
                parameterId, parsed.displayName, current != 0.0,
                juce::AudioParameterBoolAttributes()
                    .withStringFromValueFunction (texts.toText)
                    .withValueFromStringFunction (texts.fromText));
        }
        else if (parsed.kind == "playhead")
        {
            // The match is exact, letter case included.
            for (int j = 0; j < playheadFields.names.size(); ++j)
            {
                if (playheadFields.names[j] == parsed.name)
                {
                    playheadFields.kernelIndices.set (j, i);
                    break;
                }
            }
        }
        else if (parsed.kind == "internal")
        {
            if (parsed.internalWord == "parameterchange")
                parameterChangeIndex = i;
            else if (parsed.internalWord == "blocksize")
                blockSizeIndex = i;
        }
        else if (parsed.kind == "latencysamples")
        {
            latencyParameterIndex = i;
            latencyValue.setSize (sizeof (double), true);
            setKernelParameter (i, 0.0);
        }

        if (parameter != nullptr)
        {
            parameters.createAndAddParameter (std::move (parameter));
            parameterList.kinds.add (parsed.kind);
            parameterList.ids.add (parsed.id);
            parameterList.names.add (parsed.displayName);
            parameterList.kernelIndices.add (i);
            parameterList.items.add (parsed.kind == "list" ? parsed.items : juce::StringArray());
            parameterList.units.add (parsed.unit);
            parameters.addParameterListener (parsed.id, this);
        }
    }

    if (! skipStateTreeSetup)
    {
        parameters.state = juce::ValueTree ("PARAMS");
        parameters.state.addListener (this);
    }

    triggerOutputs.clear();

    if (kernelState != nullptr)
        for (int k = 0; k < numKernelOutputs; ++k)
            if (juce::String (kernelState->outputNames[k]).contains ("sampleSpike_"))
                triggerOutputs.add (k);
}

int GenWrapper::getLatencySamples() const noexcept
{
    if (latencyParameterIndex >= 0 && hasKernel() && latencyValue.getSize() >= sizeof (double))
        return static_cast<int> (*static_cast<const double*> (latencyValue.getData()));

    return 0;
}

void GenWrapper::resetLatency() noexcept
{
    if (isValidKernelIndex (latencyParameterIndex))
        setKernelParameter (latencyParameterIndex, 0.0);
}

//==============================================================================
void GenWrapper::setOutputCallback (int outputIndex, OutputCallback callback)
{
    if (juce::isPositiveAndBelow (outputIndex, numKernelOutputs))
        outputCallbacks[(size_t) outputIndex] = std::move (callback);
}

void GenWrapper::setTriggerCallback (TriggerCallback callback)
{
    triggerCallback = std::move (callback);
}

//==============================================================================
void GenWrapper::setKernelParameter (int kernelIndex, double value) noexcept
{
    parameterStore.set (kernelIndex, value);
}

int GenWrapper::hostIndexForId (const juce::String& parameterID) const noexcept
{
    for (int p = 0; p < parameterList.ids.size(); ++p)
        if (parameterList.ids.getReference (p) == parameterID)
            return p;

    return -1;
}

void GenWrapper::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Runs on whichever thread changed the parameter, the audio thread included: no allocation, no lock.
    const auto p = hostIndexForId (parameterID);

    if (p < 0 || ! std::isfinite (newValue))
        return;

    const auto kernelIndex = parameterList.kernelIndices[p];

    if (! isValidKernelIndex (kernelIndex))
        return;

    const auto clamped = static_cast<float> (clampToKernelRange (kernelIndex, newValue));
    setKernelParameter (kernelIndex, clamped);

    if (isValidKernelIndex (parameterChangeIndex))
        setKernelParameter (parameterChangeIndex, clampToKernelRange (parameterChangeIndex, 1.0));
}

void GenWrapper::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (! internals.isValid() || tree.getParent() != internals)
        return;

    const int kernelIndex = tree.getProperty ("paramIndex", -1);
    const auto value = static_cast<float> (static_cast<double> (tree.getProperty ("value", 0.0)));

    if (isValidKernelIndex (kernelIndex) && std::isfinite (value))
        setKernelParameter (kernelIndex, clampToKernelRange (kernelIndex, value));
}

//==============================================================================
bool GenWrapper::prepare (double sampleRate, int blockSize)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || blockSize < 1)
        return false;

    pendingSampleRate = sampleRate;
    pendingBlockSize = blockSize;

    // Announce the prepare first, then look for a block in progress; process() does the same the other way round,
    // so with sequentially consistent flags at most one of the two goes ahead.
    if (preparing.exchange (true))
    {
        prepareAgain.store (true);
        return true;
    }

    if (processing.load())
    {
        prepareAgain.store (true);
        preparing.store (false);
        return true;
    }

    prepareAgain.store (false);
    const auto prepared = prepareNow (sampleRate, blockSize);
    preparing.store (false);
    return prepared;
}

bool GenWrapper::prepareNow (double sampleRate, int blockSize)
{
    auto releaseKernel = [this]
    {
        kernelState.reset();
        for (auto& b : kernelInputs)  std::vector<double>().swap (b);
        for (auto& b : kernelOutputs) std::vector<double>().swap (b);
        preparedBlockSize = 0;
    };

    auto newState = GenState::create (sampleRate, blockSize, &parameterStore);

    if (newState == nullptr)
    {
        // The kernel cannot run safely; blocks pass through unchanged until a later prepare succeeds.
        releaseKernel();
        return false;
    }

    try
    {
        std::vector<double> inputs[numKernelInputs], outputs[numKernelOutputs];

        for (auto& b : inputs)  b.assign ((size_t) blockSize, 0.0);
        for (auto& b : outputs) b.assign ((size_t) blockSize, 0.0);

        for (int i = 0; i < numKernelInputs; ++i)  kernelInputs[i].swap (inputs[i]);
        for (int i = 0; i < numKernelOutputs; ++i) kernelOutputs[i].swap (outputs[i]);
    }
    catch (const std::bad_alloc&)
    {
        releaseKernel();
        return false;
    }

    kernelState = std::move (newState);
    preparedBlockSize = blockSize;

    // Values survive a re-preparation as single-precision numbers, like every value the host hands over.
    for (int i = 0; i < GenState::kNumParams; ++i)
    {
        const auto value = parameterStore.get (i);
        const auto narrowed = static_cast<double> (static_cast<float> (value));

        if (narrowed != value)
            parameterStore.set (i, clampToKernelRange (i, narrowed));
    }

    if (isValidKernelIndex (blockSizeIndex))
        setKernelParameter (blockSizeIndex, clampToKernelRange (blockSizeIndex, static_cast<float> (blockSize)));

    return true;
}

void GenWrapper::prepareOutputCopy (int numSamples)
{
    if (outputCopy.getNumChannels() != 1 || outputCopy.getNumSamples() != numSamples)
        outputCopy.setSize (1, numSamples);
}

//==============================================================================
void GenWrapper::clearOutputCopy() noexcept
{
    if (! outputCopy.hasBeenCleared())
        outputCopy.clear();

    outputCopyUsed = 0;
}

bool GenWrapper::convertInputs (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int channels = buffer.getNumChannels();

    if (channels < 1)
    {
        for (auto& input : kernelInputs)
            std::fill (input.begin(), input.begin() + n, 0.0);

        return false;
    }

    if (channels >= 2)
        return convertStereoInput (buffer.getReadPointer (0), buffer.getReadPointer (1),
                                   kernelInputs[0].data(), kernelInputs[1].data(), n);

    const bool anyNonZero = convertInput (buffer.getReadPointer (0), kernelInputs[0].data(), n);

    // A mono track must sound like a stereo one with equal channels does on its first channel: the width stage
    // would otherwise blend a silent second channel into it.
    std::copy (kernelInputs[0].begin(), kernelInputs[0].begin() + n, kernelInputs[1].begin());
    return anyNonZero;
}

void GenWrapper::process (juce::AudioBuffer<float>& buffer)
{
    if (prepareAgain.load() && ! preparing.exchange (true))
    {
        if (prepareAgain.exchange (false))
            prepareNow (pendingSampleRate, pendingBlockSize);

        preparing.store (false);
    }

    processing.store (true);

    if (preparing.load() || kernelState == nullptr)
    {
        processing.store (false);
        return;
    }

    const int n = juce::jlimit (0, preparedBlockSize, buffer.getNumSamples());

    const bool anyNonZero = convertInputs (buffer, n);

    silentBlockCount = anyNonZero ? 0 : silentBlockCount + 1;

    if (silentBlockCount >= silentBlockLimit && sleepOnSilence.load())
    {
        sleeping.store (true, std::memory_order_relaxed);
        clearOutputCopy();

        for (auto& level : outputPeakLevels)
            level.store (0.0f, std::memory_order_relaxed);
    }
    else
    {
        // Levels and this flag are read on their own by the editor and order nothing; a full barrier for each would
        // cost more than the block edges themselves at small block sizes.
        sleeping.store (false, std::memory_order_relaxed);

        const double* inputs[numKernelInputs] = { kernelInputs[0].data(), kernelInputs[1].data() };
        double* outputs[numKernelOutputs] = { kernelOutputs[0].data(), kernelOutputs[1].data(),
                                              kernelOutputs[2].data(), kernelOutputs[3].data() };
        kernelState->perform (inputs, outputs, n);

        deliverOutputs (buffer, n);
    }

    if (isValidKernelIndex (parameterChangeIndex))
        setKernelParameter (parameterChangeIndex, clampToKernelRange (parameterChangeIndex, 0.0));

    // Publishes the block to a prepare that waits for it; only the announcement at the start needs a full barrier.
    processing.store (false, std::memory_order_release);
}

void GenWrapper::processWithoutCallbacks (juce::AudioBuffer<float>& buffer)
{
    callbacksMuted = true;
    process (buffer);
    callbacksMuted = false;
}

float* GenWrapper::outputCopyFor (int n) noexcept
{
    // Only the part that an earlier output (or a hook) may have written behind the block is cleared: the hook sees
    // what a full clear and copy would give it, at the cost of the block.
    auto* data = outputCopy.getWritePointer (0);

    const auto used = juce::jmin (outputCopyUsed, outputCopy.getNumSamples());

    if (used > n)
        juce::FloatVectorOperations::clear (data + n, used - n);

    outputCopyUsed = n;
    return data;
}

void GenWrapper::deliverOutputs (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int channels = buffer.getNumChannels();
    const bool canCopy = outputCopy.getNumChannels() > 0;
    const int copyLength = juce::jmin (n, outputCopy.getNumSamples());

    // A copy is made only for a callback that will receive it.
    auto calls = [this] (int k)
    {
        return ! callbacksMuted && (wantedCallbacks & (1u << k)) != 0 && outputCallbacks[(size_t) k];
    };

    auto callOutputCallback = [this] (int k)
    {
        outputCallbacks[(size_t) k] (k, outputCopy);
        // The hook may have written anywhere in it.
        outputCopyUsed = outputCopy.getNumSamples();
    };

    int k = 0;

    if (channels >= numKernelInputs && ! calls (0) && ! calls (1))
    {
        float levels[numKernelInputs];
        convertStereoOutput (kernelOutputs[0].data(), kernelOutputs[1].data(),
                             buffer.getWritePointer (0), buffer.getWritePointer (1), n, levels);

        for (int c = 0; c < numKernelInputs; ++c)
            outputPeakLevels[(size_t) c].store (levels[c], std::memory_order_relaxed);

        k = numKernelInputs;
    }

    for (; k < numKernelOutputs; ++k)
    {
        const auto* kernelOutput = kernelOutputs[k].data();
        const bool call = calls (k);

        if (k < numKernelInputs)
        {
            if (k < channels)
            {
                auto* destination = buffer.getWritePointer (k);
                // The hook's copy is written in the same pass; without one the samples go to the host twice.
                auto* copy = call && canCopy && copyLength == n ? outputCopyFor (copyLength) : destination;
                outputPeakLevels[(size_t) k].store (convertOutput (kernelOutput, destination, copy, n), std::memory_order_relaxed);

                if (call && canCopy && copy == destination)
                    std::copy (destination, destination + copyLength, outputCopyFor (copyLength));
            }
            else if (call)
            {
                clearOutputCopy();
            }

            if (call)
                callOutputCallback (k);
        }
        else if (triggerOutputs.contains (k))
        {
            const auto position = triggerOutputs.indexOf (k);

            if (triggerCallback)
                for (int i = 0; i < n; ++i)
                    if (kernelOutput[i] != 0.0)
                        triggerCallback (position, i);
        }
        else if (! call || ! canCopy)
        {
            // The level of a modulation output is its first sample, with its sign.
            outputPeakLevels[(size_t) k].store (n > 0 ? static_cast<float> (kernelOutput[0]) : 0.0f, std::memory_order_relaxed);

            if (call)
                callOutputCallback (k);
        }
        else
        {
            auto* destination = outputCopyFor (copyLength);
            convertModulation (kernelOutput, destination, copyLength);
            outputPeakLevels[(size_t) k].store (copyLength > 0 ? destination[0] : 0.0f, std::memory_order_relaxed);
            callOutputCallback (k);
        }
    }
}
