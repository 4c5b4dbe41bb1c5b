#pragma once

#include "platform/OutsideText.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

namespace hush::host
{
    /** Points HOME at a fresh folder of its own for as long as it lives and removes that folder afterwards. The
        plug-in installs presets and remembers its window size under the user's data folder; a tool or a bench
        that opens the plug-in works in such a folder, so nothing the user keeps there is touched. The folder is
        made in TMPDIR when that is an absolute UTF-8 path, otherwise in /tmp. */
    struct ScratchHome
    {
        explicit ScratchHome (const char* prefix)
        {
            auto parent = ZelkAudio::OutsideText::environmentText ("TMPDIR").value_or ("/tmp");

            if (! juce::File::isAbsolutePath (parent))
                parent = "/tmp";

            auto pattern = juce::File (parent).getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();

            if (const char* made = ::mkdtemp (pattern.data()))
            {
                folder = made;
                ::setenv ("HOME", made, 1);
            }
        }

        ~ScratchHome()
        {
            remove();
        }

        /** Removes the folder with all it holds, whatever the names inside; links are removed, not followed. */
        void remove() const
        {
            std::error_code ignored;

            if (! folder.empty())
                std::filesystem::remove_all (folder, ignored);
        }

        std::string folder;
    };
}
