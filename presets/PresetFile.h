#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace ZelkPresetMenu
{
    /** The preset file format: reading a file into the tree the processor's state restore takes, and writing the
        processor's state as a file. Used by the preset manager for every load and save; holds no state, so any
        thread may call it. */
    namespace PresetFile
    {
        /** A preset file larger than this was not written by this program. */
        constexpr juce::int64 maximumBytes = 1024 * 1024;

        /** The preset extension for a product name: "." + the name without blanks and "-", in lower case,
            + "preset". */
        juce::String extensionFor (const juce::String& productName);

        /** Reads a preset file. On success tree holds either a ZelkyParamTree with a PARAMS child (and the kernel
            internals when the file has them) or a bare PARAMS tree, ready for the state restore; any preset-manager
            properties in the file are left out. Anything else fails with a reason a user can read, and tree is
            left alone. */
        juce::Result read (const juce::File& file, juce::ValueTree& tree);

        /** The same as read, for the bytes of a file already in memory. */
        juce::Result parse (const void* data, std::size_t size, juce::ValueTree& tree);
        /** The same for text. */
        juce::Result parse (const juce::String& text, juce::ValueTree& tree);

        /** The file text for a state tree: the XML declaration, an empty line and the element tree, CR LF line
            ends. */
        juce::String format (const juce::ValueTree& state);

        /** Writes the state as a preset file. The text goes to a temporary file beside the target first, which
            replaces the target only when it was written completely, so a failed save leaves the old file as it
            was. */
        juce::Result write (const juce::File& file, const juce::ValueTree& state);
    }
}
