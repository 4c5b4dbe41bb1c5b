#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ZelkAudio
{

/** The window handler's two small settings files as bytes on disk: a reader that trusts nothing it finds there, a
    writer that never leaves a half-written file, and the lock bit. Kept apart from the handler so that the reading
    can be tried on any bytes. */
class WindowSettingsFile
{
public:
    /** Our files hold a few numbers; anything longer was not written by us. */
    static constexpr std::size_t largestText = 1024;

    /** The file's bytes when it is a regular file of at most largestText bytes that holds only what a settings
        text can (isSettingsText); nothing otherwise. Never blocks: a FIFO or device in its place is not opened
        for reading. */
    static std::optional<std::string> read (const juce::File& file);

    /** True when every byte is an ASCII digit, a sign or one of the field separators , ; space tab CR LF. */
    static bool isSettingsText (std::string_view bytes);

    /** The width and height (third and fourth) fields of a bounds text, split as juce::Rectangle::fromString
        splits it; a missing or empty field reads as 0. */
    static std::pair<int, int> sizeFromBoundsText (std::string_view text);

    /** A decimal integer by C's atoi rules after leading white space (optional sign, digits up to the first other
        character, 0 when there are none), saturating where atoi would overflow. */
    static int integerFrom (std::string_view text);

    /** Replaces the file's content through a temporary sibling that is renamed over it once completely written and
        flushed; on any failure the temporary is removed and the old file kept. The new file keeps the old one's
        permission bits. */
    static bool replace (const juce::File& file, std::string_view text);

    /** Sets or clears the owner's write bit of the file itself, leaving every other bit alone. Refuses a symbolic
        link (nothing is changed through it) and anything but a regular file. */
    static bool setOwnerWritable (const juce::File& file, bool writable);

    /** True when the file exists and its owner's write bit is set (root would open it for writing either way). */
    static bool isOwnerWritable (const juce::File& file);
};

} // namespace ZelkAudio
