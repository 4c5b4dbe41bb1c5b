#include "notifications/SafeJson.h"

namespace ZelkAudio::PluginNotifications
{
    bool isJsonDepthWithin (const juce::String& text, int maxDepth)
    {
        int depth = 0;
        bool inString = false;
        bool escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;

                continue;
            }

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

        return true;
    }

    juce::var parseShallowJson (const juce::String& text)
    {
        if (! isJsonDepthWithin (text))
            return {};

        return juce::JSON::parse (text);
    }
}
