#include "WavInput.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hush::render
{
    namespace
    {
        class FileSource : public ByteSource
        {
        public:
            FileSource (int descriptor, std::int64_t length) : fd (descriptor), length (length) {}
            ~FileSource() override { ::close (fd); }

            std::int64_t size() const override { return length; }

            std::size_t read (std::int64_t position, void* destination, std::size_t count) override
            {
                std::size_t done = 0;

                while (done < count)
                {
                    const auto got = ::pread (fd, static_cast<char*> (destination) + done, count - done, (off_t) (position + (std::int64_t) done));

                    if (got < 0 && errno == EINTR)
                        continue;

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

        class MemorySource : public ByteSource
        {
        public:
            MemorySource (const void* d, std::size_t s) : data (static_cast<const char*> (d)), length (s) {}

            std::int64_t size() const override { return (std::int64_t) length; }

            std::size_t read (std::int64_t position, void* destination, std::size_t count) override
            {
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
            sf_count_t position = 0;
        };

        sf_count_t cursorLength (void* user) { return static_cast<Cursor*> (user)->source.size(); }

        sf_count_t cursorSeek (sf_count_t offset, int whence, void* user)
        {
            auto& c = *static_cast<Cursor*> (user);
            const sf_count_t base = whence == SEEK_CUR ? c.position : whence == SEEK_END ? c.source.size() : 0;

            if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
                return -1;

            c.position = base + offset;
            return c.position;
        }

        sf_count_t cursorRead (void* destination, sf_count_t count, void* user)
        {
            auto& c = *static_cast<Cursor*> (user);

            if (count <= 0)
                return 0;

            const auto n = c.source.read (c.position, destination, (std::size_t) count);
            c.position += (sf_count_t) n;
            return (sf_count_t) n;
        }

        sf_count_t cursorWrite (const void*, sf_count_t, void*) { return 0; }
        sf_count_t cursorTell (void* user) { return static_cast<Cursor*> (user)->position; }

        struct Closer
        {
            void operator() (SNDFILE* file) const { sf_close (file); }
        };

        // Encodings read as they are stored; compressed ones (ADPCM, GSM, ...) are refused before any is decoded.
        bool describeEncoding (int subtype, int& bits, bool& isFloat)
        {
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

        // libsndfile shortens a data chunk that runs past the end of the file and notes the size the header gave
        // in its log, as "data : <header's size> (should be <size found>)".
        std::int64_t promisedDataBytes (SNDFILE* file)
        {
            char log[16384] = {};
            sf_command (file, SFC_GET_LOG_INFO, log, sizeof (log) - 1);

            for (const char* line = log; line != nullptr && *line != 0;)
            {
                const char* end = std::strchr (line, '\n');
                const std::string text (line, end != nullptr ? (std::size_t) (end - line) : std::strlen (line));
                long long claimed = 0, found = 0;

                // 0 and 0xffffffff are what writers that could not seek back leave: "unknown", not a promise.
                if (text.rfind ("data", 0) == 0 && std::sscanf (text.c_str(), "data : %lld (should be %lld)", &claimed, &found) == 2)
                    return claimed == 0xffffffffLL ? -1 : claimed;

                line = end != nullptr ? end + 1 : nullptr;
            }

            return -1;
        }

        bool startsLikeWav (ByteSource& source)
        {
            char head[12] = {};

            if (source.read (0, head, sizeof (head)) != sizeof (head))
                return false;

            return (std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0;
        }
    }

    std::unique_ptr<ByteSource> ByteSource::openFile (const std::string& path, std::string& error)
    {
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
        result = {};

        // Only the WAV parser may see the bytes, not every format libsndfile would try.
        if (! startsLikeWav (source))
        {
            error = "not a WAV file";
            return false;
        }

        Cursor cursor { source };
        SF_VIRTUAL_IO io { cursorLength, cursorSeek, cursorRead, cursorWrite, cursorTell };
        SF_INFO info {};
        std::unique_ptr<SNDFILE, Closer> file (sf_open_virtual (&io, SFM_READ, &info, &cursor));

        if (file == nullptr)
        {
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

        const std::int64_t mostFrames = limits.maxSeconds * info.samplerate;
        constexpr sf_count_t framesPerRead = 8192;
        std::vector<float> interleaved ((std::size_t) (framesPerRead * info.channels));

        for (;;)
        {
            const auto got = sf_readf_float (file.get(), interleaved.data(), framesPerRead);

            if (got <= 0)
                break;

            if (result.framesRead + got > mostFrames)
            {
                error = "it is longer than " + std::to_string (limits.maxSeconds) + " seconds";
                result = {};
                return false;
            }

            for (int ch = 0; ch < info.channels; ++ch)
            {
                auto& channel = result.samples[(std::size_t) ch];

                for (sf_count_t i = 0; i < got; ++i)
                    channel.push_back (interleaved[(std::size_t) (i * info.channels + ch)]);
            }

            result.framesRead += got;
        }

        const auto bytesPerFrame = (std::int64_t) info.channels * (result.bitsPerSample / 8);
        const auto claimedBytes = promisedDataBytes (file.get());
        result.framesPromised = std::max ({ result.framesRead, (std::int64_t) info.frames,
                                            claimedBytes > 0 ? claimedBytes / bytesPerFrame : 0 });

        if (result.framesRead == 0)
        {
            error = result.isTruncated() ? "it ends before its first frame of audio" : "it holds no audio frames";
            result = {};
            return false;
        }

        return true;
    }
}
