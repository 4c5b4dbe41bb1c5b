#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

class GenWrapper;
namespace ZelkPresetMenu { class Presets; }

/** The maker's processor base: turns a generated DSP kernel into a complete plug-in processor.
    It owns the preset manager and the parameter bridge, feeds the host transport into the kernel, runs the
    kernel in place and saves and restores the plug-in state. Subclasses receive the kernel's outputs, trigger
    events and input channels through three hooks that run on the audio thread. */
class ZelkAudioProcessor : public juce::AudioProcessor
{
public:
    /** Builds the processor. A null buses pointer gives one stereo input bus "Input" and one stereo output bus
        "Output"; initialPresetPath names a preset (inside the presets folder) to load when the preset manager first
        connects to the parameters, or is empty. */
    ZelkAudioProcessor (bool skipStateTreeSetup,
                        const juce::AudioProcessor::BusesProperties* buses,
                        const juce::String& initialPresetPath);
    ~ZelkAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** Restores a state as setStateInformation does, and tells whether it was applied: false when it was refused
        and nothing changed. */
    bool restoreState (const void* data, int sizeInBytes);

    void updateTrackProperties (const juce::AudioProcessor::TrackProperties&) override {}
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const override;

    /** Called after each block once per kernel output, with a copy of that output in channel 0. Audio thread. */
    virtual void genOutputCallback (int outputIndex, juce::AudioBuffer<float>& output);
    /** Called before the kernel runs, once per channel of the block, with a copy of the whole input. Audio thread. */
    virtual void inputChannelCallback (int channel, juce::AudioBuffer<float>& inputCopy);
    /** Called for every non-zero sample of a kernel trigger output. Audio thread. */
    virtual void genTriggerCallback (int triggerIndex, int sampleIndex);

    /** The preset manager and its bar; lives as long as the processor. */
    std::unique_ptr<ZelkPresetMenu::Presets> presets;
    /** The host parameters, their state and the kernel; there from the end of construction until destruction. */
    GenWrapper& getGenWrapper() noexcept { return *genWrapper; }
    const GenWrapper& getGenWrapper() const noexcept { return *genWrapper; }
    /** The undo history of the host parameters, or null while the processor is built or taken down (the preset
        manager, made first and removed last, may ask for it then). Message thread. */
    juce::UndoManager* getUndoManager() noexcept;

    /** True when both main buses carry the same set and that set is mono or stereo. */
    static bool isSupportedLayout (const juce::AudioProcessor::BusesLayout& layouts);

protected:
    /** Splits a block longer than the prepared block size into pieces no longer than it and calls process on each,
        so that nothing downstream ever sees more samples than its buffers hold. While it splits, the play head
        that blockPlayHead() returns reports each piece's own position. */
    template <typename Process>
    void forEachPreparedChunk (juce::AudioBuffer<float>& buffer, Process&& process);

    /** The play head to read for the block being processed: the host's, or a view of it moved to the current piece
        of a split block. */
    juce::AudioPlayHead* blockPlayHead() const noexcept;

    /** The block size of the last prepareToPlay (512 before the first one). */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    juce::AudioBuffer<float> inputCopy;

    /** Whether inputChannelCallback needs its copies. A subclass whose input hook ignores them clears it, and blocks
        then neither copy the input nor call the hook. */
    bool inputHookWanted = true;

private:
    // A play head that reports the host's position advanced by the offset of the piece being processed.
    class OffsetPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        juce::AudioPlayHead* host = nullptr;
        int offsetSamples = 0;
        double sampleRate = 44100.0;
    };

    // What a restored session said of a preset that it named but that could not be made current, and what the
    // preset manager held right after that restore.
    struct RestoredPreset
    {
        juce::String savedPath;
        bool savedModified = false;
        juce::String pathAfterRestore;
        bool modifiedAfterRestore = false;
    };

    // Flush-to-zero and denormals-are-zero for one block, set only when they are not already on.
    class FlushDenormalsForBlock
    {
    public:
        FlushDenormalsForBlock() noexcept;
        ~FlushDenormalsForBlock() noexcept;

    private:
       #if JUCE_USE_SSE_INTRINSICS
        unsigned int saved = 0;
        bool restore = false;
       #else
        std::optional<juce::ScopedNoDenormals> plain;
       #endif
    };

    static BusesProperties defaultBuses();
    void forgetRestoredPreset();
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    void writeTransportIntoKernel();

    // A play-head field the kernel reads, with the kernel parameter it feeds.
    struct TransportFeed
    {
        int field = 0;
        int kernelIndex = 0;
    };

    // Only the fields this kernel reads, found once the host parameters exist.
    std::array<TransportFeed, 14> transportFeeds {};
    int numTransportFeeds = 0;

    int preparedBlockSize = 512;
    double preparedSampleRate = 44100.0;
    int inputCopyChannels = 0;
    int inputCopyLength = 0;
    bool splittingBlock = false;
    OffsetPlayHead offsetPlayHead;

    std::unique_ptr<GenWrapper> genWrapper;

    juce::CriticalSection restoredPresetLock;
    std::optional<RestoredPreset> restoredPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkAudioProcessor)
};

template <typename Process>
void ZelkAudioProcessor::forEachPreparedChunk (juce::AudioBuffer<float>& buffer, Process&& process)
{
    const int total = buffer.getNumSamples();

    if (total <= preparedBlockSize || preparedBlockSize <= 0 || splittingBlock)
    {
        process (buffer);
        return;
    }

    splittingBlock = true;
    offsetPlayHead.host = getPlayHead();
    offsetPlayHead.sampleRate = preparedSampleRate;

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, total - start);
        // Refers to the host's channels; up to 32 channel pointers live inside the buffer object, so nothing is
        // allocated here.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        offsetPlayHead.offsetSamples = start;
        process (piece);
    }

    offsetPlayHead.offsetSamples = 0;
    splittingBlock = false;
}
