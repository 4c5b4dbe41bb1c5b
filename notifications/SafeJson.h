#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** JUCE's JSON parser recurses once per bracket (about 100,000 nested brackets overflow the stack) and writing
        deep values back out costs the square of the depth; nothing the service sends needs more than a few levels. */
    constexpr int maxJsonDepth = 32;

    /** True when no bracket in text, outside strings, lies deeper than maxDepth. */
    bool isJsonDepthWithin (const juce::String& text, int maxDepth = maxJsonDepth);

    /** juce::JSON::parse of text, or a void value when the text nests deeper than maxJsonDepth. */
    juce::var parseShallowJson (const juce::String& text);
}
