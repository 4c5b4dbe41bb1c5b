/*
 * Reads a WAV file from a ByteSource without letting libsndfile see the original's chunks.
 * findLayout walks the chunk headers to find the format chunk and the data chunk. PlainWav then
 * presents a fresh minimal WAV made of that format and the original's sample bytes, and libsndfile
 * reads it through the Cursor callbacks. readWav checks the result against WavLimits, reads the
 * samples in blocks into one vector per channel, and works out how many frames the header
 * promised.
 */
#include "WavInput.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hush::render
{
    namespace
    {
        // Owns the descriptor and closes it on destruction; the length is fixed when the file is
        // opened.
        class FileSource : public ByteSource
        {
        public:
            FileSource (int descriptor, std::int64_t length) : fd (descriptor), length (length) {}
            ~FileSource() override { ::close (fd); }

            std::int64_t size() const override { return length; }

            // Loops over pread until count bytes are copied, so a short read from the system does
            // not end the request early.
            std::size_t read (std::int64_t position, void* destination, std::size_t count) override
            {
                std::size_t done = 0;

                while (done < count)
                {
                    const auto got = ::pread (fd, static_cast<char*> (destination) + done, count - done, (off_t) (position + (std::int64_t) done));

                    if (got < 0 && errno == EINTR)
                        continue;

                    // Zero means end of file, and a negative value is an error other than EINTR;
                    // either way the bytes copied so far are returned.
                    if (got <= 0)
                        break;

                    done += (std::size_t) got;
                }

                return done;
            }

        private:
            int fd;
            std::int64_t length;
        };

        // Does not own the block; it only points into it.
        class MemorySource : public ByteSource
        {
        public:
            MemorySource (const void* d, std::size_t s) : data (static_cast<const char*> (d)), length (s) {}

            std::int64_t size() const override { return (std::int64_t) length; }

            std::size_t read (std::int64_t position, void* destination, std::size_t count) override
            {
                // A position before or past the end gives 0. With length 10, position 8 and count
                // 5, n is 2.
                if (position < 0 || (std::uint64_t) position >= length)
                    return 0;

                const auto n = std::min (count, length - (std::size_t) position);
                std::memcpy (destination, data + position, n);
                return n;
            }

        private:
            const char* data;
            std::size_t length;
        };

        // libsndfile reads through these, so the same code serves files and the fuzzer's memory blocks.
        struct Cursor
        {
            ByteSource& source;
            // The offset where libsndfile's next read starts; seeks set it and reads advance it by
            // the bytes actually copied.
            sf_count_t position = 0;
        };

        sf_count_t cursorLength (void* user) { return static_cast<Cursor*> (user)->source.size(); }

        sf_count_t cursorSeek (sf_count_t offset, int whence, void* user)
        {
            auto& c = *static_cast<Cursor*> (user);
            // SEEK_SET and any unknown whence count from 0.
            const sf_count_t base = whence == SEEK_CUR ? c.position : whence == SEEK_END ? c.source.size() : 0;

            // Refuses a result that would overflow or go negative and leaves the position as it
            // was: at 100, SEEK_CUR with -200 gives -1. A seek past the end is allowed, and reads
            // there return 0.
            if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
                return -1;

            c.position = base + offset;
            return c.position;
        }

        sf_count_t cursorRead (void* destination, sf_count_t count, void* user)
        {
            auto& c = *static_cast<Cursor*> (user);

            // Stops a zero or negative count from reaching the size_t cast, where it would become
            // huge.
            if (count <= 0)
                return 0;

            const auto n = c.source.read (c.position, destination, (std::size_t) count);
            c.position += (sf_count_t) n;
            return (sf_count_t) n;
        }

        // Never writes anything, since the file is only opened with SFM_READ.
        sf_count_t cursorWrite (const void*, sf_count_t, void*) { return 0; }
        sf_count_t cursorTell (void* user) { return static_cast<Cursor*> (user)->position; }

        struct Closer
        {
            // Lets a unique_ptr close the SNDFILE.
            void operator() (SNDFILE* file) const { sf_close (file); }
        };

        // Encodings read as they are stored; compressed ones (ADPCM, GSM, ...) are refused before any is decoded.
        bool describeEncoding (int subtype, int& bits, bool& isFloat)
        {
            // The bits chosen here are used later to turn promised data bytes into frames.
            switch (subtype)
            {
                case SF_FORMAT_PCM_U8: bits = 8;  isFloat = false; return true;
                case SF_FORMAT_PCM_16: bits = 16; isFloat = false; return true;
                case SF_FORMAT_PCM_24: bits = 24; isFloat = false; return true;
                case SF_FORMAT_PCM_32: bits = 32; isFloat = false; return true;
                case SF_FORMAT_FLOAT:  bits = 32; isFloat = true;  return true;
                case SF_FORMAT_DOUBLE: bits = 64; isFloat = true;  return true;
                default: return false;
            }
        }

        std::uint32_t le32 (const unsigned char* p) { return (std::uint32_t) p[0] | (std::uint32_t) p[1] << 8 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[3] << 24; }
        std::uint64_t le64 (const unsigned char* p) { return (std::uint64_t) le32 (p) | (std::uint64_t) le32 (p + 4) << 32; }

        void put32 (std::vector<unsigned char>& out, std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back ((unsigned char) (v >> (8 * i))); }
        void put64 (std::vector<unsigned char>& out, std::uint64_t v) { put32 (out, (std::uint32_t) v); put32 (out, (std::uint32_t) (v >> 32)); }
        void putId (std::vector<unsigned char>& out, const char* id) { for (int i = 0; i < 4; ++i) out.push_back ((unsigned char) id[i]); }

        /** Where a WAV file's format and samples are, found by walking its chunks without reading any other. */
        struct WavLayout
        {
            std::vector<unsigned char> format;
            // dataOffset stays -1 until a data chunk is found. promisedBytes is what the header
            // claims, and dataBytes is the part of it that the file really holds.
            std::int64_t dataOffset = -1, dataBytes = 0, promisedBytes = 0;
        };

        // A reader that interprets metadata chunks (or trusts their sizes) can be kept busy for minutes by a
        // 60-byte file; this walk only steps over them, and everything past the end of the file is simply absent.
        bool findLayout (ByteSource& source, WavLayout& layout, std::string& error)
        {
            const auto fileSize = source.size();
            unsigned char head[12];

            // A source shorter than 12 bytes fails here, as does one without RIFF or RF64 followed
            // by WAVE.
            if (source.read (0, head, 12) != 12
                || (std::memcmp (head, "RIFF", 4) != 0 && std::memcmp (head, "RF64", 4) != 0) || std::memcmp (head + 8, "WAVE", 4) != 0)
            {
                error = "not a WAV file";
                return false;
            }

            const bool isRF64 = std::memcmp (head, "RF64", 4) == 0;
            std::uint64_t rf64DataBytes = 0;
            std::int64_t position = 12;

            // The loop runs only while a whole 8-byte chunk header fits in the file.
            while (position + 8 <= fileSize)
            {
                unsigned char header[8];
                source.read (position, header, 8);
                const std::int64_t bodyStart = position + 8;
                std::uint64_t size = le32 (header + 4);
                const std::int64_t left = fileSize - bodyStart;

                // The 64-bit data size sits 8 bytes into the ds64 body, after the 64-bit RIFF
                // size. It is taken only in an RF64 file, and only when all 28 bytes are inside
                // the file.
                if (std::memcmp (header, "ds64", 4) == 0 && isRF64 && size >= 28 && left >= 28)
                {
                    unsigned char ds64[28];
                    source.read (bodyStart, ds64, 28);
                    rf64DataBytes = le64 (ds64 + 8);
                }
                else if (std::memcmp (header, "fmt ", 4) == 0 && layout.format.empty())
                {
                    // Only the first format chunk is kept. Its size must be between 16 and 256
                    // bytes and must fit in what is left of the file.
                    if (size < 16 || size > 256 || (std::int64_t) size > left)
                    {
                        error = "its format chunk is malformed";
                        return false;
                    }

                    layout.format.resize ((std::size_t) size);
                    source.read (bodyStart, layout.format.data(), (std::size_t) size);
                }
                else if (std::memcmp (header, "data", 4) == 0)
                {
                    // When no ds64 came first, rf64DataBytes is still 0, so the size is then
                    // treated as unknown below.
                    if (isRF64 && size == 0xffffffffu)
                        size = rf64DataBytes;

                    // Writers that cannot seek back leave the size unknown; the data then runs to the end.
                    const bool unknown = size == 0xffffffffu || (isRF64 && size == 0);
                    layout.dataOffset = bodyStart;
                    // Example: a claimed size of 1000 with 400 bytes left gives 1000 promised and
                    // 400 dataBytes. The cap keeps later sums from overflowing.
                    layout.promisedBytes = unknown ? left : (std::int64_t) std::min<std::uint64_t> (size, (std::uint64_t) INT64_MAX / 2);
                    layout.dataBytes = std::min (layout.promisedBytes, left);
                    // Nothing after the data chunk is read, so a format chunk placed after the
                    // samples is never seen.
                    break;
                }

                // A chunk claiming to run past the end ends the walk.
                if ((std::int64_t) size > left)
                    break;

                // Chunk bodies are padded to an even length: a body of 17 bytes puts the next
                // header 18 bytes after bodyStart.
                position = bodyStart + (std::int64_t) size + (std::int64_t) (size & 1);
            }

            if (layout.format.empty())
            {
                error = "it has no format chunk before its audio";
                return false;
            }

            if (layout.dataOffset < 0)
            {
                error = "it has no audio data chunk";
                return false;
            }

            return true;
        }

        /** A WAV file of nothing but the original's format chunk and samples, for libsndfile to decode. */
        class PlainWav : public ByteSource
        {
        public:
            PlainWav (ByteSource& original, const WavLayout& layout) : source (original), offset (layout.dataOffset), bytes (layout.dataBytes)
            {
                const auto fmtSize = (std::uint32_t) layout.format.size();
                const auto padded = (std::uint64_t) bytes + (std::uint64_t) (bytes & 1);
                // Counts "WAVE", the format chunk's header, its padded body, the data header and
                // the padded samples. A 16-byte format with 1001 sample bytes gives 4 + 8 + 16 + 8
                // + 1002 = 1038.
                const auto riffSize = 4 + 8 + fmtSize + (fmtSize & 1) + 8 + padded;
                // Above this size the 32-bit fields cannot hold the sizes, so the file becomes
                // RF64.
                const bool large = riffSize > 0xfffffff0u;

                putId (header, large ? "RF64" : "RIFF");
                put32 (header, large ? 0xffffffffu : (std::uint32_t) riffSize);
                putId (header, "WAVE");

                if (large)
                {
                    putId (header, "ds64");
                    put32 (header, 28);
                    // The ds64 chunk adds 8 + 28 = 36 bytes to the RIFF size. It is followed by
                    // the data size, a sample count of 0 and an empty table.
                    put64 (header, riffSize + 36);
                    put64 (header, (std::uint64_t) bytes);
                    put64 (header, 0);
                    put32 (header, 0);
                }

                putId (header, "fmt ");
                put32 (header, fmtSize);
                header.insert (header.end(), layout.format.begin(), layout.format.end());
                if ((fmtSize & 1) != 0)
                    header.push_back (0);

                putId (header, "data");
                // In RF64 form the real data size is the one given in ds64.
                put32 (header, large ? 0xffffffffu : (std::uint32_t) bytes);
            }

            std::int64_t size() const override { return (std::int64_t) header.size() + bytes; }

            std::size_t read (std::int64_t position, void* destination, std::size_t count) override
            {
                auto* out = static_cast<unsigned char*> (destination);
                std::size_t done = 0;
                const auto headerSize = (std::int64_t) header.size();

                if (position < 0)
                    return 0;

                // A read that starts inside the header copies from the header first, then carries
                // on into the samples.
                if (position < headerSize)
                {
                    done = std::min (count, (std::size_t) (headerSize - position));
                    std::memcpy (out, header.data() + position, done);
                    position += (std::int64_t) done;
                }

                const auto inData = position - headerSize;

                if (done < count && inData < bytes)
                    done += source.read (offset + inData, out + done, (std::size_t) std::min<std::int64_t> ((std::int64_t) (count - done), bytes - inData));

                return done;
            }

        private:
            ByteSource& source;
            std::int64_t offset, bytes;
            std::vector<unsigned char> header;
        };
    }

    std::unique_ptr<ByteSource> ByteSource::openFile (const std::string& path, std::string& error)
    {
        // O_NONBLOCK stops the open from waiting on a FIFO that has no writer.
        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

        if (fd < 0)
        {
            error = std::strerror (errno);
            return nullptr;
        }

        struct stat info {};

        // A FIFO or a device would block or never end.
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            // If fstat fails, info stays zeroed and the message is "not a regular file".
            error = S_ISDIR (info.st_mode) ? "it is a folder" : "not a regular file";
            ::close (fd);
            return nullptr;
        }

        return std::make_unique<FileSource> (fd, (std::int64_t) info.st_size);
    }

    std::unique_ptr<ByteSource> ByteSource::fromMemory (const void* data, std::size_t size)
    {
        return std::make_unique<MemorySource> (data, size);
    }

    bool readWav (ByteSource& source, WavAudio& result, std::string& error, const WavLimits& limits)
    {
        // Clearing the result first means any failure returns it empty.
        result = {};

        WavLayout layout;

        if (! findLayout (source, layout, error))
            return false;

        // libsndfile sees a plain WAV of the format and the samples: no chunk it could misread, no other format.
        PlainWav plain (source, layout);
        // plain and cursor are declared before file, so sf_close runs while both still exist.
        Cursor cursor { plain };
        SF_VIRTUAL_IO io { cursorLength, cursorSeek, cursorRead, cursorWrite, cursorTell };
        SF_INFO info {};
        std::unique_ptr<SNDFILE, Closer> file (sf_open_virtual (&io, SFM_READ, &info, &cursor));

        if (file == nullptr)
        {
            // With a null handle, sf_strerror reports why the last open failed.
            error = std::string ("not a readable WAV file (") + sf_strerror (nullptr) + ")";
            return false;
        }

        const int major = info.format & SF_FORMAT_TYPEMASK;

        if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)
        {
            error = "not a WAV file";
            return false;
        }

        if (! describeEncoding (info.format & SF_FORMAT_SUBMASK, result.bitsPerSample, result.isFloat))
        {
            error = "its samples are compressed; only PCM and floating-point WAV files are read";
            return false;
        }

        if (info.channels < 1 || info.channels > limits.maxChannels)
        {
            error = "it has " + std::to_string (info.channels) + " channels; mono or stereo only";
            return false;
        }

        if (info.samplerate < limits.minSampleRate || info.samplerate > limits.maxSampleRate)
        {
            error = "its sample rate " + std::to_string (info.samplerate) + " Hz is outside "
                    + std::to_string (limits.minSampleRate) + ".." + std::to_string (limits.maxSampleRate) + " Hz";
            return false;
        }

        result.channels = info.channels;
        result.sampleRate = info.samplerate;
        result.samples.assign ((std::size_t) info.channels, {});

        // Example: 3600 seconds at 48000 Hz allows 172,800,000 frames.
        const std::int64_t mostFrames = limits.maxSeconds * info.samplerate;
        constexpr sf_count_t framesPerRead = 8192;
        std::vector<float> interleaved ((std::size_t) (framesPerRead * info.channels));

        for (;;)
        {
            // libsndfile converts every encoding allowed by describeEncoding to float.
            const auto got = sf_readf_float (file.get(), interleaved.data(), framesPerRead);

            if (got <= 0)
                break;

            // The limit is checked before the block is stored, so memory stops growing at the
            // limit whatever the header claims.
            if (result.framesRead + got > mostFrames)
            {
                error = "it is longer than " + std::to_string (limits.maxSeconds) + " seconds";
                result = {};
                return false;
            }

            for (int ch = 0; ch < info.channels; ++ch)
            {
                auto& channel = result.samples[(std::size_t) ch];

                // Interleaved frame i holds channel ch at index i * channels + ch.
                for (sf_count_t i = 0; i < got; ++i)
                    channel.push_back (interleaved[(std::size_t) (i * info.channels + ch)]);
            }

            result.framesRead += got;
        }

        // Example: stereo 24-bit gives 6 bytes per frame, so 600000 promised bytes mean 100000
        // frames. The larger of that and framesRead is kept.
        const auto bytesPerFrame = (std::int64_t) info.channels * (result.bitsPerSample / 8);
        result.framesPromised = std::max (result.framesRead, layout.promisedBytes / bytesPerFrame);

        if (result.framesRead == 0)
        {
            // isTruncated separates a file that was cut off before its first frame from one whose
            // header promised no audio.
            error = result.isTruncated() ? "it ends before its first frame of audio" : "it holds no audio frames";
            result = {};
            return false;
        }

        return true;
    }
}
