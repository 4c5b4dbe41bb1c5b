// libFuzzer target: every input is read as the bytes of a preset file, as the browser, the arrows and a session
// that names a preset would read it. Besides crashes, hangs and memory errors, it stops when the reader accepts a
// file that the processor's state restore then refuses: such a file would show as loaded while nothing changed.

#include "FuzzProcessor.h"
#include "presets/PresetFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if ((juce::int64) size > ZelkPresetMenu::PresetFile::maximumBytes)
        return 0;

    juce::ValueTree tree;

    if (ZelkPresetMenu::PresetFile::parse (data, size, tree).failed())
        return 0;

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);

    if (! hush::fuzz::processor().restoreState (stream.getData(), (int) stream.getDataSize()))
    {
        std::fprintf (stderr, "preset reader fuzzer: the reader accepted a file the state restore refuses\n");
        std::abort();
    }

    return 0;
}
