/*
 * Every outside byte string passes textFromUtf8's strict UTF-8 test before it becomes a
 * juce::String, and every path or name passes it before it becomes a juce::File. The other
 * functions build on that test. Folder listings go through opendir and readdir and count the names
 * that fail. The home and settings folders are handed out only when HOME or the user database
 * gives an absolute UTF-8 path.
 */
#include "OutsideText.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

namespace ZelkAudio::OutsideText
{
    std::optional<juce::String> textFromUtf8 (const void* bytes, std::size_t size)
    {
        if (size == 0)
            return juce::String();

        // Empty bytes are text without a check. More than INT_MAX bytes are refused because
        // juce::String::fromUTF8 takes an int length.
        if (size > (std::size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (bytes, size))
            return std::nullopt;

        return juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) size);
    }

    std::optional<juce::String> textFromUtf8 (const char* text)
    {
        if (text == nullptr)
            return std::nullopt;

        // strlen stops at the first zero byte, so the bytes checked never hold one.
        return textFromUtf8 (text, std::strlen (text));
    }

    juce::String escapedBytes (std::string_view bytes)
    {
        std::string shown;
        shown.reserve (bytes.size());

        for (const auto c : bytes)
        {
            const auto b = (unsigned char) c;

            // The backslash is escaped too, so \x in the output always starts an escape. A
            // backslash shows as \x5c and byte 0xC3 as \xc3.
            if (b >= 0x20 && b < 0x7f && b != '\\')
            {
                shown += c;
            }
            else
            {
                constexpr const char* digits = "0123456789abcdef";
                shown += "\\x";
                shown += digits[b >> 4];
                shown += digits[b & 15];
            }
        }

        return juce::String (shown);
    }

    std::optional<juce::File> fileFromNativePath (std::string_view path)
    {
        // Relative and empty paths are refused before the UTF-8 check.
        if (path.empty() || path.front() != '/')
            return std::nullopt;

        if (const auto text = textFromUtf8 (path.data(), path.size()))
            return juce::File (*text);

        return std::nullopt;
    }

    juce::File namedChild (const juce::File& folder, const juce::String& name)
    {
        return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
    }

    std::optional<juce::File> childFile (const juce::File& folder, std::string_view name)
    {
        // These names would point at the folder itself, its parent or somewhere deeper, not at an
        // entry in it.
        if (name.empty() || name == "." || name == ".." || name.find ('/') != std::string_view::npos)
            return std::nullopt;

        if (const auto text = textFromUtf8 (name.data(), name.size()))
            return namedChild (folder, *text);

        return std::nullopt;
    }

    int forEachFolderEntry (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        auto* directory = ::opendir (folder.getFullPathName().toRawUTF8());

        // A folder that cannot be opened visits nothing and reports 0, the same as an empty
        // folder.
        if (directory == nullptr)
            return 0;

        int leftOut = 0;

        while (const auto* entry = ::readdir (directory))
        {
            const std::string_view name (entry->d_name);

            // These are skipped before childFile, so they are never counted as left out.
            if (name == "." || name == "..")
                continue;

            if (const auto file = childFile (folder, name))
            {
                // Breaking out of the loop still reaches closedir below.
                if (! visit (*file))
                    break;
            }
            else
            {
                ++leftOut;
            }
        }

        ::closedir (directory);
        return leftOut;
    }

    std::optional<juce::String> environmentText (const char* name)
    {
        return textFromUtf8 (std::getenv (name));
    }

    juce::File currentFolder()
    {
        // getcwd fails when the path does not fit in these 4096 bytes. c_str then passes on only
        // the bytes up to the terminating zero, not the whole buffer.
        std::string path (4096, '\0');

        if (::getcwd (path.data(), path.size()) != nullptr)
            if (const auto folder = fileFromNativePath (path.c_str()))
                return *folder;

        return juce::File ("/proc/self/cwd");
    }

    std::optional<juce::File> homeFolder()
    {
        // The same source JUCE reads for "~" and every folder below it.
        if (const char* home = std::getenv ("HOME"))
            return fileFromNativePath (home);

        // This is reached only when HOME is unset; a HOME that is set but refused is not replaced
        // by the user database entry.
        if (const auto* user = ::getpwuid (::getuid()); user != nullptr && user->pw_dir != nullptr)
            return fileFromNativePath (user->pw_dir);

        return std::nullopt;
    }

    std::optional<juce::File> userApplicationDataFolder()
    {
        if (homeFolder().has_value())
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

        static std::atomic<bool> said { false };

        // exchange makes only the first failing call, on whatever thread, write the log line.
        if (! said.exchange (true))
        {
            const char* home = std::getenv ("HOME");
            juce::Logger::writeToLog ("The home folder (HOME=" + escapedBytes (home != nullptr ? home : "")
                                      + ") is not an absolute UTF-8 path: no settings are read from it or kept in it.");
        }

        return std::nullopt;
    }

    std::optional<juce::StringArray> argumentsAsText (int argc, const char* const* argv, juce::String& refusal)
    {
        juce::StringArray arguments;

        // The loop starts at 1 to skip the program's own name and stops at the first argument that
        // is not UTF-8. For example, refusal reads "argument 2" when argv[2] fails, and refusal is
        // set only in that case.
        for (int i = 1; i < argc; ++i)
        {
            const auto text = textFromUtf8 (argv[i]);

            if (! text.has_value())
            {
                refusal = "argument " + juce::String (i) + " is not UTF-8 text: '" + escapedBytes (argv[i]) + "'";
                return std::nullopt;
            }

            arguments.add (*text);
        }

        return arguments;
    }
}
