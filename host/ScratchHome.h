#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdlib.h>

namespace hush::host
{
    /** Points HOME at a fresh folder of its own for as long as it lives and removes that folder afterwards. The
        plug-in installs presets and remembers its window size under the user's data folder; a tool or a bench
        that opens the plug-in works in such a folder, so nothing the user keeps there is touched. */
    struct ScratchHome
    {
        explicit ScratchHome (const char* prefix)
        {
            auto pattern = "/tmp/" + juce::String (prefix) + "-XXXXXX";
            auto buffer = pattern.toStdString();

            if (const char* made = ::mkdtemp (buffer.data()))
            {
                folder = made;
                ::setenv ("HOME", made, 1);
            }
        }

        ~ScratchHome()
        {
            if (folder.isNotEmpty())
                juce::File (folder).deleteRecursively();
        }

        juce::String folder;
    };
}
