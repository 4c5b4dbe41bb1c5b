#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ZelkAudio
{
    /** The font of control names, made once from the embedded face (with its tightened letter spacing). Callers copy
        it and set their own height. */
    const juce::Font& getNameFont();

    /** The font of value read-outs, made once from the embedded face. Callers copy it and set their own height. */
    const juce::Font& getValueFont();
}
