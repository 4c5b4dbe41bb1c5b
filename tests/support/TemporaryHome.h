#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace hush::test
{
    /** Points HOME, and with it JUCE's user application data folder (~/.config), at a new empty folder while it
        lives, then puts HOME back and removes the folder with everything in it. The folder is made by mkdtemp, so
        test processes running side by side never share one. */
    class TemporaryHome
    {
    public:
        explicit TemporaryHome (const char* prefix = "hush-test-home")
        {
            if (const char* current = std::getenv ("HOME"))
                previous = std::string (current);

            auto pattern = (std::filesystem::temp_directory_path() / (std::string (prefix) + "-XXXXXX")).string();

            if (::mkdtemp (pattern.data()) == nullptr)
                throw std::runtime_error ("cannot make a temporary home folder");

            folder = juce::File (pattern);
            ::setenv ("HOME", pattern.c_str(), 1);
        }

        ~TemporaryHome()
        {
            if (previous)
                ::setenv ("HOME", previous->c_str(), 1);
            else
                ::unsetenv ("HOME");

            removeAll (std::filesystem::path (folder.getFullPathName().toStdString()));
        }

        TemporaryHome (const TemporaryHome&) = delete;
        TemporaryHome& operator= (const TemporaryHome&) = delete;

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
