#pragma once

#include "engine/HushSwayMachineAudioProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace hush::fuzz
{
    /** One product processor for a whole fuzzing run: a processor per input would spend the run constructing
        kernels. Built on first use and never destroyed, as libFuzzer may exit from any thread. */
    inline HushSwayMachineAudioProcessor& processor()
    {
        struct Fixture
        {
            juce::ScopedJuceInitialiser_GUI juce;
            HushSwayMachineAudioProcessor processor;
        };

        static auto* instance = new Fixture();
        return instance->processor;
    }
}
