/*
 * Guards JUCE's JSON parser and repairs what it reads. isJsonSafeToParse scans the raw text once,
 * tracking strings, bracket depth and runs of digits. It refuses text that would nest too deep or
 * hold numbers JUCE cannot read without overflow. parseShallowJson parses only text that passes,
 * then rebuilds the result with every string put through repairJsonText.
 */
#include "notifications/SafeJson.h"

namespace ZelkAudio::PluginNotifications
{
    bool isJsonSafeToParse (const juce::String& text, int maxDepth)
    {
        int depth = 0;
        // digitRun counts the current run of digits outside strings; runLimit is chosen at its
        // first digit.
        int digitRun = 0;
        int runLimit = 0;
        bool inString = false;
        bool escaped = false;
        // The two characters before the current one, including those inside strings, decide what
        // kind of number a digit run is.
        char previous = 0, beforePrevious = 0;

        // Byte by byte: every character that matters here is ASCII, and UTF-8 never repeats one inside a
        // multi-byte sequence.
        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        {
            const char c = *p;

            // Inside a string only the closing quote matters; an escaped quote does not end it.
            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            }
            else if (c >= '0' && c <= '9')
            {
                if (digitRun++ == 0)
                {
                    // JUCE reads an integer part into a 64-bit integer and an exponent into an int, both without
                    // an overflow check; fraction digits beyond a double's precision are skipped safely, but only
                    // after a digit: "-.01" reads its digits as an integer.
                    const bool exponentSign = (previous == '-' || previous == '+')
                                              && (beforePrevious == 'e' || beforePrevious == 'E');

                    // Examples: in 1e12345 the run 12345 follows e and may have 4 digits, so it is
                    // refused. In 2.5 the 5 follows a dot after a digit and is unlimited. A run of
                    // 19 digits anywhere else exceeds 18.
                    if (previous == 'e' || previous == 'E' || exponentSign)
                        runLimit = maxJsonExponentDigits;
                    else if (previous == '.' && beforePrevious >= '0' && beforePrevious <= '9')
                        runLimit = std::numeric_limits<int>::max();
                    else
                        runLimit = maxJsonIntegerDigits;
                }

                if (digitRun > runLimit)
                    return false;
            }
            else
            {
                // Any other character ends a digit run. A minus is then refused unless it follows
                // e or E or a digit comes next: -.01 and "- 1" are refused, while -1 and 1e-5
                // pass.
                digitRun = 0;

                // JUCE takes whatever follows a minus sign as the number's first digit.
                if (c == '-' && ! (previous == 'e' || previous == 'E') && ! (p[1] >= '0' && p[1] <= '9'))
                    return false;

                if (c == '"')
                    inString = true;
                else if (c == '[' || c == '{')
                {
                    // With maxDepth 32, a 33rd bracket open at once is refused; closing brackets
                    // give depth back.
                    if (++depth > maxDepth)
                        return false;
                }
                else if (c == ']' || c == '}')
                    --depth;
            }

            beforePrevious = previous;
            previous = c;
        }

        // Unbalanced or otherwise invalid JSON can still pass; only the checks above are made
        // here.
        return true;
    }

    juce::String repairJsonText (const juce::String& text)
    {
        juce::String repaired;
        // Reserving the input's size up front avoids regrowing while characters are appended one
        // at a time.
        repaired.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            auto c = p.getAndAdvance();

            // A high surrogate followed by a low one becomes one code point: 0xD83D then 0xDE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate becomes U+FFFD,
            // and BEL is dropped.
            if (c >= 0xd800 && c <= 0xdbff && *p >= 0xdc00 && *p <= 0xdfff)
                c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);
            else if (c >= 0xd800 && c <= 0xdfff)
                c = 0xfffd;
            else if (c == 0x07)
                continue;

            repaired += juce::String::charToString (c);
        }

        return repaired;
    }

    namespace
    {
        juce::var repairStrings (const juce::var& value)
        {
            // Strings are repaired, and arrays and objects are copied with their contents
            // repaired, so the parsed value is not changed in place. Other values are returned as
            // they are. The depth check before parsing bounds this recursion.
            if (value.isString())
                return repairJsonText (value.toString());

            if (auto* array = value.getArray())
            {
                juce::Array<juce::var> copy;
                for (auto& element : *array)
                    copy.add (repairStrings (element));
                return copy;
            }

            if (auto* object = value.getDynamicObject())
            {
                auto copy = std::make_unique<juce::DynamicObject>();
                for (auto& property : object->getProperties())
                    copy->setProperty (property.name, repairStrings (property.value));
                return juce::var (copy.release());
            }

            return value;
        }
    }

    juce::var parseShallowJson (const juce::String& text)
    {
        // Unsafe text gives a void var without being parsed.
        if (! isJsonSafeToParse (text))
            return {};

        return repairStrings (juce::JSON::parse (text));
    }
}
