#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace hush::host
{
    /** A play head whose fields a test or a tool sets one by one; each field is optional, like a real host's. */
    class ScriptedPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        /** False makes the play head report no position at all. */
        bool hasPosition = true;
        std::optional<double> bpm;
        std::optional<juce::AudioPlayHead::TimeSignature> timeSignature;
        std::optional<juce::int64> timeInSamples;
        std::optional<double> ppqPosition;
        std::optional<juce::AudioPlayHead::LoopPoints> loopPoints;
        bool playing = false;
        bool recording = false;
        bool looping = false;

        /** Moves the positions that are set forward by a block, as a playing transport does. */
        void advance (int numSamples, double sampleRate);
    };

    /** What the host knows of one parameter, in the parameter's own units. */
    struct ParameterDescription
    {
        juce::String id, name, unit;
        float minimum = 0, maximum = 1, defaultValue = 0;
        /** True when only whole numbers are values (choices, switches, steps of 1). */
        bool wholeNumbers = false;
        /** The texts of the values minimum, minimum + 1, ... where each has a name of its own: a choice's items,
            a switch's two states, named steps such as note values. Empty for plain numbers. */
        juce::StringArray valueTexts;
    };

    /** Drives a plug-in processor the way a host wrapper does: bus layout, preparation, blocks with a play head,
        parameter changes between blocks by parameter ID, and the state chunk. */
    class PluginHost
    {
    public:
        /** Hosts the product processor from the plug-in's entry function. */
        PluginHost();
        explicit PluginHost (std::unique_ptr<juce::AudioProcessor> processor);
        ~PluginHost();

        /** Asks for a mono (1) or stereo (2) layout on both sides; false when the processor refuses it. */
        bool setChannelLayout (int inputChannels, int outputChannels);
        /** Asks for any layout; false when the processor refuses it. */
        bool setLayout (const juce::AudioProcessor::BusesLayout& layout);

        void prepare (double sampleRate, int maximumBlockSize);
        /** One block, under the processor's callback lock, with the play head in place. With
            reprepareForLargerBlocks set, a block larger than any prepared so far first re-prepares, as one host
            wrapper does; other wrappers never do. A playing transport moves on afterwards. */
        void processBlock (juce::AudioBuffer<float>& buffer);

        /** Processes a whole buffer in blocks of blockSize, in place. */
        void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize,
                              const std::function<void (int done, int total)>& progress = {});

        /** Sets a parameter by its ID to a value in its own units (an index for a choice, 0 or 1 for a switch);
            false for an unknown ID or a value that is not finite. */
        bool setParameter (const juce::String& id, float value);
        /** The parameter's value in its own units, or nullopt for an unknown ID. */
        std::optional<float> getParameter (const juce::String& id) const;
        juce::RangedAudioParameter* findParameter (const juce::String& id) const;
        std::vector<ParameterDescription> describeParameters() const;

        juce::MemoryBlock getState();
        void setState (const juce::MemoryBlock& state);

        juce::AudioProcessor& processor() noexcept { return *plugin; }
        ScriptedPlayHead& playHead() noexcept { return transport; }
        /** Hands the processor no play head at all (nullptr), or the scripted one again. */
        void usePlayHead (bool use);

        bool reprepareForLargerBlocks = false;
        double getSampleRate() const noexcept { return sampleRate; }
        int getLargestPreparedBlock() const noexcept { return largestPrepared; }

    private:
        std::unique_ptr<juce::AudioProcessor> plugin;
        ScriptedPlayHead transport;
        juce::MidiBuffer midi;
        double sampleRate = 44100.0;
        int largestPrepared = 0;
    };
}
