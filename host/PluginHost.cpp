/*
 * Hosts a JUCE processor the way a host wrapper would. ScriptedPlayHead reports only the transport
 * fields that have been set, and PluginHost hands it to the processor as its play head. PluginHost
 * then picks the bus layout, prepares the processor, runs blocks under the processor's callback
 * lock and moves the transport on after each block. It also reads and writes parameters by ID in
 * their own units, describes them, and saves or restores the state chunk. processBlock relies on
 * the sample rate and largest block size that prepare records.
 */
#include "PluginHost.h"

#include <cmath>

// The plug-in's entry function; the default constructor hosts the processor it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace hush::host
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
    {
        // An empty Optional means the processor sees no position at all, not just an empty one.
        if (! hasPosition)
            return {};

        PositionInfo info;
        // Only fields that were set are copied, so unset ones stay absent from PositionInfo, as
        // with a host that does not report them.
        if (bpm)           info.setBpm (*bpm);
        if (timeSignature) info.setTimeSignature (*timeSignature);
        if (timeInSamples) info.setTimeInSamples (*timeInSamples);
        if (ppqPosition)   info.setPpqPosition (*ppqPosition);
        if (loopPoints)    info.setLoopPoints (*loopPoints);
        info.setIsPlaying (playing);
        info.setIsRecording (recording);
        info.setIsLooping (looping);
        return info;
    }

    void ScriptedPlayHead::advance (int numSamples, double rate)
    {
        // A stopped transport stays put, and a rate of zero or less would break the seconds
        // calculation below.
        if (! playing || rate <= 0.0)
            return;

        if (timeInSamples)
            *timeInSamples += numSamples;

        // Seconds (numSamples / rate) times beats per second (bpm / 60). For example, 512 samples
        // at 48000 Hz and 120 bpm is 0.010667 s * 2 = 0.02133 quarter notes.
        if (ppqPosition && bpm)
            *ppqPosition += numSamples / rate * *bpm / 60.0;
    }

    //==============================================================================
    PluginHost::PluginHost() : PluginHost (std::unique_ptr<juce::AudioProcessor> (createPluginFilter())) {}

    PluginHost::PluginHost (std::unique_ptr<juce::AudioProcessor> p) : plugin (std::move (p))
    {
        // The processor gets the scripted play head from the start; usePlayHead can take it away.
        plugin->setPlayHead (&transport);
    }

    PluginHost::~PluginHost()
    {
        plugin->releaseResources();
        // transport is declared after plugin, so it is destroyed first; clearing the pointer keeps
        // the processor from holding a play head that is gone.
        plugin->setPlayHead (nullptr);
    }

    void PluginHost::usePlayHead (bool use)
    {
        plugin->setPlayHead (use ? &transport : nullptr);
    }

    bool PluginHost::setLayout (const juce::AudioProcessor::BusesLayout& layout)
    {
        return plugin->setBusesLayout (layout);
    }

    bool PluginHost::setChannelLayout (int inputChannels, int outputChannels)
    {
        auto setFor = [] (int channels)
        {
            // Zero channels disables that side; otherwise 1 gives mono and 2 gives stereo.
            return channels == 0 ? juce::AudioChannelSet::disabled()
                                 : juce::AudioChannelSet::canonicalChannelSet (channels);
        };

        // Exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (setFor (inputChannels));
        layout.outputBuses.add (setFor (outputChannels));
        return setLayout (layout);
    }

    void PluginHost::prepare (double rate, int maximumBlockSize)
    {
        // Like a host wrapper, never change the processor's settings under a running block.
        const juce::ScopedLock lock (plugin->getCallbackLock());
        // Both are kept for processBlock: the rate drives the transport and the size is the
        // threshold for re-preparing.
        sampleRate = rate;
        largestPrepared = maximumBlockSize;
        // Set before prepareToPlay so the processor's own rate and block size already read the new
        // values inside it.
        plugin->setRateAndBufferSizeDetails (rate, maximumBlockSize);
        plugin->prepareToPlay (rate, maximumBlockSize);
    }

    void PluginHost::processBlock (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();

        // The lock is re-entrant, so prepare below can take it again on the same thread.
        const juce::ScopedLock lock (plugin->getCallbackLock());

        // For example, with 512 prepared, a 1024-sample block re-prepares at 1024; a later
        // 768-sample block does not.
        if (reprepareForLargerBlocks && n > largestPrepared)
            prepare (sampleRate, n);

        // No MIDI goes in, and nothing the processor left in the buffer last block is fed back.
        midi.clear();
        plugin->processBlock (buffer, midi);
        // Advancing after the call lets the processor see the position of the block's start.
        transport.advance (n, sampleRate);
    }

    void PluginHost::processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize,
                                      const std::function<void (int, int)>& progress)
    {
        const int total = buffer.getNumSamples();
        // A block size of zero or less would never move start forward.
        blockSize = juce::jmax (1, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            // The last block takes what remains. For example, 1000 samples in blocks of 256 gives
            // 256, 256, 256 and 232.
            const int length = juce::jmin (blockSize, total - start);
            // The block refers to the caller's channel data at offset start, so processing happens
            // in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processBlock (block);

            if (progress)
                progress (start + length, total);
        }
    }

    juce::RangedAudioParameter* PluginHost::findParameter (const juce::String& id) const
    {
        // Only ranged parameters are matched; the first with the ID wins.
        for (auto* parameter : plugin->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == id)
                    return ranged;

        return nullptr;
    }

    bool PluginHost::setParameter (const juce::String& id, float value)
    {
        auto* parameter = findParameter (id);

        // Nothing is sent, not even a gesture, for an unknown ID or a NaN or infinite value.
        if (parameter == nullptr || ! std::isfinite (value))
            return false;

        parameter->beginChangeGesture();
        // The value is converted from its own units to the normalised 0..1 that the parameter
        // stores.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
        return true;
    }

    std::optional<float> PluginHost::getParameter (const juce::String& id) const
    {
        if (auto* parameter = findParameter (id))
            return parameter->convertFrom0to1 (parameter->getValue());

        return std::nullopt;
    }

    namespace
    {
        bool isPlainNumber (const juce::String& text)
        {
            const auto t = text.trim();
            // "12" and "-0.5" count as numbers; "-", "1/4" and "3 dB" do not.
            return t.isNotEmpty() && t.containsOnly ("0123456789.-+") && t.containsAnyOf ("0123456789");
        }

        // A parameter's whole values read as names when none of their texts is a bare number; a range with many
        // steps is numeric whatever its texts say.
        juce::StringArray namedValues (juce::RangedAudioParameter& parameter)
        {
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
                return choice->choices;

            const auto& range = parameter.getNormalisableRange();
            constexpr float mostNamedSteps = 64.0f;

            // A fractional step, a fractional start or more than 64 steps means plain numbers;
            // switches pass whatever their range.
            if (range.interval != 1.0f || std::floor (range.start) != range.start || range.end - range.start > mostNamedSteps)
                if (dynamic_cast<juce::AudioParameterBool*> (&parameter) == nullptr)
                    return {};

            juce::StringArray texts;

            for (auto value = range.start; value <= range.end; value += 1.0f)
            {
                // Each whole value is turned into its normalised position and asked for its text,
                // capped at 100 characters.
                const auto text = parameter.getText (parameter.convertTo0to1 (value), 100);

                // One bare number or one repeated text makes the whole list empty. For example,
                // "1/4", "1/8" is kept, but "0", "1" is not.
                if (isPlainNumber (text) || texts.contains (text))
                    return {};

                texts.add (text);
            }

            return texts;
        }
    }

    std::vector<ParameterDescription> PluginHost::describeParameters() const
    {
        std::vector<ParameterDescription> result;

        for (auto* parameter : plugin->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            ParameterDescription d;
            d.id = ranged->getParameterID();
            d.name = ranged->getName (100);
            d.unit = ranged->getLabel();
            const auto& range = ranged->getNormalisableRange();
            d.minimum = range.start;
            d.maximum = range.end;
            // The default is stored normalised, so it is converted back to units.
            d.defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());

            // The step must be a whole number of at least 1 and the start whole. A step of 2 from
            // 0 qualifies; a step of 0.5, or 0 for a continuous range, does not.
            d.wholeNumbers = range.interval >= 1.0f && std::floor (range.interval) == range.interval
                             && std::floor (range.start) == range.start;
            d.valueTexts = namedValues (*ranged);

            result.push_back (d);
        }

        return result;
    }

    juce::MemoryBlock PluginHost::getState()
    {
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        return block;
    }

    void PluginHost::setState (const juce::MemoryBlock& state)
    {
        // The size is narrowed to int for the processor's interface.
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
}
