#include "WavOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hush::render
{
    namespace
    {
        // The header of a WAV written without metadata is well below this.
        constexpr size_t headerCapacity = 4096;

        // Keeps the bytes written at the start, where the header goes, and counts the rest.
        class HeaderProbe : public juce::OutputStream
        {
        public:
            explicit HeaderProbe (std::vector<char>& keepHere) : kept (keepHere) {}

            void flush() override {}
            bool setPosition (juce::int64 newPosition) override { position = newPosition; return true; }
            juce::int64 getPosition() override { return position; }

            bool write (const void* data, size_t size) override
            {
                if (position < (juce::int64) headerCapacity)
                {
                    const auto start = (size_t) position;
                    const auto count = std::min (size, headerCapacity - start);
                    kept.resize (std::max (kept.size(), start + count));
                    std::memcpy (kept.data() + start, data, count);
                }

                position += (juce::int64) size;
                return true;
            }

        private:
            std::vector<char>& kept;
            juce::int64 position = 0;
        };

        // Sends the header worked out beforehand, then the samples as they come. The writer's own headers are
        // dropped: the first, written before any sample, and the last, written over the first at the end, which
        // must be the one sent.
        class HeaderFirstStream : public juce::OutputStream
        {
        public:
            HeaderFirstStream (std::unique_ptr<juce::OutputStream> out, std::vector<char> finished, bool& headerDiffered)
                : target (std::move (out)), header (std::move (finished)), differed (headerDiffered)
            {
                sent = target->write (header.data(), header.size());
            }

            void flush() override { target->flush(); }
            juce::int64 getPosition() override { return position; }

            bool setPosition (juce::int64 newPosition) override
            {
                if (newPosition != position && newPosition > (juce::int64) header.size())
                    return false;

                rewriting = rewriting || newPosition < position;
                position = newPosition;
                return true;
            }

            bool write (const void* data, size_t size) override
            {
                const auto* bytes = static_cast<const char*> (data);
                const auto headerSize = (juce::int64) header.size();

                if (position < headerSize)
                {
                    const auto count = (size_t) std::min ((juce::int64) size, headerSize - position);

                    if (rewriting && std::memcmp (bytes, header.data() + position, count) != 0)
                        differed = true;

                    bytes += count;
                    size -= count;
                    position += (juce::int64) count;
                }

                if (size == 0)
                    return sent;

                if (rewriting)
                {
                    differed = true;
                    return false;
                }

                sent = sent && target->write (bytes, size);
                position += (juce::int64) size;
                return sent;
            }

        private:
            std::unique_ptr<juce::OutputStream> target;
            const std::vector<char> header;
            bool& differed;
            juce::int64 position = 0;
            bool sent = false, rewriting = false;
        };

        void putText (std::vector<char>& out, const char* fourCharacters) { out.insert (out.end(), fourCharacters, fourCharacters + 4); }

        template <typename Integer>
        void putLittleEndian (std::vector<char>& out, Integer value)
        {
            for (size_t i = 0; i < sizeof (Integer); ++i)
                out.push_back ((char) ((std::uint64_t) value >> (8 * i)));
        }

        // JUCE's WAV writer stops at 32 bits, so 64-bit floating point is written here. The whole render is at
        // hand, so the header, sizes included, is known before the first byte goes out: a pipe takes it as a
        // file does. Beyond 4 GB it is an RF64 file, whose sizes stand in its "ds64" chunk.
        void writeDoubleWav (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate)
        {
            const auto channels = (std::uint32_t) audio.getNumChannels();
            const auto frames = (std::uint64_t) audio.getNumSamples();
            const auto dataBytes = frames * channels * 8;
            constexpr std::uint64_t formatChunk = 8 + 18, factChunk = 8 + 4, ds64Chunk = 8 + 28, dataHeader = 8;
            const bool large = 4 + formatChunk + factChunk + dataHeader + dataBytes > 0xffffffffu;
            const auto riffBytes = 4 + (large ? ds64Chunk : 0) + formatChunk + factChunk + dataHeader + dataBytes;
            const auto clip32 = [large] (std::uint64_t size) { return large ? 0xffffffffu : (std::uint32_t) size; };

            std::vector<char> header;
            putText (header, large ? "RF64" : "RIFF");
            putLittleEndian (header, clip32 (riffBytes));
            putText (header, "WAVE");

            if (large)
            {
                putText (header, "ds64");
                putLittleEndian (header, (std::uint32_t) 28);
                putLittleEndian (header, riffBytes);
                putLittleEndian (header, dataBytes);
                putLittleEndian (header, frames);
                putLittleEndian (header, (std::uint32_t) 0);   // no table of other chunks' sizes
            }

            putText (header, "fmt ");
            putLittleEndian (header, (std::uint32_t) 18);
            putLittleEndian (header, (std::uint16_t) 3);       // IEEE floating point
            putLittleEndian (header, (std::uint16_t) channels);
            putLittleEndian (header, (std::uint32_t) std::lround (sampleRate));
            putLittleEndian (header, (std::uint32_t) std::lround (sampleRate) * channels * 8);
            putLittleEndian (header, (std::uint16_t) (channels * 8));
            putLittleEndian (header, (std::uint16_t) 64);
            putLittleEndian (header, (std::uint16_t) 0);
            putText (header, "fact");
            putLittleEndian (header, (std::uint32_t) 4);
            putLittleEndian (header, clip32 (frames));
            putText (header, "data");
            putLittleEndian (header, clip32 (dataBytes));

            if (! out.write (header.data(), header.size()))
                return;

            std::vector<char> block;

            for (int start = 0; start < audio.getNumSamples(); start += 4096)
            {
                block.clear();

                for (int i = start; i < std::min (start + 4096, audio.getNumSamples()); ++i)
                    for (int ch = 0; ch < (int) channels; ++ch)
                    {
                        const auto sample = (double) audio.getSample (ch, i);
                        std::uint64_t bits;
                        std::memcpy (&bits, &sample, sizeof (bits));
                        putLittleEndian (block, bits);
                    }

                if (! out.write (block.data(), block.size()))
                    return;
            }
        }

        // Writes the audio through a JUCE WAV writer, which owns the stream from then on; false when there is no
        // writer for the format. headerSize is where the samples begin.
        bool writeWith (std::unique_ptr<juce::OutputStream> stream, const juce::AudioBuffer<float>& audio, double sampleRate,
                        int bitsPerSample, juce::int64& headerSize)
        {
            juce::WavAudioFormat wav;
            auto* raw = stream.get();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (raw, sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));

            if (writer == nullptr)
                return false;

            stream.release();
            headerSize = raw->getPosition();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            // The writer completes the header as it goes.
            return true;
        }
    }

    bool writeWav (CheckedFileWriter& output, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                   juce::String& error)
    {
        // A failed write is noted by the checked file until finish.
        if (bitsPerSample == 64)
        {
            writeDoubleWav (*output.createStream(), audio, sampleRate);
            return true;
        }

        juce::int64 headerSize = 0;

        if (! output.writesStraightThrough())
        {
            // A failed write is noted by the checked file until finish.
            if (writeWith (output.createStream(), audio, sampleRate, bitsPerSample, headerSize))
                return true;

            error = "no WAV writer for " + juce::String (bitsPerSample) + "-bit audio";
            return false;
        }

        std::vector<char> header;

        if (! writeWith (std::make_unique<HeaderProbe> (header), audio, sampleRate, bitsPerSample, headerSize))
        {
            error = "no WAV writer for " + juce::String (bitsPerSample) + "-bit audio";
            return false;
        }

        if (headerSize <= 0 || headerSize > (juce::int64) header.size())
        {
            error = "the WAV header could not be worked out ahead";
            return false;
        }

        header.resize ((size_t) headerSize);
        bool differed = false;
        writeWith (std::make_unique<HeaderFirstStream> (output.createStream(), std::move (header), differed), audio, sampleRate,
                   bitsPerSample, headerSize);

        if (differed)
        {
            // JUCE's writer rewrites the header after a failed write, so a full disk shows as a changed header.
            error = output.getFailure().isNotEmpty() ? output.getFailure() : juce::String ("the WAV header changed after it was sent");
            return false;
        }

        return true;
    }
}
