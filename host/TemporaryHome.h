#pragma once

#include "platform/OutsideText.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace hush::host
{
    /** Points HOME, and with it JUCE's user application data folder (~/.config), at a new empty folder while it
        lives, then puts HOME back and removes the folder with everything in it. The plug-in installs presets and
        remembers its window size under that folder: tests, tools and benches that open it work in one of these,
        so nothing the user keeps there is touched. The folder is made by mkdtemp (processes running side by side
        never share one) in TMPDIR when that is an absolute UTF-8 path, otherwise in /tmp. */
    class TemporaryHome
    {
    public:
        /** Throws std::runtime_error when no folder can be made; HOME is then left as it was. */
        explicit TemporaryHome (const char* prefix)
        {
            auto parent = ZelkAudio::OutsideText::environmentText ("TMPDIR").value_or ("/tmp");

            if (! juce::File::isAbsolutePath (parent))
                parent = "/tmp";

            auto pattern = juce::File (parent).getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();

            if (::mkdtemp (pattern.data()) == nullptr)
                throw std::runtime_error ("cannot make a temporary home folder");

            if (const char* current = std::getenv ("HOME"))
                previous = std::string (current);

            folder = juce::File (pattern);
            ::setenv ("HOME", pattern.c_str(), 1);
        }

        ~TemporaryHome()
        {
            if (previous)
                ::setenv ("HOME", previous->c_str(), 1);
            else
                ::unsetenv ("HOME");

            remove();
        }

        TemporaryHome (const TemporaryHome&) = delete;
        TemporaryHome& operator= (const TemporaryHome&) = delete;

        /** Removes the folder with all it holds, whatever the names inside, and leaves HOME alone. Safe to call
            more than once, and from a process forked off the one that made the folder. */
        void remove() const
        {
            removeAll (std::filesystem::path (folder.getFullPathName().toStdString()));
        }

        juce::File folder;

    private:
        // Tests lock files and folders read-only; the owner gets write access back first, links are not followed.
        static void removeAll (const std::filesystem::path& root)
        {
            namespace fs = std::filesystem;
            std::error_code ignored;

            if (fs::is_directory (fs::symlink_status (root, ignored)))
            {
                fs::permissions (root, fs::perms::owner_all, fs::perm_options::add, ignored);

                for (const auto& entry : fs::directory_iterator (root, ignored))
                    removeAll (entry.path());
            }

            fs::remove (root, ignored);
        }

        std::optional<std::string> previous;
    };
}
