// Feeds every input to hush-render's WAV reader as the bytes of an input file. Besides crashes, hangs and
// sanitizer reports it stops on a result that breaks the reader's promises: a refusal without a reason, or audio
// whose shape does not match what it says it is.

#include "WavInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace hush::render;

    auto source = ByteSource::fromMemory (data, size);
    WavAudio audio;
    std::string error;

    if (! readWav (*source, audio, error))
    {
        if (error.empty() || audio.framesRead != 0 || ! audio.samples.empty())
            std::abort();

        return 0;
    }

    if (audio.channels < 1 || audio.channels > 2 || audio.framesRead < 1 || audio.framesPromised < audio.framesRead
        || audio.samples.size() != (std::size_t) audio.channels)
        std::abort();

    for (const auto& channel : audio.samples)
        if ((std::int64_t) channel.size() != audio.framesRead)
            std::abort();

    // Every byte of sample data makes at most one sample per channel.
    if ((std::uint64_t) audio.framesRead > size)
        std::abort();

    return 0;
}
