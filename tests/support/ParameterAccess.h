#pragma once

// Reaching a processor's host parameters by ID in their own units, as a host or a control does.

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>

namespace hush::test
{
    inline juce::RangedAudioParameter& parameter (juce::AudioProcessor& p, const juce::String& id)
    {
        for (auto* candidate : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // Through the normalised value, notifying every listener at once.
    inline void set (juce::AudioProcessor& p, const juce::String& id, float value)
    {
        auto& param = parameter (p, id);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }

    inline float get (juce::AudioProcessor& p, const juce::String& id)
    {
        auto& param = parameter (p, id);
        return param.convertFrom0to1 (param.getValue());
    }
} // namespace hush::test
