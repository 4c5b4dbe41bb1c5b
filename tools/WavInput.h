#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hush::render
{
    /** Bytes to read a WAV file from, by position: a file on disk or a block in memory. */
    class ByteSource
    {
    public:
        virtual ~ByteSource() = default;
        virtual std::int64_t size() const = 0;
        /** Copies up to count bytes from position; returns how many were copied (0 at or past the end). */
        virtual std::size_t read (std::int64_t position, void* destination, std::size_t count) = 0;

        /** Opens a file for reading; nullptr with the system's reason in error when it cannot be opened. */
        static std::unique_ptr<ByteSource> openFile (const std::string& path, std::string& error);
        /** Reads from a block that must outlive the source. */
        static std::unique_ptr<ByteSource> fromMemory (const void* data, std::size_t size);
    };

    /** What came out of a WAV file: the sample data as the file holds it, and how it was stored. */
    struct WavAudio
    {
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;
        bool isFloat = false;
        /** One vector per channel, each framesRead long. */
        std::vector<std::vector<float>> samples;
        std::int64_t framesRead = 0;
        /** How many frames the header promised, when the file ends before its data does; else framesRead. */
        std::int64_t framesPromised = 0;

        bool isTruncated() const noexcept { return framesPromised > framesRead; }
    };

    struct WavLimits
    {
        int maxChannels = 2;
        int minSampleRate = 1000, maxSampleRate = 384000;
        /** Reading stops with an error beyond this length, whatever the header claims. */
        std::int64_t maxSeconds = 3600;
    };

    /** Reads a PCM or floating-point WAV (also WAVE_FORMAT_EXTENSIBLE and RF64) through libsndfile, so that no
        metadata chunk is ever interpreted. The header is never trusted for an allocation: memory grows with the
        frames actually read. Any file that is not such a WAV, or breaks a limit, gives false and one line in
        error; a file that ends early gives what it holds, with framesPromised telling how much was missing. */
    bool readWav (ByteSource& source, WavAudio& result, std::string& error, const WavLimits& limits = {});
}
