#include "engine/HushSwayMachineAudioProcessor.h"

// The host wrapper obtains every processor through this function and owns what it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HushSwayMachineAudioProcessor();
}
