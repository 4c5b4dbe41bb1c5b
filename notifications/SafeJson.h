#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** JUCE's JSON parser recurses once per bracket (about 100,000 nested brackets overflow the stack) and writing
        deep values back out costs the square of the depth; nothing the service sends needs more than a few levels. */
    constexpr int maxJsonDepth = 32;

    /** Longest run of integer digits taken: JUCE's parser overflows a 64-bit integer on longer ones. */
    constexpr int maxJsonIntegerDigits = 18;
    /** Longest exponent taken: JUCE reads it into an int without an overflow check. */
    constexpr int maxJsonExponentDigits = 4;

    /** True when text can go to juce::JSON::parse: no bracket outside strings deeper than maxDepth, and no
        integer part or exponent (outside strings) longer than JUCE's parser can hold. */
    bool isJsonSafeToParse (const juce::String& text, int maxDepth = maxJsonDepth);

    /** JUCE's JSON writer escapes a character beyond U+FFFF as a surrogate pair, which its reader turns into two
        separate (invalid) characters, and writes BEL as "\a", which reads back as "a". This joins such pairs, turns
        a lone surrogate into U+FFFD and drops BEL, so a string survives the cache unchanged. */
    juce::String repairJsonText (const juce::String& text);

    /** juce::JSON::parse of text with every string repaired as above, or a void value when the text is not safe
        to parse (see above). */
    juce::var parseShallowJson (const juce::String& text);
}
