// libFuzzer target: every input is handed to setStateInformation as a host would hand over a saved chunk.
// Besides crashes, hangs and memory errors, it stops on any restore that leaves a parameter or a kernel value
// that is not finite, on a refused chunk that changed the state, on a save that cannot be restored, and on a copy
// made for JUCE's reader (text that is not UTF-8 dropped) that the strict stream check would refuse.

#include "FuzzProcessor.h"
#include "engine/StateStream.h"
#include "engine/bridge/GenWrapper.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }

    juce::MemoryBlock save (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void checkValuesAreFinite (HushSwayMachineAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            if (! std::isfinite (parameter->getValue()))
                fail ("a parameter holds a value that is not finite");

        for (int i = 0; i < GenState::kNumParams; ++i)
            if (! std::isfinite (processor.getGenWrapper().getKernelParameter (i)))
                fail ("a kernel parameter holds a value that is not finite");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = hush::fuzz::processor();
    const auto before = save (processor);
    std::vector<std::uint8_t> readable;
    const bool accepted = StateStream::readableCopy (data, size, readable) == StateStream::Verdict::ok;

    // What JUCE's reader is given must hold nothing the strict check refuses, and never more than the input.
    if (accepted && (readable.size() > size || StateStream::check (readable.data(), readable.size()) != StateStream::Verdict::ok))
        fail ("a readable copy is refused by the stream check");

    processor.setStateInformation (data, (int) size);

    checkValuesAreFinite (processor);

    const auto after = save (processor);

    if (! accepted && after != before)
        fail ("a refused chunk changed the state");

    if (StateStream::check (after.getData(), after.getSize()) != StateStream::Verdict::ok)
        fail ("a saved state is refused by the stream check");

    return 0;
}
