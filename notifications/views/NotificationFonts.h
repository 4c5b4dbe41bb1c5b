#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ZelkAudio::PluginNotifications
{
    /** The bubble's and the panel's texts: the embedded Roboto Medium at height 14, made once. Callers copy it and
        set their own height. */
    const juce::Font& robotoMediumFont();

    /** The rows' body and date texts: the embedded Roboto Regular at height 14, made once. Callers copy it and set
        their own height. */
    const juce::Font& robotoRegularFont();
}
