#pragma once

// What the bridge's own tests reach behind its interface: they drive the parameter listener directly, from several
// threads at once, and watch the deferred prepare and the levels.

#include "engine/bridge/GenWrapper.h"

struct GenWrapperTestAccess
{
    /** A host parameter change as the parameter state reports it, on the calling thread. */
    static void parameterChanged (GenWrapper& wrapper, const juce::String& parameterID, float newValue)
    {
        wrapper.parameterChanged (parameterID, newValue);
    }

    /** True while a prepare asked for during a block waits for the next block. */
    static bool prepareIsWaiting (const GenWrapper& wrapper) { return wrapper.prepareAgain.load(); }

    /** Puts a level in place, so that a test sees whether a block wrote it. */
    static void setOutputLevel (GenWrapper& wrapper, int outputIndex, float level)
    {
        wrapper.outputPeakLevels[(size_t) outputIndex].store (level);
    }
};
