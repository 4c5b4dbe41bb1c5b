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
    the parameters to the editor, and the hooks through which the processor receives the kernel's outputs. */
class GenWrapper : private juce::AudioProcessorValueTreeState::Listener,
                   private juce::ValueTree::Listener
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

    /** Sizes the copy of an output that the output hooks receive: one channel of this many samples. Allocates;
        never while a block runs. */
    void prepareOutputCopy (int numSamples);

    /** Runs one block in place: the first two channels are processed, at most the prepared block size of samples.
        Audio thread; never allocates or waits. */
    void process (juce::AudioBuffer<float>& buffer);
    /** Runs one block as process() does but calls no output hook: for a block whose outputs nobody should see,
        such as the warm-up after a prepare. Never while another block runs. */
    void processWithoutCallbacks (juce::AudioBuffer<float>& buffer);

    /** True while a kernel exists that can process blocks. */
    bool hasKernel() const noexcept { return kernelState != nullptr; }
    /** The block size the kernel buffers hold (0 without a kernel). */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    //==============================================================================
    /** Writes a kernel parameter, clamped to its range; non-finite values are ignored. Any thread. */
    void setKernelParameter (int kernelIndex, double value) noexcept;
    /** Reads a kernel parameter's current value (-1 for an index that names none). Any thread. */
    double getKernelParameter (int kernelIndex) const noexcept
    {
        return kernelIndex >= 0 && kernelIndex < GenState::kNumParams ? parameterStore.value (kernelIndex) : -1.0;
    }

    /** The host parameters with their state tree; changes to them reach the kernel. */
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    /** The undo history of the host parameters. Message thread. */
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    /** The tree of kernel values that are no host parameter but are saved with the state: one child per value,
        with the properties "paramIndex" and "value". A change of "value" reaches the kernel. */
    juce::ValueTree getInternals() const { return internals; }

    /** The host parameters as the editor lays them out, one entry per parameter in each list, in host order. */
    struct ParameterList
    {
        juce::StringArray kinds, ids, names;
        juce::Array<int> kernelIndices;
        juce::Array<juce::StringArray> items;
        juce::StringArray units;
    };
    const ParameterList& getParameterList() const noexcept { return parameterList; }

    /** The host's play-head fields in their fixed order, with the kernel parameter each feeds (-1 for none). */
    struct PlayheadFields
    {
        juce::StringArray names;
        juce::Array<int> kernelIndices;
    };
    const PlayheadFields& getPlayheadFields() const noexcept { return playheadFields; }

    /** The latency the kernel reports, in samples (0 when it reports none). */
    int getLatencySamples() const noexcept;
    /** Sets the kernel's latency value back to none, for a new run after a prepare. */
    void resetLatency() noexcept;

    //==============================================================================
    /** Receives a copy of kernel output outputIndex in channel 0 of copy, after each block. Audio thread. */
    using OutputCallback = std::function<void (int outputIndex, juce::AudioBuffer<float>& copy)>;
    /** Receives every non-zero sample of a kernel trigger output. Audio thread. */
    using TriggerCallback = std::function<void (int triggerIndex, int sampleIndex)>;

    /** Set before blocks run; a null callback is not called. */
    void setOutputCallback (int outputIndex, OutputCallback callback);
    void setTriggerCallback (TriggerCallback callback);

    /** Bit k stands for kernel output k. */
    static constexpr std::uint32_t allOutputs = (1u << numKernelOutputs) - 1;
    /** Names the outputs whose callbacks the processor needs from the next block on. An output left out gets no
        copy and no call; its host channel and its level are written as always. Every output until told otherwise.
        Audio thread, between blocks. */
    void setOutputCallbacksWanted (std::uint32_t outputs) noexcept { wantedCallbacks = outputs; }

    /** The largest magnitude of an audio output in the last block, or the first sample of a modulation output.
        Any thread. */
    float getOutputLevel (int outputIndex) const noexcept { return outputPeakLevels[(size_t) outputIndex].load(); }

    /** Whether the kernel may stop running after a few silent blocks (it does by default). */
    void setSleepOnSilence (bool shouldSleep) noexcept { sleepOnSilence.store (shouldSleep); }
    /** True while the kernel sleeps through silence. Any thread. */
    bool isSleeping() const noexcept { return sleeping.load(); }

private:
    friend struct GenWrapperTestAccess;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    bool prepareNow (double sampleRate, int blockSize);
    bool convertInputs (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void deliverOutputs (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void clearOutputCopy() noexcept;
    float* outputCopyFor (int numSamples) noexcept;
    int hostIndexForId (const juce::String& parameterID) const noexcept;

    // The parameter values outlive every kernel state: each state reads them from here, so a change written while a
    // state is being replaced is never lost, and no writer ever reaches a destroyed state.
    GenParameterStore parameterStore;
    std::unique_ptr<GenState> kernelState;
    std::vector<double> kernelInputs[numKernelInputs];
    std::vector<double> kernelOutputs[numKernelOutputs];
    int preparedBlockSize = 0;

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree internals { "PluginSpecificInternals" };
    const bool skipStateTreeSetup;

    ParameterList parameterList;
    PlayheadFields playheadFields;

    int latencyParameterIndex = -1;
    juce::MemoryBlock latencyValue;
    int parameterChangeIndex = -1;
    int blockSizeIndex = -1;
    juce::Array<int> triggerOutputs;

    TriggerCallback triggerCallback;
    std::array<OutputCallback, numKernelOutputs> outputCallbacks;
    std::uint32_t wantedCallbacks = allOutputs;
    bool callbacksMuted = false;

    juce::AudioBuffer<float> outputCopy;
    // Samples at the start of outputCopy's channel that may not be zero; the rest of it is.
    int outputCopyUsed = 0;

    std::array<std::atomic<float>, numKernelOutputs> outputPeakLevels {};
    std::atomic<bool> sleeping { false };
    std::atomic<bool> sleepOnSilence { true };
    int silentBlockCount = 0;
    int silentBlockLimit = 5;

    // A prepare and a block never run the kernel at once; a prepare asked for during a block waits for the next.
    std::atomic<bool> prepareAgain { false };
    std::atomic<bool> preparing { false };
    std::atomic<bool> processing { false };
    std::atomic<double> pendingSampleRate { 44100.0 };
    std::atomic<int> pendingBlockSize { 512 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenWrapper)
};
