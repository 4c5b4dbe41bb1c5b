// Each stage of the tone section, the output mix and the flutter, pinned to values worked out from its formula
// and constants (ramp and glide lengths, smoother times, filter constant, crossfade length, flutter laws) rather
// than compared with another path through the same code: changing any of those constants fails here.
#include "GenRuntime.h"
#include "KernelTestSupport.h"

#include <complex>
#include <cstdint>

using namespace kerneltest;
using namespace GenParam;

namespace
{
    constexpr double rate = 48000.0;
    constexpr double hundredMs = 4800.0;                                    // on/off and tone ramps at 48 kHz
    const double twoSecondPole = std::exp (-9.2103403719762 / (rate + rate)); // the 2-s smoothers at 48 kHz

    // No modulation (so every delay line reads one sample back), no width stage, every tone stage off.
    const Settings still = {
        { warble, 0 }, { flutter, 0 }, { instability, 0 }, { tapeFlutterType, 0 }, { width, 100 },
        { saturate, 0 }, { noise, 0 }, { bright, 0 }, { dark, 0 }, { volume, 0 }, { intensity, 100 },
        { toneControl, 1 },
    };

    // Long enough for every 2-s smoother, the volume glide and the ramps to have arrived to the last bit.
    void settle (GenState& s, double value = 0.5)
    {
        const auto dc = constant (value, int (rate * 8));
        run (s, dc, dc);
    }

    // The process-wide noise source as its definition gives it: a linear congruence modulo 2^64, whose low 23
    // bits make a float in [1, 2), doubled, minus 3.
    struct NoiseDraws
    {
        std::uint64_t state;
        double next()
        {
            state = state * 1664525u + 1013904223u;
            return double (state & 0x7FFFFFu) / double (1u << 22) - 1.0;
        }
    };
}

TEST (GenKernelPins, ToneRampIntensityAndVolumeGlideFollowTheirLengths)
{
    // From a reset, with the tone section at -24 dB: the tone amount ramps over 100 ms, the intensity approaches 1
    // with the 2-s smoother, the volume gain glides by 0.005 per sample from 0, and the delay line adds a sample.
    auto s = makeState();
    apply (*s, still);
    apply (*s, { { volume, -24 } });
    const int n = 6000;
    const auto out = run (*s, constant (0.5, n), constant (0.5, n));
    const double gain = std::pow (10.0, -1.2);

    EXPECT_EQ (out[0][1], 0.5) << "the section is skipped while the tone amount is still 0";

    for (const int k : { 1, 100, 1000, 2400, 3600, 4800, 5500 })
    {
        const double tone = std::min (1.0, k / hundredMs);
        const double intensity = 1.0 - std::pow (twoSecondPole, k + 1);
        const double smoothedGain = gain * (1.0 - std::pow (0.995, k));
        const double expected = 0.5 + intensity * tone * (0.5 * smoothedGain - 0.5);
        EXPECT_NEAR (out[0][std::size_t (k + 1)], expected, 1e-10) << k;
        EXPECT_NEAR (out[1][std::size_t (k + 1)], expected, 1e-10) << k;
    }
}

TEST (GenKernelPins, SwitchingAStageOffFadesItOutOver100Ms)
{
    // A settled high-pass passes none of a constant input; switched off, its share falls linearly from 1 to 0
    // over 100 ms while its low-pass keeps holding the input, so the output climbs back in a straight line.
    auto s = makeState();
    apply (*s, still);
    apply (*s, { { bright, 100 } });
    settle (*s);
    apply (*s, { { bright, 0 } });
    const auto out = run (*s, constant (0.5, 6000), constant (0.5, 6000));

    for (const int k : { 0, 600, 1200, 2400, 3600, 4799, 4800, 5500 })
        EXPECT_NEAR (out[0][std::size_t (k + 1)], 0.5 * std::min (1.0, k / hundredMs), 1e-9) << k;
}

TEST (GenKernelPins, WidthGlidesToItsSideGainByATwoThousandthPerSample)
{
    // Settled with the left input at 0.5 and the right at 0, then Width 200: the side gain glides from 0 toward
    // (pow (1, 1.75) x 300 + 100) x 0.01 x 0.5 = 2 by 0.002 of the distance per sample, and each output is the mid
    // (0.25) minus or plus the side (-0.5 x gain).
    auto s = makeState();
    apply (*s, still);
    const auto left = constant (0.5, int (rate * 8)), right = constant (0.0, int (rate * 8));
    run (*s, left, right);
    apply (*s, { { width, 200 } });
    const auto out = run (*s, constant (0.5, 4000), constant (0.0, 4000));

    for (const int k : { 0, 1, 10, 500, 1000, 3999 })
    {
        const double gain = 2.0 * (1.0 - std::pow (0.998, k + 1));
        EXPECT_NEAR (out[0][std::size_t (k)], 0.25 + 0.5 * gain, 1e-12) << k;
        EXPECT_NEAR (out[1][std::size_t (k)], 0.25 - 0.5 * gain, 1e-12) << k;
    }
}

TEST (GenKernelPins, SaturationIsTheIteratedSoftClipperOfItsAmount)
{
    // Settled at Saturate 60 (s = 0.6): drive 3.4, mix 0.6^0.3 x -0.9 + 1, N = (0.6 x 1.5 + 1)^2 = 3.61 passes of
    // the clipper (the last one fractional), each with the slew term of the input's step since the last sample.
    auto s = makeState();
    apply (*s, still);
    apply (*s, { { saturate, 60 } });
    const auto in = sine (700.0, int (rate * 8), rate, 0.8);
    const auto out = run (*s, in, in);

    const double amount = 0.6, drive = amount * 4.0 + 1.0, mix = std::pow (amount, 0.3) * -0.9 + 1.0;
    const double a = amount * 1.5 + 1.0, passes = a > 1.0 ? a * a : a;

    for (std::size_t n = in.size() - 300; n < in.size(); ++n)
    {
        const double xc = std::clamp (in[n - 1], -1.0, 1.0), step = xc - std::clamp (in[n - 2], -1.0, 1.0);
        double v = std::sin (std::min (3.1415926, std::fabs (step))) * drive * xc * 1.557079633;
        if (! (step > 0.0))
            v = -v;

        double y = xc;
        for (double left = passes; left > 0.0; left -= 1.0)
        {
            const double k = left > 1.0 ? 1.557079633 : left * 1.5570796329999999;
            const double q1 = std::sin (std::min (1.57079633, std::fabs (y) + v));
            const double q2 = std::sin (std::min (1.57079633, q1 * k + v));
            y = y > 0.0 ? y * ((1.0 - k) + v) + (k + v) * q2 : y * ((1.0 - k) + v) - (k + v) * q2;
        }

        const double expected = std::clamp (xc * (1.0 - mix) + y * mix, -1.0, 1.0);
        ASSERT_NEAR (out[0][n], expected, 1e-9) << n;
    }
}

TEST (GenKernelPins, BrightAndDarkAreOnePoleFiltersAtTheirCutoffs)
{
    // Settled, each stage is the one-pole low-pass lp += c (x - lp) with c = sin (2 pi f / rate) (the filter's
    // own pi, 3.1415926535898), taken as x - lp for Bright; the output is its response to a sine, a sample late.
    const auto coefficient = [] (double hz) { return std::sin ((hz + hz) * 3.1415926535898 / rate); };
    const auto brightHz = [] (double b) { return std::pow (b / 100.0, 5.0) * 7980.0 + 20.0; };
    const auto darkHz = [] (double d) { return std::pow (d / 100.0, 0.2) * -17960.0 + 18000.0; };

    const double hz = 3000.0, amplitude = 0.5;
    const auto z1 = std::polar (1.0, -2.0 * M_PI * hz / rate);   // one sample of delay
    const auto lowPass = [&] (double c) { return c / (1.0 - (1.0 - c) * z1); };

    struct Case { double bright, dark; };
    for (const auto c : { Case { 100, 0 }, Case { 0, 50 }, Case { 60, 80 } })
    {
        SCOPED_TRACE (testing::Message() << "Bright " << c.bright << ", Dark " << c.dark);
        std::complex<double> response = 1.0;
        if (c.bright > 0)
            response *= 1.0 - lowPass (coefficient (brightHz (c.bright)));
        if (c.dark > 0)
            response *= lowPass (coefficient (darkHz (c.dark)));

        auto s = makeState();
        apply (*s, still);
        apply (*s, { { bright, c.bright }, { dark, c.dark } });
        const auto in = sine (hz, int (rate * 8), rate, amplitude);
        const auto out = run (*s, in, in);

        for (std::size_t n = in.size() - 500; n < in.size(); ++n)
        {
            const auto expected = amplitude * response * std::polar (1.0, 2.0 * M_PI * hz * double (n - 1) / rate);
            ASSERT_NEAR (out[0][n], expected.imag(), 1e-9) << n;
        }
    }
}

TEST (GenKernelPins, NoiseHoldsAtRandomInstantsAndCrossfadesOver12Samples)
{
    // Noise 100 replaces the signal by its held copy. Each sample draws r1 (channel 1) then r2 (channel 2); where
    // |r| <= 0.5 the channel holds its input and starts a crossfade from the previous hold that moves by 1/12 a
    // sample (1/12 on the hold, 2/12 on the next sample, ..., 1 from the twelfth on).
    auto s = makeState();
    apply (*s, still);
    settle (*s);

    const std::uint64_t seed = 0x5eed;
    GenNoise::reseedForTesting (seed);
    apply (*s, { { noise, 100 } });

    const int n = 400;
    Signal in1 (n), in2 (n);
    for (int k = 0; k < n; ++k)
    {
        in1[std::size_t (k)] = 0.001 * (k + 1);
        in2[std::size_t (k)] = -0.002 * (k + 1);
    }
    const auto out = run (*s, in1, in2);

    NoiseDraws draws { seed };
    double held[2] = {}, previous[2] = {};
    int counter[2] = {};
    int longFades = 0;

    for (int k = 0; k + 1 < n; ++k)
    {
        const double r[2] = { draws.next(), draws.next() };
        for (int ch = 0; ch < 2; ++ch)
        {
            double fade = 1.0;
            if (std::fabs (r[ch]) <= 0.5)
            {
                previous[ch] = held[ch];
                held[ch] = (ch == 0 ? in1 : in2)[std::size_t (k)];
                fade = 1.0 / 12.0;
                counter[ch] = 2;
            }
            else if (counter[ch] < 12)
            {
                fade = counter[ch]++ / 12.0;
            }
            else
            {
                ++longFades;
            }

            const double expected = held[ch] * fade + (1.0 - fade) * previous[ch];
            ASSERT_NEAR (out[ch][std::size_t (k + 1)], expected, 1e-12) << "sample " << k << ", channel " << ch;
        }
    }

    EXPECT_GT (longFades, 0) << "the table reaches a fade that ran its full length";
}

TEST (GenKernelPins, FlutterTypesFollowTheirLaws)
{
    // With Warble 0 and Flutter 100 the first modulation output is 0.7 x intensity x f, f being the flutter
    // oscillator: a cosine at flutterHz (10 Hz from the first control tick on the 2048th sample, 0 before),
    // "Pristine" at 0.8 of full scale, "Wonky" at |r| drawn at every zero crossing, "Loose" at |ra| x 0.5 + 0.5
    // with its frequency scaled by |rb| x 0.5 + 0.5 from the sample after each crossing.
    for (const int type : { 0, 2, 3 })
    {
        SCOPED_TRACE (type);
        const std::uint64_t seed = 0xf1u + std::uint64_t (type);
        GenNoise::reseedForTesting (seed);
        auto s = makeState();
        apply (*s, still);
        apply (*s, { { flutter, 100 }, { tapeFlutterType, type }, { flutterSpeedTime, 100 }, { flutterTimeMode, 0 } });
        const int n = int (rate * 1.5);
        const auto out = run (*s, constant (0.0, n), constant (0.0, n));

        NoiseDraws draws { seed };
        std::uint32_t phase = 0;
        double amount = 0.0, factor = 0.0, lastSign = 0.0;
        int crossings = 0;

        for (int k = 0; k < n; ++k)
        {
            const bool ticked = k >= 2047;
            const double hz = (ticked ? 10.0 : 0.0) * (type == 3 ? factor : 1.0);
            const double y = std::cos (2.0 * M_PI * double (phase) / 4294967296.0);
            phase += std::uint32_t (std::uint64_t (hz * (4294967296.0 / rate)));

            const double sign = y > 0.0 ? 1.0 : 0.0;
            if (type != 0 && sign != lastSign)
            {
                ++crossings;
                const double ra = draws.next();
                amount = type == 2 ? std::fabs (ra) : std::fabs (ra) * 0.5 + 0.5;
                if (type == 3)
                    factor = std::fabs (draws.next()) * 0.5 + 0.5;
            }
            lastSign = sign;

            const double f = y * (type == 0 ? 0.8 : amount);
            const double intensity = 1.0 - std::pow (twoSecondPole, k + 1);
            const double expected = ticked ? 0.7 * intensity * f : 0.0;
            ASSERT_NEAR (out[2][std::size_t (k)], expected, 1e-6) << "sample " << k;
        }

        if (type != 0)
            EXPECT_GE (crossings, 10);
    }
}

TEST (GenKernelPins, WarbleOscillatorAndItsWidthOffsetFollowTheirLaws)
{
    // Warble 100 at 1000 ms and Flutter 0: from the first control tick (the 2048th sample) the phase advances by
    // 1 / rate per sample, channel 2 reads the cosine a quarter cycle on (so -sin), channel 1 further by the width
    // offset, which glides from 0 toward WarbleWidth x 0.01 x 0.5 = 0.5 with the 1-s smoother. Each modulation
    // output is 0.7 x intensity x its cosine.
    auto s = makeState();
    apply (*s, still);
    apply (*s, { { warble, 100 }, { warbleSpeedTime, 1000 }, { warbleTimeMode, 0 }, { warbleWidth, 100 } });
    const int n = int (rate * 1.5);
    const auto out = run (*s, constant (0.0, n), constant (0.0, n));
    const double oneSecondPole = std::exp (-9.2103403719762 / rate);

    for (int k = 0; k < n; ++k)
    {
        const bool ticked = k >= 2047;
        const double phase = ticked ? (k - 2046) / rate : 0.0;
        const double offset = ticked ? 0.5 * (1.0 - std::pow (oneSecondPole, k - 2046)) : 0.0;
        const double intensity = 1.0 - std::pow (twoSecondPole, k + 1);
        const double first = ticked ? 0.7 * intensity * std::cos (2.0 * M_PI * (offset + phase + 0.25)) : 0.0;
        const double second = ticked ? 0.7 * intensity * std::cos (2.0 * M_PI * (phase + 0.25)) : 0.0;
        ASSERT_NEAR (out[2][std::size_t (k)], first, 1e-6) << k;
        ASSERT_NEAR (out[3][std::size_t (k)], second, 1e-6) << k;
    }
}
