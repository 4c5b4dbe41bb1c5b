// libFuzzer target: every input is a window settings file as the editor finds it on disk (the bounds file and the
// fixed-size file share one reader). Besides crashes, hangs and memory errors, it stops when the reader accepts
// bytes a settings text cannot hold, refuses a text it should take, or hands back other bytes than the file's.

#include "editor/WindowSettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "window settings fuzzer: %s\n", what);
        std::abort();
    }

    const juce::File& scratchFile()
    {
        // One file in a folder of its own, reused for every input; never destroyed, as libFuzzer may exit from any
        // thread.
        static auto* file = new juce::File (juce::File::createTempFile ("hush-window-settings"));
        return *file;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using ZelkAudio::WindowSettingsFile;

    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const bool acceptable = size <= WindowSettingsFile::largestText && WindowSettingsFile::isSettingsText (bytes);

    for (const char c : bytes)
        if (acceptable && ((unsigned char) c > 127 || c == 0))
            fail ("a settings text with a byte outside ASCII");

    // The parsers take any bytes, as they would find them.
    const auto size2 = WindowSettingsFile::sizeFromBoundsText (bytes);
    const auto percent = WindowSettingsFile::integerFrom (bytes);
    (void) size2;
    (void) percent;

    const auto& file = scratchFile();

    if (! WindowSettingsFile::replace (file, bytes))
        fail ("could not write the scratch file");

    const auto read = WindowSettingsFile::read (file);

    if (read.has_value() != acceptable)
        fail (acceptable ? "refused an acceptable settings text" : "accepted bytes a settings text cannot hold");

    if (read.has_value() && *read != bytes)
        fail ("read other bytes than the file holds");

    return 0;
}
