// Behaviour of the whole kernel: creation, golden properties, modulation timing, tone section, faults.
#include "GenRuntime.h"
#include "KernelTestSupport.h"

#include <algorithm>
#include <limits>
#include <string>

using namespace kerneltest;
using namespace GenParam;

namespace
{
    // Every test in this file runs at 48 kHz unless it passes its own rate, so sample counts such
    // as 2048 or 4800 are read at this rate.
    constexpr double rate = 48000.0;

    // Two thirds of the note length, taken with a third cut to fourteen decimal places, so triplet
    // (500) is 333.333333333335 and not 1000 / 3.
    double triplet (double b) { return b + b * -0.33333333333333; }
    // One and a half times the note length, e.g. dotted (31.25) = 46.875.
    double dotted (double b) { return b + b * 0.5; }
}

//==============================================================================
// Creation

TEST (GenKernelCreation, RefusesConfigurationsItCannotRunSafely)
{
    // Each case must make create return null: a rate that is NaN, infinite, zero or negative, or a
    // block size of zero or below.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double rate; int block; };
    for (auto c : { Case { std::nan (""), 512 }, { inf, 512 }, { -inf, 512 }, { 0.0, 512 }, { -44100.0, 512 },
                    { 48000.0, 0 }, { 48000.0, -1 } })
        EXPECT_EQ (GenState::create (c.rate, c.block), nullptr) << c.rate << " / " << c.block;

    // A valid rate and block size are kept exactly as given, and the kernel always has two inputs
    // and four outputs, the last two being the modulation outputs.
    auto s = GenState::create (96000.0, 256);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->sampleRate, 96000.0);
    EXPECT_EQ (s->vectorSize, 256);
    EXPECT_EQ (s->numInputs, 2);
    EXPECT_EQ (s->numOutputs, 4);
    EXPECT_STREQ (s->inputNames[1], "in2");
    EXPECT_STREQ (s->outputNames[2], "lfo_warble1");
    EXPECT_STREQ (s->outputNames[3], "lfo_warble2");
    EXPECT_EQ (s->errorCode, 0);
    // Intensity starts at 0 and glides up, so the wet path contributes nothing on the very first
    // sample.
    const auto i = s->inspect();
    EXPECT_EQ (i.intensity, 0.0);   // fades in after creation
}

TEST (GenKernelCreation, AllocationFailureIsReportedAndFailsCreationInsteadOfRetrying)
{
    // Each case makes one allocation fail and names the exact message create must print to stderr;
    // delay records and delay memory are also failed on their second occurrence.
    struct Case { GenAllocation kind; int occurrence; const char* message; };
    const Case cases[] = {
        { GenAllocation::state, 1, "out of memory\n" },
        { GenAllocation::cosineTable, 1, "out of memory\n" },
        { GenAllocation::delayRecord, 1, "failed to acquire data\n" },
        { GenAllocation::delayRecord, 2, "failed to acquire data\n" },
        { GenAllocation::delayMemory, 1, "allocating [data]: out of memory\n" },
        { GenAllocation::delayMemory, 2, "allocating [data]: out of memory\n" },
        { GenAllocation::paramRecords, 1, "out of memory\n" },
    };

    for (auto c : cases)
    {
        // Kind and occurrence are folded into one number so a failing iteration says which case it
        // was.
        SCOPED_TRACE (int (c.kind) * 10 + c.occurrence);
        // Injects a failure into the given occurrence of that allocation kind, so the earlier
        // allocations of the same kind still succeed.
        GenAllocationFaults::inject (c.kind, c.occurrence);
        testing::internal::CaptureStderr();
        // Creation runs while stderr is captured, so the message can be compared byte for byte,
        // trailing newline included.
        auto s = GenState::create (rate, 512);
        const std::string err = testing::internal::GetCapturedStderr();
        // Cleared before the checks, so a failing case cannot leave the fault in place for the
        // next iteration or for the clean creation below.
        GenAllocationFaults::clear();

        EXPECT_EQ (s, nullptr);
        EXPECT_EQ (err, c.message);
    }

    // With no fault injected, creation must succeed and print nothing, which shows the injected
    // faults do not outlast clear ().
    testing::internal::CaptureStderr();
    auto ok = GenState::create (rate, 512);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_NE (ok, nullptr);
}

//==============================================================================
// Golden properties

TEST (GenKernelGolden, ToneControlOffPassesTheInputOneSampleLateUntilTheFirstControlTick)
{
    auto s = makeState();
    // With the tone section off, only the modulated delay remains between input and output.
    s->setParameter (toneControl, 0);
    const auto in1 = hiss (48000, 1), in2 = hiss (48000, 2);
    const auto out = run (*s, in1, in2);

    // The delay line reads one sample back, so the first output sample is the line's initial zero.
    EXPECT_EQ (out[0][0], 0.0);
    EXPECT_EQ (out[1][0], 0.0);
    // Before the first control tick the warble frequency is still 0, so every sample up to index
    // 2046 is the input one sample late, bit for bit.
    for (int n = 1; n < 2047; ++n)
    {
        ASSERT_EQ (out[0][std::size_t (n)], in1[std::size_t (n - 1)]) << n;
        ASSERT_EQ (out[1][std::size_t (n)], in2[std::size_t (n - 1)]) << n;
    }

    // The first tick (on the 2048th sample) brings the warble in.
    int moved = 0;
    // After the tick at index 2047 the warble moves the read point, so most of the remaining
    // ~46000 samples must differ from the one-sample-delayed input.
    for (std::size_t n = 2048; n < in1.size(); ++n)
        moved += out[0][n] != in1[n - 1];
    EXPECT_GT (moved, 40000);
}

TEST (GenKernelGolden, IntensityZeroGivesTheOneSampleDelayedInputExactlyWithEveryStageOn)
{
    // everyStageOn turns on every tone stage and modulation; intensity 0 must still bypass all of
    // them exactly.
    auto s = makeState();
    apply (*s, everyStageOn);
    s->setParameter (intensity, 0);
    const auto in1 = hiss (96000, 3), in2 = sine (330.0, 96000);
    const auto out = run (*s, in1, in2);

    // Starts at 1 because each output is compared with the input sample before it; the modulation
    // outputs must be exact zeros.
    for (std::size_t n = 1; n < in1.size(); ++n)
    {
        ASSERT_EQ (out[0][n], in1[n - 1]) << n;
        ASSERT_EQ (out[1][n], in2[n - 1]) << n;
        ASSERT_EQ (out[2][n], 0.0) << n;
        ASSERT_EQ (out[3][n], 0.0) << n;
    }
}

TEST (GenKernelGolden, WarbleAndFlutterZeroSilenceTheModulationOutputsWhileTheDepthsStillGlide)
{
    auto s = makeState();
    apply (*s, { { warble, 100 }, { flutter, 100 } });
    const auto in = sine (440.0, 48000 * 3);
    auto out = run (*s, in, in);
    // After 3 s at full warble and flutter the first modulation output has grown past 0.3, so the
    // silence checked below is a real change.
    EXPECT_GT (*std::max_element (out[2].begin(), out[2].end()), 0.3);

    apply (*s, { { warble, 0 }, { flutter, 0 } });
    const auto more = sine (440.0, 24000);
    out = run (*s, more, more);
    // The modulation outputs drop to exact zero at once when both depths are 0, with no glide.
    EXPECT_TRUE (std::all_of (out[2].begin(), out[2].end(), [] (double v) { return v == 0.0; }));
    EXPECT_TRUE (std::all_of (out[3].begin(), out[3].end(), [] (double v) { return v == 0.0; }));

    // The delay still moves: the audio is not the plain one-sample-delayed input yet.
    double d = 0.0;
    for (std::size_t n = 1; n < more.size(); ++n)
        d = std::max (d, std::fabs (out[0][n] - more[n - 1]));
    EXPECT_GT (d, 1e-3);

    // Either one alone keeps them alive.
    s->setParameter (flutter, 50);
    out = run (*s, more, more);
    EXPECT_TRUE (std::any_of (out[2].begin(), out[2].end(), [] (double v) { return v != 0.0; }));
}

TEST (GenKernelGolden, WarbleWidthSetsThePhaseOffsetBetweenTheModulationOutputs)
{
    struct Case { double widthPercent; int relation; };   // 0: equal, 1: antiphase, 2: quadrature
    for (auto c : { Case { 0, 0 }, { 100, 1 }, { 50, 2 } })
    {
        SCOPED_TRACE (c.widthPercent);
        auto s = makeState();
        apply (*s, { { warble, 100 }, { flutter, 0 }, { instability, 0 }, { warbleWidth, c.widthPercent } });
        // Six seconds of silence let the width offset and the intensity glides settle before the
        // one second that is measured.
        runSilence (*s, int (rate * 6));   // past the width and intensity glides
        const auto z = constant (0.0, int (rate));
        const auto out = run (*s, z, z);

        double peak = 0.0, worst = 0.0;
        for (std::size_t n = 0; n < z.size(); ++n)
        {
            const double a = out[2][n], b = out[3][n];
            peak = std::max (peak, std::fabs (a));
            // The error for each relation: a - b for equal, a + b for antiphase, and a^2 + b^2 -
            // 0.49 for quadrature, since two outputs a quarter cycle apart with a peak of 0.7 keep
            // a^2 + b^2 = 0.7^2.
            const double e = c.relation == 0 ? a - b : (c.relation == 1 ? a + b : a * a + b * b - 0.49);
            worst = std::max (worst, std::fabs (e));
        }
        EXPECT_NEAR (peak, 0.7, 1e-3);
        // Width 0 must give bit-identical outputs; the other relations only need to hold to 1e-6.
        EXPECT_LT (worst, c.relation == 0 ? 0.0 + 1e-300 : 1e-6);
    }
}

//==============================================================================
// Modulation timing

TEST (GenKernelModulation, SyncPeriodsAt120BpmFollowTheNoteTable)
{
    // At 120 BPM one beat lasts 500 ms, and every expected period is a fraction or multiple of it,
    // e.g. index 5 is 500 x 0.125 = 62.5 ms.
    const double beat = 500.0;
    struct Case { double index; double periodMs; };
    const Case cases[] = {
        { 1, triplet (beat * 0.0625) }, { 2, beat * 0.0625 }, { 3, dotted (beat * 0.0625) },
        { 4, triplet (beat * 0.125) },  { 5, 62.5 },          { 6, 93.75 },
        { 7, triplet (125.0) },         { 8, 125.0 },         { 9, 187.5 },
        { 10, triplet (250.0) },        { 11, 250.0 },        { 12, 375.0 },
        { 13, 333.333333333335 },       { 14, 500.0 },        { 15, 750.0 },
        { 16, triplet (1000.0) },       { 17, 1000.0 },       { 18, 1500.0 },
        { 19, 2000.0 },                 { 20, 4000.0 },       { 21, 6000.0 },
        { 22, 8000.0 },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.index);
        auto s = makeState();
        // Sync indices 1 to 13 are checked on the flutter oscillator and 14 to 22 on the warble
        // oscillator, each with its own time mode switched to sync.
        const bool isFlutter = c.index <= 13;
        apply (*s, { { playheadBpm, 120 },
                     { isFlutter ? flutterTimeMode : warbleTimeMode, 1 },
                     { isFlutter ? flutterSpeedSync : warbleSpeedSync, c.index } });
        // Periods are recomputed only on a control tick, and the first tick falls on the 2048th
        // sample.
        runSilence (*s, 2048);
        const auto i = s->inspect();
        const double period = isFlutter ? i.flutterPeriodMs : i.warblePeriodMs;
        const double hz = isFlutter ? i.flutterHz : i.warbleHz;
        // The period may differ by a few units in the last place, but the frequency must be
        // exactly 1000 divided by whatever period was stored.
        EXPECT_DOUBLE_EQ (period, c.periodMs);
        EXPECT_EQ (hz, 1000.0 / period);
    }

    // The triplet constant is fourteen threes, not the double nearest to 1/3.
    EXPECT_NE (333.333333333335, 1000.0 / 3.0);
}

TEST (GenKernelModulation, TempoZeroInSyncModeFreezesTheOscillator)
{
    auto s = makeState();
    // Tempo 0 in sync mode is the case under test; instability 0 keeps anything else from moving
    // the warble phase.
    apply (*s, { { playheadBpm, 0 }, { warbleTimeMode, 1 }, { flutterTimeMode, 1 }, { warble, 100 }, { instability, 0 } });
    runSilence (*s, 4096);
    const auto i = s->inspect();
    EXPECT_EQ (i.warblePeriodMs, 0.0);
    EXPECT_EQ (i.warbleHz, 0.0);
    EXPECT_EQ (i.flutterHz, 0.0);

    // Once frozen, a whole further second of silence must leave the phase bit for bit where it
    // was.
    const double phase = i.warblePhase;
    runSilence (*s, 48000);
    EXPECT_EQ (s->inspect().warblePhase, phase);

    // Time mode at the same tempo runs.
    s->setParameter (warbleTimeMode, 0);
    runSilence (*s, 4096);
    EXPECT_NE (s->inspect().warblePhase, phase);
}

TEST (GenKernelModulation, SpeedChangesTakeEffectAtTheNextControlTickAndOnlyWhenTheSumChanges)
{
    auto s = makeState();
    // After the first tick the default warble runs at 1 Hz.
    runSilence (*s, 2048);
    EXPECT_EQ (s->inspect().warbleHz, 1.0);

    s->setParameter (warbleSpeedTime, 2000);
    // The new 2000 ms time is ignored for 2047 samples and takes effect on the sample that
    // completes the next 2048-sample tick, giving 0.5 Hz.
    runSilence (*s, 2047);
    EXPECT_EQ (s->inspect().warbleHz, 1.0);
    runSilence (*s, 1);
    EXPECT_EQ (s->inspect().warbleHz, 0.5);

    // Kept as it is: raising the time by 10 while the tempo falls by 10 leaves the sum, and the period.
    apply (*s, { { warbleSpeedTime, 2010 }, { playheadBpm, 110 } });
    runSilence (*s, 2048);
    EXPECT_EQ (s->inspect().warblePeriodMs, 2000.0);

    // Tempo 100 makes the sum 2110, so the next tick picks up the current 2010 ms time.
    s->setParameter (playheadBpm, 100);
    runSilence (*s, 2048);
    EXPECT_EQ (s->inspect().warblePeriodMs, 2010.0);
}

TEST (GenKernelModulation, TransportStartRestartsTheWarbleOnThatSampleAndTheNextButStopDoesNot)
{
    auto s = makeState();
    s->setParameter (instability, 0);
    // Two ticks plus 100 samples at 1 Hz leave the phase far past a single increment, so a restart
    // is visible.
    runSilence (*s, 4096 + 100);
    const double inc = 1.0 * 1.0 * (1.0 / rate);   // warbleHz x speedFactor x 1/sampleRate
    const double before = s->inspect().warblePhase;
    // Guards the restart checks below: a phase this far along cannot be mistaken for the restarted
    // value.
    ASSERT_GT (before, 10 * inc);

    // On the sample where playing starts, and again on the next one, the phase is restarted and
    // then advanced once, so it reads one increment both times.
    s->setParameter (playheadIsPlaying, 1);
    runSilence (*s, 1);
    EXPECT_EQ (s->inspect().warblePhase, inc);
    runSilence (*s, 1);
    EXPECT_EQ (s->inspect().warblePhase, inc);
    runSilence (*s, 1);
    // From the third sample on the phase advances normally again.
    EXPECT_EQ (s->inspect().warblePhase, inc + inc);

    // Stopping does not restart the phase, so two more samples add two increments; the sum is
    // checked to a tolerance because it is built by repeated addition.
    s->setParameter (playheadIsPlaying, 0);
    runSilence (*s, 2);
    EXPECT_NEAR (s->inspect().warblePhase, 4 * inc, 1e-15);
}

TEST (GenKernelModulation, WarbleShiftsThePitchAsTheDelayTimePredicts)
{
    // Warble 100 at 1 Hz: the channel-2 delay is warbleMax x (1 - sin 2 pi phase) / 2 samples (at least 1), so
    // between two upward zero crossings a 440 Hz tone has the frequency 440 x (1 - dD/dt).
    auto s = makeState();
    // Tone control off leaves the modulated delay alone, so zero crossings measure pitch only.
    apply (*s, { { warble, 100 }, { flutter, 0 }, { instability, 0 }, { toneControl, 0 } });
    const int settle = int (rate * 6), window = int (rate * 3);
    const auto in = sine (440.0, settle + window);
    const Signal head (in.begin(), in.begin() + settle), tail (in.begin() + settle, in.end());

    run (*s, head, head);
    // The phase of the last settled sample anchors the delay formula for the whole measured
    // window.
    const double phase0 = s->inspect().warblePhase;   // phase of the last settled sample
    const double warbleMax = s->inspect().warbleMaxSamples;
    // 1200 samples is 25 ms at 48 kHz.
    ASSERT_EQ (warbleMax, 1200.0);
    const auto out = run (*s, tail, tail);

    const auto delayAt = [&] (double t) {   // t in samples from the window start
        // Window sample t is t + 1 increments of 1 / rate past phase0, because phase0 belongs to
        // the sample just before the window.
        const double phase = phase0 + (t + 1.0) / rate;
        return std::max (1.0, warbleMax * (1.0 - std::sin (2.0 * M_PI * phase)) * 0.5);   // the line's shortest delay
    };

    std::vector<double> crossings;
    for (std::size_t n = 1; n < out[1].size(); ++n)
        if (out[1][n - 1] < 0.0 && out[1][n] >= 0.0)
            crossings.push_back (double (n - 1) + out[1][n - 1] / (out[1][n - 1] - out[1][n]));
    // Three seconds of a tone near 440 Hz give about 1320 crossings.
    ASSERT_GT (crossings.size(), 1000u);

    double worst = 0.0, lo = 1e9, hi = 0.0;
    for (std::size_t k = 1; k < crossings.size(); ++k)
    {
        const double dt = crossings[k] - crossings[k - 1];
        const double measured = rate / dt;
        // A delay that grows by dD samples over dt samples stretches the waveform, so the measured
        // frequency is 440 x (1 - dD / dt).
        const double predicted = 440.0 * (1.0 - (delayAt (crossings[k]) - delayAt (crossings[k - 1])) / dt);
        worst = std::max (worst, std::fabs (measured - predicted));
        lo = std::min (lo, measured);
        hi = std::max (hi, measured);
    }
    EXPECT_LT (worst, 0.02);
    // The delay is 0.0125 s x (1 - sin 2 pi t) at 1 Hz, so its steepest slope is 0.0125 x 2 pi =
    // 0.025 pi, about a 34.6 Hz swing around 440 Hz.
    const double swing = 440.0 * M_PI * 0.025;   // 25 ms x pi x 1 Hz
    EXPECT_NEAR (hi, 440.0 + swing, 0.3);
    EXPECT_NEAR (lo, 440.0 - swing, 0.3);
}

//==============================================================================
// Tone section

TEST (GenKernelTone, VolumeAndWidthSettleToTheirGains)
{
    struct Case { Settings settings; double left, right; };   // output per unit of left input, right input 0
    // Side gain at width 150: 0.5^1.75 is about 0.297, so (89.2 + 100) x 0.005 is about 0.946,
    // giving a left gain near 1.446 and a right gain near -0.446.
    const double w150 = (std::pow (0.5, 1.75) * 300.0 + 100.0) * 0.01 * 0.5;
    const Case cases[] = {
        { { { volume, -24 } }, std::pow (10.0, -1.2), 0.0 },
        { { { volume, 24 } }, std::pow (10.0, 1.2), 0.0 },
        { { { width, 0 } }, 0.5, 0.5 },
        { { { width, 50 } }, 0.75, 0.25 },
        { { { width, 150 } }, 0.5 + w150, 0.5 - w150 },
        { { { width, 200 } }, 2.5, -1.5 },
        { { { width, 0 }, { toneControl, 0 } }, 1.0, 0.0 },   // the width stage is part of the tone section
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.settings));
        auto s = makeState();
        apply (*s, { { warble, 0 }, { flutter, 0 } });
        apply (*s, c.settings);
        // Eight seconds cover the volume glide and the 2-s width and intensity smoothers.
        const auto left = sine (220.0, int (rate * 8), rate, 0.1);
        const auto right = constant (0.0, int (left.size()));
        const auto out = run (*s, left, right);

        // Only the last 1000 samples are checked, where every glide has arrived, against the input
        // one sample back.
        for (std::size_t n = left.size() - 1000; n < left.size(); ++n)
        {
            ASSERT_NEAR (out[0][n], c.left * left[n - 1], 1e-9) << n;
            ASSERT_NEAR (out[1][n], c.right * left[n - 1], 1e-9) << n;
        }
    }
}

TEST (GenKernelTone, BrightRemovesLowsDarkRemovesHighsAndSaturationStaysInRange)
{
    struct Case { Settings settings; double inputHz, inputAmplitude, maxPeak, minPeak; };
    // Each case gives the range the settled peak must fall in: the high-pass must remove DC
    // entirely, the low-pass must bring 12 kHz below 0.01, with both off 0.5 must pass almost
    // unchanged, and saturation must stay within 1 even for an input of 3.
    const Case cases[] = {
        { { { bright, 100 } }, 0.0, 0.5, 1e-9, 0.0 },        // DC through the 8 kHz high-pass
        { { { dark, 100 } }, 12000.0, 0.5, 0.01, 0.0 },      // 12 kHz through the 40 Hz low-pass
        { { { bright, 0 }, { dark, 0 } }, 12000.0, 0.5, 0.5 + 1e-9, 0.499 },
        { { { saturate, 100 } }, 220.0, 3.0, 1.0 + 1e-9, 0.9 },   // the clipper never leaves [-1, 1]
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.settings));
        auto s = makeState();
        apply (*s, { { warble, 0 }, { flutter, 0 } });
        apply (*s, c.settings);
        const auto in = c.inputHz == 0.0 ? constant (c.inputAmplitude, int (rate * 6))
                                         : sine (c.inputHz, int (rate * 6), rate, c.inputAmplitude);
        const auto out = run (*s, in, in);

        double peak = 0.0;
        // The peak is taken over the last 100 ms of both audio outputs.
        for (std::size_t n = in.size() - 4800; n < in.size(); ++n)
            peak = std::max ({ peak, std::fabs (out[0][n]), std::fabs (out[1][n]) });
        EXPECT_LE (peak, c.maxPeak);
        EXPECT_GE (peak, c.minPeak);
    }
}

//==============================================================================
// Determinism and the fast path

namespace
{
    // reference selects the literal-formula path that the fast path is measured against; the noise
    // source is reseeded so every render takes the same draws.
    Outputs renderScene (bool reference, std::vector<int> blocks)
    {
        GenNoise::reseedForTesting (987654321);
        auto s = makeState();
        s->setReferenceModeForTesting (reference);
        apply (*s, everyStageOn);

        // Each of the four segments replays the same 1.5 s of input, so every output holds 6 s.
        const int n = int (rate * 1.5);
        const auto in1 = hiss (n, 11), in2 = sine (523.0, n, rate, 0.9);
        Outputs all;
        for (auto& c : all.ch)
            c.reserve (std::size_t (n) * 4);

        // Parameter moves between segments: glides, stage switches, every flutter type.
        const Settings moves[] = {
            {},
            { { saturate, 30 }, { noise, 0 }, { tapeFlutterType, 0 } },
            { { toneControl, 0 }, { tapeFlutterType, 1 }, { instabilityType, 0 } },
            { { toneControl, 1 }, { noise, 100 }, { tapeFlutterType, 2 }, { bright, 0 }, { volume, 9 } },
        };
        // Parameter moves are applied between segments and never inside one, so renders split into
        // different block sizes see them at the same sample.
        for (const auto& m : moves)
        {
            apply (*s, m);
            const auto out = run (*s, in1, in2, blocks);
            for (int ch = 0; ch < 4; ++ch)
                all.ch[std::size_t (ch)].insert (all.ch[std::size_t (ch)].end(), out[ch].begin(), out[ch].end());
        }
        // A render that tripped a fault would be silent, and its output would match trivially;
        // this rules that out.
        EXPECT_EQ (s->errorCode, 0);
        return all;
    }
}

TEST (GenKernelDeterminism, SameSeedInputAndParametersGiveIdenticalOutputWhateverTheBlockSizes)
{
    // One render in 512-sample blocks against one in odd sizes that include single samples.
    const auto a = renderScene (false, { 512 });
    const auto b = renderScene (false, { 1, 7, 64, 100, 333, 511, 65 });
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (a[ch], b[ch]) << ch;

    // The soft clipper gives the same bits on two, four and eight lanes (as far as this CPU has them).
    for (int lanes : { 2, 4 })
    {
        // The lane limit is set for the whole process, not for one state, so it is put back to 8
        // after the loop.
        GenState::limitVectorWidthForTesting (lanes);
        const auto narrow = renderScene (false, { 512 });
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ (a[ch], narrow[ch]) << lanes << " lanes, output " << ch;
    }
    GenState::limitVectorWidthForTesting (8);

    // The literal path must also be independent of block size.
    const auto r1 = renderScene (true, { 512 });
    const auto r2 = renderScene (true, { 3, 200 });
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (r1[ch], r2[ch]) << ch;
}

TEST (GenKernelDeterminism, FastPathStaysWithinOneNanoOfTheLiteralFormulas)
{
    const auto fast = renderScene (false, { 512 });
    const auto literal = renderScene (true, { 512 });
    for (int ch = 0; ch < 4; ++ch)
    {
        // Fast and literal paths may round differently but must stay within 1e-9; the largest
        // difference is written to the test report.
        const double d = maxAbsDiff (fast[ch], literal[ch]);
        EXPECT_LE (d, 1e-9) << ch;
        RecordProperty ("maxDiff" + std::to_string (ch), testing::PrintToString (d));
    }
}

namespace
{
    // Collects what steady and frame-by-frame renders must share: the audio, the count of frames
    // taken as steady segments, and the final state of the process-wide noise source.
    struct SettlingRun
    {
        Outputs out;
        std::int64_t steadyFrames;
        std::uint64_t noiseState;
    };

    // A session as it mostly runs: long stretches at rest, in which the smoothers arrive and the modulation
    // is left to its oscillators and glides, between moves of the controls that shape it.
    SettlingRun renderSettlingScene (bool steady, bool reference, std::vector<int> blocks, double sceneRate = rate)
    {
        GenNoise::reseedForTesting (424242);
        auto s = makeState (sceneRate);
        // steady lets the kernel process stretches at rest as whole segments, whereas false forces
        // frame-by-frame processing.
        s->setSteadySegmentsForTesting (steady);
        s->setReferenceModeForTesting (reference);

        const int n = int (sceneRate * 4);
        const auto in1 = sine (440.0, n, sceneRate, 0.7), in2 = hiss (n, 5, 0.5);
        const Settings moves[] = {
            {}, {}, {},   // the defaults, past the fade-in
            { { instabilityType, 1 } },
            { { tapeFlutterType, 0 }, { flutter, 40 } },
            { { playheadIsPlaying, 1 }, { warbleWidth, 60 }, { tapeFlutterType, 1 } },
            { { warbleTimeMode, 1 }, { playheadBpm, 97 }, { instability, 0 } },
            { { noise, 20 }, { playheadIsPlaying, 0 } },
            { { noise, 0 }, { tapeFlutterType, 3 }, { instability, 80 } },
            { { tapeFlutterType, 1 }, { intensity, 40 }, { width, 130 } },
        };

        SettlingRun r;
        for (auto& c : r.out.ch)
            c.reserve (std::size_t (n) * std::size(moves));
        for (const auto& m : moves)
        {
            apply (*s, m);
            const auto out = run (*s, in1, in2, blocks);
            for (int ch = 0; ch < 4; ++ch)
                r.out.ch[std::size_t (ch)].insert (r.out.ch[std::size_t (ch)].end(), out[ch].begin(), out[ch].end());
        }
        EXPECT_EQ (s->errorCode, 0);
        r.steadyFrames = s->inspect().steadyFrames;
        // Read after the last block, so any difference in the number of noise draws shows up here.
        r.noiseState = GenNoise::stateForTesting();
        return r;
    }
}

TEST (GenKernelDeterminism, SteadySegmentsGiveTheSameBitsAsFrameByFrame)
{
    const auto frameByFrame = renderSettlingScene (false, false, { 512 });
    const auto steady = renderSettlingScene (true, false, { 512 });
    const auto steadySplit = renderSettlingScene (true, false, { 1, 7, 64, 100, 333, 511, 65 });

    // With steady segments disabled, no frame may be counted as steady.
    EXPECT_EQ (frameByFrame.steadyFrames, 0);
    // More than a third of all frames must actually go through the steady path, or the bit
    // comparison below would test little.
    EXPECT_GT (steady.steadyFrames, std::int64_t (frameByFrame.out[0].size() / 3));
    for (int ch = 0; ch < 4; ++ch)
    {
        EXPECT_EQ (steady.out[ch], frameByFrame.out[ch]) << ch;
        EXPECT_EQ (steadySplit.out[ch], frameByFrame.out[ch]) << ch;
    }
    // The same draws were taken from the process-wide source.
    EXPECT_EQ (steady.noiseState, frameByFrame.noiseState);
    EXPECT_EQ (steadySplit.noiseState, frameByFrame.noiseState);

    // The literal path with steady segments must stay within 1e-9 of the fast steady render.
    const auto literal = renderSettlingScene (true, true, { 512 });
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_LE (maxAbsDiff (steady.out[ch], literal.out[ch]), 1e-9) << ch;

    // The frame loops four and two lanes wide (as far as this CPU has them) give the same bits.
    for (int lanes : { 2, 4 })
    {
        // Set for the whole process, so reset to 8 after the loop.
        GenState::limitVectorWidthForTesting (lanes);
        const auto narrow = renderSettlingScene (true, false, { 512 });
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ (narrow.out[ch], frameByFrame.out[ch]) << lanes << " lanes, output " << ch;
    }
    GenState::limitVectorWidthForTesting (8);
}

TEST (GenKernelDeterminism, SteadySegmentsAtARateWithFractionalGlideLengths)
{
    // At 44.1 kHz the instability glides last a fractional number of samples, so their counters carry
    // fractions: counted on in one addition within a binade, step by step across one.
    const auto frameByFrame = renderSettlingScene (false, false, { 512 }, 44100.0);
    // Uneven block sizes at 44.1 kHz check that segment boundaries do not change the bits where
    // glide counters carry fractions.
    const auto steady = renderSettlingScene (true, false, { 441, 64, 1000 }, 44100.0);
    EXPECT_GT (steady.steadyFrames, std::int64_t (frameByFrame.out[0].size() / 3));
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (steady.out[ch], frameByFrame.out[ch]) << ch;
    EXPECT_EQ (steady.noiseState, frameByFrame.noiseState);
}

//==============================================================================
// Faults

TEST (GenKernelFaults, AnErrorCodeMakesEveryBlockSilent)
{
    // Outputs are prefilled with 7, so any sample the kernel leaves unwritten fails the silence
    // check.
    std::vector<double> in (256, 0.5), o[4];
    for (auto& v : o)
        v.assign (256, 7.0);
    const double* ins[2] = { in.data(), in.data() };
    double* outs[4] = { o[0].data(), o[1].data(), o[2].data(), o[3].data() };

    auto s = makeState (rate, 256);
    // A nonzero error code set before processing must make perform write zeros and keep the code.
    s->errorCode = 100;
    s->perform (ins, outs, 256);
    for (auto& v : o)
        EXPECT_TRUE (std::all_of (v.begin(), v.end(), [] (double x) { return x == 0.0; }));
    EXPECT_EQ (s->errorCode, 100);

    // A missing buffer sets 101 and silences the buffers that exist.
    auto m = makeState (rate, 256);
    for (auto& v : o)
        v.assign (256, 7.0);
    // A null fourth output makes perform set 101 and still zero the three buffers it was given.
    double* partial[4] = { o[0].data(), o[1].data(), o[2].data(), nullptr };
    m->perform (ins, partial, 256);
    EXPECT_EQ (m->errorCode, 101);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_TRUE (std::all_of (o[ch].begin(), o[ch].end(), [] (double x) { return x == 0.0; }));

    // A null second input is reported the same way, as 101.
    const double* oneInput[2] = { in.data(), nullptr };
    auto m2 = makeState (rate, 256);
    m2->perform (oneInput, outs, 256);
    EXPECT_EQ (m2->errorCode, 101);
}

TEST (GenKernelFaults, LoopBudgetNeitherOverflowsForLargeBlocksNorLeavesStaleOutputWhenExhausted)
{
    // n x 100000 exceeds 32 bits from n = 21475 on.
    const int big = 30000;
    // A 30000-sample block gives 3,000,000,000 budget units, past 2,147,483,647, which would wrap
    // a signed 32-bit count.
    auto s = makeState (rate, big);
    apply (*s, { { saturate, 100 } });
    const auto in = sine (440.0, big);
    auto out = run (*s, in, in, { big });
    EXPECT_EQ (s->errorCode, 0);
    EXPECT_GT (*std::max_element (out[0].begin(), out[0].end()), 0.1);

    // One unit per frame: exactly enough while the clipper is off ...
    auto exact = makeState();
    // One loop unit per frame is the least that lets the block run while the clipper is off.
    exact->setLoopBudgetPerFrameForTesting (1);
    out = run (*exact, in, in);
    EXPECT_EQ (exact->errorCode, 0);
    EXPECT_GT (*std::max_element (out[0].begin(), out[0].end()), 0.1);

    // ... and too little once it runs: the whole block, and every later one, is silence.
    auto starved = makeState();
    // With Saturate at 100 the clipper's passes need more than two units per frame, so the budget
    // runs out, the error code becomes 100 and the whole block is zeroed.
    starved->setLoopBudgetPerFrameForTesting (2);
    starved->setParameter (saturate, 100);
    const auto block = sine (440.0, 512);
    out = run (*starved, block, block);
    EXPECT_EQ (starved->errorCode, 100);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE (std::all_of (out[ch].begin(), out[ch].end(), [] (double x) { return x == 0.0; })) << ch;
}

TEST (GenKernelFaults, NonFiniteParameterValuesNeverReachTheSignal)
{
    auto s = makeState();
    apply (*s, everyStageOn);
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < GenState::kNumParams; ++i)
    {
        // Every parameter receives NaN and then plus or minus infinity by index parity; none of
        // these may reach the signal.
        s->setParameter (i, std::nan (""));
        s->setParameter (i, i % 2 ? inf : -inf);
    }
    const auto in = hiss (48000, 5);
    const auto out = run (*s, in, in);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE (std::all_of (out[ch].begin(), out[ch].end(), [] (double x) { return std::isfinite (x); }));
    // Saturate still reads 100 after its non-finite writes.
    EXPECT_EQ (s->getParameter (saturate), 100.0);
}
