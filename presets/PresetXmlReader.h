#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace ZelkPresetMenu
{
    /** Reads the bytes of a preset file as an XML document, with expat doing the parsing. JUCE's own XML reader can
        loop without end on some malformed files and recurses once per nesting level; expat keeps its own stack
        and has been fuzzed for years. The nesting, element and attribute limits are counted while parsing, so
        they hold whatever the document hides in comments, processing instructions or attribute values, and the
        parse stops at the first element beyond them. A document type declaration is refused, and with it every
        entity definition. Text between elements is dropped, as presets carry everything in attributes. Holds no
        state, so any thread may call it. */
    class PresetXmlReader
    {
    public:
        struct Limits
        {
            int maximumNesting = 8;
            int maximumElements = 4096;
            int maximumAttributesPerElement = 64;
        };

        /** The root element, or nullptr with a reason a user can read in error. */
        static std::unique_ptr<juce::XmlElement> parse (const void* data, std::size_t size, const Limits& limits,
                                                        juce::String& error);
    };
}
