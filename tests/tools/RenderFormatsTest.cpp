// The sample format hush-render writes: the input's own, 32-bit integers as 32-bit floating point, 64-bit floating
// point in a header of the tool's own making, and what it says about samples above full scale.

#include "RenderToolSupport.h"
#include "WavInput.h"

#include <sndfile.h>

using namespace hush::test;

namespace
{
    // A sine in a WAV of any of libsndfile's sample formats (JUCE's writer has no 32-bit integers).
    void writeWithSndfile (const juce::File& target, int format, int channels, int rate, const juce::AudioBuffer<float>& audio)
    {
        SF_INFO info {};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | format;
        auto* sound = sf_open (target.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (sound, nullptr) << sf_strerror (nullptr);

        std::vector<double> interleaved;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleaved.push_back (audio.getSample (ch, i));

        ASSERT_EQ (sf_writef_double (sound, interleaved.data(), audio.getNumSamples()), audio.getNumSamples());
        sf_close (sound);
    }

    std::uint32_t littleEndian (const juce::MemoryBlock& bytes, size_t at, size_t size)
    {
        std::uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= (std::uint32_t) (juce::uint8) bytes[at + i] << (8 * i);
        return value;
    }
}

TEST_F (RenderFixture, EachInputFormatComesOutInTheFormatItPromises)
{
    struct Case
    {
        const char* name;
        int format;
        unsigned int bits;
        bool floatingPoint;
    };

    // Integers keep their width up to 24 bits; 32-bit integers become 32-bit floating point, which keeps a hot
    // render unclipped.
    const Case cases[] = {
        { "8-bit", SF_FORMAT_PCM_U8, 8, false },
        { "16-bit", SF_FORMAT_PCM_16, 16, false },
        { "24-bit", SF_FORMAT_PCM_24, 24, false },
        { "32-bit integer", SF_FORMAT_PCM_32, 32, true },
        { "32-bit float", SF_FORMAT_FLOAT, 32, true },
    };

    juce::AudioBuffer<float> sine (2, 4410);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, 0.5f * (float) std::sin (0.06 * i));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = file ("in.wav"), out = file ("out.wav");
        writeWithSndfile (in, c.format, 2, 44100, sine);

        const auto result = runRender ({ "--in", in.getFullPathName(), "--out", out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto reader = readWav (out);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->usesFloatingPointData, c.floatingPoint);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, 4410);
    }
}

TEST_F (RenderFixture, TheOutputKeepsTheInputsFormatAndReportsClipping)
{
    const auto floatIn = file ("float.wav");
    const auto intIn = file ("int16.wav");
    writeSine (floatIn, 2, 48000.0, 0.2, 32, 0.9f);
    writeSine (intIn, 2, 48000.0, 0.2, 16, 0.9f);

    // A hot render from a float file stays above full scale in a float file.
    const auto hot = file ("hot.wav");
    auto result = runRender ({ "--in", floatIn.getFullPathName(), "--out", hot.getFullPathName(), "--set", "volume=12" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("above full scale")) << result.output;
    EXPECT_TRUE (readWav (hot)->usesFloatingPointData);
    EXPECT_GT (readAll (hot).getMagnitude (0, 9600), 1.5f);

    // The same from 16-bit audio is clipped, and says so.
    const auto clipped = file ("clipped.wav");
    result = runRender ({ "--in", intIn.getFullPathName(), "--out", clipped.getFullPathName(), "--set", "volume=12" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("clipped")) << result.output;
    EXPECT_EQ (readWav (clipped)->bitsPerSample, 16u);

    // Quiet enough: not a word about it.
    result = runRender ({ "--in", intIn.getFullPathName(), "--out", clipped.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (result.output.contains ("full scale")) << result.output;
}

TEST_F (RenderFixture, A64BitFloatingPointInputIsWrittenBackIn64Bits)
{
    // The same samples as 32-bit and as 64-bit floating point. The plug-in renders in 32 bits, so the 64-bit file
    // must hold the very values of the 32-bit one, a hot render above full scale included.
    const auto in32 = file ("in32.wav"), in64 = file ("in64.wav");
    writeSine (in32, 2, 44100.0, 0.1, 32, 0.9f);
    const auto source = readAll (in32);

    writeWithSndfile (in64, SF_FORMAT_DOUBLE, 2, 44100, source);

    const auto out32 = file ("out32.wav"), out64 = file ("out64.wav"), piped64 = file ("piped64.wav");
    ASSERT_EQ (runRender ({ "--in", in32.getFullPathName(), "--out", out32.getFullPathName(), "--set", "volume=12" }).exitCode, 0);
    auto result = runRender ({ "--in", in64.getFullPathName(), "--out", out64.getFullPathName(), "--set", "volume=12" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("above full scale")) << result.output;

    // Through a pipe the header goes out first and must be the same.
    result = runCommand ({ "bash", "-o", "pipefail", "-c", "\"$0\" --in \"$1\" --set volume=12 --out /dev/fd/1 | cat > \"$2\"",
                           HUSH_RENDER_PATH, in64.getFullPathName(), piped64.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock fileBytes, pipedBytes;
    out64.loadFileAsData (fileBytes);
    piped64.loadFileAsData (pipedBytes);
    EXPECT_EQ (fileBytes, pipedBytes);

    // Every field of the header a reader checks, with the value it must hold for two channels of 64-bit floating
    // point at 44.1 kHz; the samples follow at byte 58.
    const auto frames = (std::uint32_t) readAll (out32).getNumSamples();
    struct Field
    {
        const char* what;
        size_t at, size;
        std::uint32_t expected;
    };

    const auto fourCharacters = [] (const char* text) { return (std::uint32_t) juce::ByteOrder::littleEndianInt (text); };
    const Field fields[] = {
        { "RIFF", 0, 4, fourCharacters ("RIFF") },           { "RIFF size", 4, 4, (std::uint32_t) fileBytes.getSize() - 8 },
        { "WAVE", 8, 4, fourCharacters ("WAVE") },           { "fmt", 12, 4, fourCharacters ("fmt ") },
        { "fmt size", 16, 4, 18 },                           { "format tag (floating point)", 20, 2, 3 },
        { "channels", 22, 2, 2 },                            { "sample rate", 24, 4, 44100 },
        { "byte rate", 28, 4, 44100 * 2 * 8 },               { "block align", 32, 2, 2 * 8 },
        { "bits per sample", 34, 2, 64 },                    { "extension size", 36, 2, 0 },
        { "fact", 38, 4, fourCharacters ("fact") },          { "fact size", 42, 4, 4 },
        { "frames", 46, 4, frames },                         { "data", 50, 4, fourCharacters ("data") },
        { "data size", 54, 4, frames * 2 * 8 },
    };

    ASSERT_EQ (fileBytes.getSize(), 58 + (size_t) frames * 2 * 8);

    for (const auto& field : fields)
        EXPECT_EQ (littleEndian (fileBytes, field.at, field.size), field.expected) << field.what;

    std::string error;
    auto bytes = hush::render::ByteSource::openFile (out64.getFullPathName().toStdString(), error);
    ASSERT_NE (bytes, nullptr) << error;
    hush::render::WavAudio written;
    ASSERT_TRUE (hush::render::readWav (*bytes, written, error)) << error;
    EXPECT_TRUE (written.isFloat);
    EXPECT_EQ (written.bitsPerSample, 64);
    EXPECT_EQ (written.sampleRate, 44100);
    EXPECT_FALSE (written.isTruncated());

    const auto expected = readAll (out32);
    ASSERT_EQ (written.channels, expected.getNumChannels());
    ASSERT_EQ (written.framesRead, expected.getNumSamples());
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 1.5f);

    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (written.samples[(size_t) ch][(size_t) i], expected.getSample (ch, i)) << ch << ":" << i;
}
