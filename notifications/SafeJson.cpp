#include "notifications/SafeJson.h"

namespace ZelkAudio::PluginNotifications
{
    bool isJsonSafeToParse (const juce::String& text, int maxDepth)
    {
        int depth = 0;
        int digitRun = 0;
        bool integerRun = false;
        bool inString = false;
        bool escaped = false;
        char previous = 0, beforePrevious = 0;

        // Byte by byte: every character that matters here is ASCII, and UTF-8 never repeats one inside a
        // multi-byte sequence.
        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        {
            const char c = *p;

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
                    // Fractions and exponents are read as doubles, whatever their length.
                    const bool exponentSign = (previous == '-' || previous == '+')
                                              && (beforePrevious == 'e' || beforePrevious == 'E');
                    integerRun = ! (previous == '.' || previous == 'e' || previous == 'E' || exponentSign);
                }

                if (integerRun && digitRun > maxJsonIntegerDigits)
                    return false;
            }
            else
            {
                digitRun = 0;

                if (c == '"')
                    inString = true;
                else if (c == '[' || c == '{')
                {
                    if (++depth > maxDepth)
                        return false;
                }
                else if (c == ']' || c == '}')
                    --depth;
            }

            beforePrevious = previous;
            previous = c;
        }

        return true;
    }

    juce::var parseShallowJson (const juce::String& text)
    {
        if (! isJsonSafeToParse (text))
            return {};

        return juce::JSON::parse (text);
    }

    std::optional<juce::String> textFromUTF8 (const void* data, size_t size)
    {
        if (size == 0)
            return juce::String();

        if (size > (size_t) std::numeric_limits<int>::max()
            || ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), (int) size))
            return std::nullopt;

        return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
    }
}
