#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace ZelkAudio::PluginNotifications
{
    /** JUCE's JSON parser recurses once per bracket (about 100,000 nested brackets overflow the stack) and writing
        deep values back out costs the square of the depth; nothing the service sends needs more than a few levels. */
    constexpr int maxJsonDepth = 32;

    /** Longest run of integer digits taken: JUCE's parser overflows a 64-bit integer on longer ones. */
    constexpr int maxJsonIntegerDigits = 18;
    /** Longest exponent taken: JUCE reads it into an int without an overflow check. */
    constexpr int maxJsonExponentDigits = 4;

    /** Most distinct property names taken in one text. JUCE keeps every name in a sorted, process-wide pool and
        an object's properties in a list it searches at every insertion: 100,000 distinct names in a 1 MiB answer
        took seconds. A notification has eight. */
    constexpr int maxJsonPropertyNames = 1024;

    /** True when text can go to juce::JSON::parse: no bracket outside strings deeper than maxDepth, no integer
        part or exponent (outside strings) longer than JUCE's parser can hold, and no more than
        maxJsonPropertyNames distinct property names. */
    bool isJsonSafeToParse (const juce::String& text, int maxDepth = maxJsonDepth);

    /** Asked now and then during long work on a worker thread; true means give up at once. An empty one never
        stops. */
    using StopCheck = std::function<bool()>;

    /** JUCE's JSON writer escapes a character beyond U+FFFF as a surrogate pair, which its reader turns into two
        separate (invalid) characters, and writes BEL as "\a", which reads back as "a". This joins such pairs, turns
        a lone surrogate into U+FFFD and drops BEL, so a string survives the cache unchanged. Linear in the text;
        the result is unusable once shouldStop said true. */
    juce::String repairJsonText (const juce::String& text, const StopCheck& shouldStop = {});

    /** juce::JSON::parse of text with every string repaired as above, or a void value when the text is not safe
        to parse (see above) or shouldStop said true. */
    juce::var parseShallowJson (const juce::String& text, const StopCheck& shouldStop = {});
}
