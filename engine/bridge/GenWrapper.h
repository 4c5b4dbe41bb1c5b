#pragma once

#include "engine/gen/GenState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The bridge between the generated DSP kernel and the host: owns the kernel state and its buffers, the host
    parameters made from the kernel's parameter names, their state tree and undo manager, the lists that describe
    the parameters to the editor, and the callbacks through which the processor receives the kernel's outputs. */
class GenWrapper : public juce::AudioProcessorValueTreeState::Listener,
                   public juce::ValueTree::Listener
{
public:
    static constexpr int numKernelInputs = 2;
    static constexpr int numKernelOutputs = 4;
    static constexpr int numPlayheadFields = 14;

    GenWrapper (juce::AudioProcessor& processor, bool skipStateTreeSetup);
    ~GenWrapper() override;

    /** Builds the host parameters and the lists from the kernel's parameter names. Call once, after the first
        prepare. */
    void initParamTree();

    /** Rebuilds the kernel for a sample rate and block size, keeping the parameter values. Deferred to the next
        block when a block is being processed. Returns false when the request was refused (a sample rate that is not
        finite and positive, or a block size below 1) and the previous kernel stays. */
    bool prepare (double sampleRate, int blockSize);

    /** Runs one block in place: the first two channels are processed, at most the prepared block size of samples.
        Audio thread; never allocates or waits. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Writes a kernel parameter, clamped to its range; non-finite values are ignored. Any thread. */
    void setKernelParameter (int kernelIndex, double value) noexcept;
    /** Reads a kernel parameter's current value (-1 for an index that names none). Any thread. */
    double getKernelParameter (int kernelIndex) const noexcept
    {
        return kernelIndex >= 0 && kernelIndex < GenState::kNumParams ? parameterStore.value (kernelIndex) : -1.0;
    }

    /** Bit k stands for kernel output k. */
    static constexpr std::uint32_t allOutputs = (1u << numKernelOutputs) - 1;
    /** Names the outputs whose callbacks the processor needs from the next block on. An output left out gets no
        copy and no call; its host channel and its level are written as always. Every output until told otherwise.
        Audio thread, between blocks. */
    void setOutputCallbacksWanted (std::uint32_t outputs) noexcept { wantedCallbacks = outputs; }

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** True while a kernel exists that can process blocks. */
    bool hasKernel() const noexcept { return kernelState != nullptr; }
    /** The block size the kernel buffers hold (0 without a kernel). */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    std::function<void (int triggerIndex, int sampleIndex)> triggerCallback;
    std::atomic<bool> sleeping { false };
    std::array<std::atomic<float>, numKernelOutputs> outputPeakLevels {};
    std::array<std::function<void (int outputIndex, juce::AudioBuffer<float>& copy)>, numKernelOutputs> outputCallbacks;

private:
    // The parameter values outlive every kernel state: each state reads them from here, so a change written while a
    // state is being replaced is never lost, and no writer ever reaches a destroyed state.
    GenParameterStore parameterStore;
    std::unique_ptr<GenState> kernelState;
    std::vector<double> kernelInputs[numKernelInputs];
    std::vector<double> kernelOutputs[numKernelOutputs];
    int preparedBlockSize = 0;

public:
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;

    int latencyParameterIndex = -1;
    juce::MemoryBlock latencyValue;
    juce::AudioBuffer<float> outputCopy;

    juce::StringArray parameterKinds, parameterIds, parameterNames;
    juce::Array<int> parameterIndices;
    juce::Array<juce::StringArray> parameterItems;
    juce::StringArray parameterUnits;

    juce::StringArray playheadNames;
    juce::Array<int> playheadIndices;

    int parameterChangeIndex = -1;
    int blockSizeIndex = -1;
    juce::Array<int> triggerOutputs;

    const bool skipStateTreeSetup;

    int silentBlockCount = 0;
    int silentBlockLimit = 5;
    std::atomic<bool> sleepOnSilence { true };
    std::atomic<bool> prepareAgain { false };
    std::atomic<bool> preparing { false };
    std::atomic<bool> processing { false };
    std::atomic<double> pendingSampleRate { 44100.0 };
    std::atomic<int> pendingBlockSize { 512 };

    juce::ValueTree internals { "PluginSpecificInternals" };

    bool callbacksMuted = false;

private:
    bool prepareNow (double sampleRate, int blockSize);
    bool convertInputs (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void deliverOutputs (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void clearOutputCopy() noexcept;
    float* outputCopyFor (int numSamples) noexcept;

    // Samples at the start of outputCopy's channel that may not be zero; the rest of it is.
    int outputCopyUsed = 0;
    std::uint32_t wantedCallbacks = allOutputs;
    int hostIndexForId (const juce::String& parameterID) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenWrapper)
};
