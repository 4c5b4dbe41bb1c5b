#include "notifications/model/SafeJson.h"

#include <string_view>
#include <unordered_set>

namespace ZelkAudio::PluginNotifications
{
    bool isJsonSafeToParse (const juce::String& text, int maxDepth)
    {
        int depth = 0;
        int digitRun = 0;
        int runLimit = 0;
        char quote = 0;   // the quote that opened the string the scan is in; JUCE takes '...' strings too
        bool escaped = false;
        char previous = 0, beforePrevious = 0;

        // Names as written (two spellings of one name count twice, which errs on the safe side).
        std::unordered_set<std::string_view> names;
        const char* stringStart = nullptr;
        std::string_view lastString;

        // Byte by byte: every character that matters here is ASCII, and UTF-8 never repeats one inside a
        // multi-byte sequence.
        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        {
            const char c = *p;

            if (quote != 0)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == quote)
                {
                    quote = 0;
                    lastString = std::string_view (stringStart, (size_t) (p - stringStart));
                }
            }
            else if (c == ':')
            {
                // The string before a colon is a property name.
                digitRun = 0;
                names.insert (lastString);

                if ((int) names.size() > maxJsonPropertyNames)
                    return false;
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
                digitRun = 0;

                // JUCE takes whatever follows a minus sign as the number's first digit.
                if (c == '-' && ! (previous == 'e' || previous == 'E') && ! (p[1] >= '0' && p[1] <= '9'))
                    return false;

                if (c == '"' || c == '\'')
                {
                    quote = c;
                    stringStart = p + 1;
                }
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

    namespace
    {
        // Work between two questions whether to stop: a few milliseconds at most.
        constexpr int stopCheckInterval = 1 << 16;

        bool stopRequested (const StopCheck& shouldStop)
        {
            return shouldStop && shouldStop();
        }

        // BEL, or the UTF-8 form of a surrogate (ED A0..BF): JUCE's strings hold such characters as it parsed them.
        bool needsRepair (const juce::String& text)
        {
            for (auto* p = text.toRawUTF8(); *p != 0; ++p)
                if (*p == 0x07 || ((juce::uint8) p[0] == 0xed && (juce::uint8) p[1] >= 0xa0))
                    return true;

            return false;
        }
    }

    juce::String repairJsonText (const juce::String& text, const StopCheck& shouldStop)
    {
        if (! needsRepair (text))
            return text;

        // Built as bytes and made a string once: appending to a juce::String rescans it every time.
        juce::MemoryOutputStream repaired (text.getNumBytesAsUTF8() + 1);
        int sinceCheck = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            if (++sinceCheck == stopCheckInterval)
            {
                sinceCheck = 0;

                if (stopRequested (shouldStop))
                    return {};
            }

            auto c = p.getAndAdvance();

            if (c >= 0xd800 && c <= 0xdbff && *p >= 0xdc00 && *p <= 0xdfff)
                c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);
            else if (c >= 0xd800 && c <= 0xdfff)
                c = 0xfffd;
            else if (c == 0x07)
                continue;

            repaired.appendUTF8Char (c);
        }

        return repaired.toUTF8();
    }

    namespace
    {
        // In place: the value was just parsed and is nobody else's, and rebuilding an object property by property
        // would cost the square of its size (each set searches the names already there). False when stopped.
        bool repairStrings (juce::var& value, const StopCheck& shouldStop)
        {
            if (value.isString())
            {
                value = repairJsonText (value.toString(), shouldStop);
                return ! stopRequested (shouldStop);
            }

            if (auto* array = value.getArray())
            {
                for (auto& element : *array)
                    if (! repairStrings (element, shouldStop))
                        return false;
            }
            else if (auto* object = value.getDynamicObject())
            {
                auto& properties = object->getProperties();

                for (int i = 0; i < properties.size(); ++i)
                    if (! repairStrings (*properties.getVarPointerAt (i), shouldStop))
                        return false;
            }

            return true;
        }
    }

    juce::var parseShallowJson (const juce::String& text, const StopCheck& shouldStop)
    {
        if (! isJsonSafeToParse (text) || stopRequested (shouldStop))
            return {};

        auto parsed = juce::JSON::parse (text);

        if (stopRequested (shouldStop) || ! repairStrings (parsed, shouldStop))
            return {};

        return parsed;
    }
}
