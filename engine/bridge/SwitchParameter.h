#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A host on/off parameter that only ever holds 0 or 1. JUCE's own keeps whatever raw value a host or a restore
    hands it (say 0.21) and reports it back, so a host would show and automate a switch between its two states;
    this one settles on the state the raw value means as soon as it is set. Settling changes no state, so nothing
    that listens (the kernel, change tracking) hears of it. */
class SwitchParameter : public juce::AudioParameterBool,
                        private juce::AudioProcessorParameter::Listener
{
public:
    SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue,
                     const juce::AudioParameterBoolAttributes& attributes)
        : juce::AudioParameterBool (parameterId, parameterName, defaultValue, attributes)
    {
        addListener (this);
    }

    ~SwitchParameter() override { removeListener (this); }

    /** The state a raw value means. */
    static float settled (float rawValue) noexcept { return rawValue >= 0.5f ? 1.0f : 0.0f; }

private:
    // Every host wrapper and the parameter state notify the parameter's listeners after a raw set, on the thread
    // that set it, the audio thread included: this only stores a number.
    void parameterValueChanged (int, float newValue) override
    {
        if (newValue != settled (newValue))
            static_cast<juce::AudioProcessorParameter&> (*this).setValue (settled (newValue));
    }

    void parameterGestureChanged (int, bool) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchParameter)
};
