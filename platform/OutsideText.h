#pragma once

#include "Utf8.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string_view>

/** Bytes that come from outside the plug-in (names on disk, arguments, the environment, the current folder) made
    into juce::String and juce::File only once they are checked as UTF-8 (see isStrictUtf8 for why). Whatever is
    not UTF-8 is left out or refused here, before JUCE sees it. */
namespace ZelkAudio::OutsideText
{
    /** The bytes as text, or nothing when they are not strict UTF-8 (a zero byte included). */
    std::optional<juce::String> textFromUtf8 (const void* bytes, std::size_t size);

    /** The zero-terminated bytes as text; nothing for a null pointer or bytes that are not UTF-8. */
    std::optional<juce::String> textFromUtf8 (const char* text);

    /** Printable ASCII as it is and every other byte as \xNN: any bytes, shown safely in a message or a log. */
    juce::String escapedBytes (std::string_view bytes);

    /** The file at an absolute native path; nothing when the path is relative or not UTF-8. */
    std::optional<juce::File> fileFromNativePath (std::string_view path);

    /** The entry called name inside folder, joined as it is: juce::File::getChildFile would take a name such as "~"
        or "~user" for a home folder. The name must not be empty, "." or "..", nor hold a "/". */
    juce::File namedChild (const juce::File& folder, const juce::String& name);

    /** The entry called name inside folder, as namedChild; nothing when the name is not UTF-8, is "." or "..", or
        holds a "/". */
    std::optional<juce::File> childFile (const juce::File& folder, std::string_view name);

    /** Calls visit with each entry of folder ("." and ".." aside) whose name is UTF-8, in the file system's order,
        until visit returns false. Returns how many entries were left out because their names are not UTF-8. */
    int forEachFolderEntry (const juce::File& folder, const std::function<bool (const juce::File&)>& visit);

    /** An environment variable's value as text; nothing when it is unset or not UTF-8. */
    std::optional<juce::String> environmentText (const char* name);

    /** The current folder. When its path is not UTF-8 (or cannot be read), /proc/self/cwd, which names the same
        folder; relative paths are resolved against this, never through juce::File::getCurrentWorkingDirectory. */
    juce::File currentFolder();

    /** The user's home folder as JUCE finds it (HOME, or the user database when HOME is unset); nothing when that
        is not an absolute UTF-8 path. */
    std::optional<juce::File> homeFolder();

    /** JUCE's user application data folder (~/.config), asked for only once the home folder it is made from has
        passed homeFolder's check; nothing otherwise, which the log says once per process. */
    std::optional<juce::File> userApplicationDataFolder();

    /** The program's arguments after its name as text. When one is not UTF-8: nothing, and refusal names it with
        its bytes escaped. */
    std::optional<juce::StringArray> argumentsAsText (int argc, const char* const* argv, juce::String& refusal);
}
