#include "GenState.h"
#include "GenRuntime.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"   // see GenVec4
#endif

using namespace GenParam;

//==============================================================================
// Parameter table

namespace
{
    constexpr GenParamInfo makeInfo (const char* name, double lo, double hi, double def) noexcept
    {
        return GenParamInfo { def, nullptr, 0, 1, 0.0, 1.0, lo, hi, name, "", 0, 0.0 };
    }

    constexpr GenParamInfo paramTable[GenParam::count] = {
        makeInfo ("list_InstabilityType_2_Slow_Jitter", 0.0, 1.0, 0.0),
        makeInfo ("list_TapeFlutterType_4_Pristine_Sway_Wonky_Loose", 0.0, 3.0, 1.0),
        makeInfo ("playhead_bpm", 0.0, 1000.0, 120.0),
        makeInfo ("playhead_isPlaying", 0.0, 1.0, 0.0),
        makeInfo ("slider_Bright_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Dark_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_FlutterSpeedSync_Notes_1_0", 1.0, 13.0, 8.0),
        makeInfo ("slider_FlutterSpeedTime_Ms_1_0", 45.0, 500.0, 100.0),
        makeInfo ("slider_Flutter_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Instability_Percent_1_0", 0.0, 100.0, 50.0),
        makeInfo ("slider_Intensity_Percent_1_0", 0.0, 100.0, 100.0),
        makeInfo ("slider_Noise_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Saturate_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Volume_dB_0_1", -24.0, 24.0, 0.0),
        makeInfo ("slider_WarbleSpeedSync_Notes_1_0", 14.0, 22.0, 17.0),
        makeInfo ("slider_WarbleSpeedTime_Ms_1_0", 500.0, 5000.0, 1000.0),
        makeInfo ("slider_WarbleWidth_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Warble_Percent_1_0", 0.0, 100.0, 25.0),
        makeInfo ("slider_Width_Percent_1_0", 0.0, 200.0, 100.0),
        makeInfo ("toggle_FlutterTimeMode_TimeMode", 0.0, 1.0, 0.0),
        makeInfo ("toggle_ToneControl_OffOn", 0.0, 1.0, 1.0),
        makeInfo ("toggle_WarbleTimeMode_TimeMode", 0.0, 1.0, 0.0),
    };

    constexpr GenParamInfo invalidInfo = makeInfo ("", 0.0, 0.0, 0.0);

    bool validIndex (int index) noexcept { return index >= 0 && index < GenParam::count; }

    // Choice parameters are continuous doubles in the store; a fractional value selects the entry below it.
    int choiceOf (double value, int lastEntry) noexcept
    {
        const int i = int (value);
        return i < 0 ? 0 : (i > lastEntry ? lastEntry : i);
    }

    double limit (double x, double lo, double hi) noexcept { return x <= lo ? lo : (x > hi ? hi : x); }

    // pow and friends of a parameter are pure functions of it: recompute only when the input changes.
    struct Memo
    {
        std::uint64_t key = ~std::uint64_t (0);   // a NaN pattern no input ever has
        double value = 0.0;

        template <typename Fn>
        double get (double input, Fn&& fn) noexcept
        {
            const std::uint64_t k = genBitsOf (input);
            if (k != key)
            {
                key = k;
                value = fn (input);
            }
            return value;
        }
    };
}

//==============================================================================
// Parameter store

GenParameterStore::GenParameterStore() noexcept
{
    resetToDefaults();
}

void GenParameterStore::set (int index, double value) noexcept
{
    if (! validIndex (index) || ! std::isfinite (value))
        return;

    const auto& info = paramTable[index];
    const double v = value < info.outputMin ? info.outputMin : (value > info.outputMax ? info.outputMax : value);
    values[index].store (v, std::memory_order_relaxed);
}

double GenParameterStore::get (int index) const noexcept
{
    return validIndex (index) ? values[index].load (std::memory_order_relaxed) : -1.0;
}

void GenParameterStore::resetToDefaults() noexcept
{
    for (int i = 0; i < numParams; ++i)
        values[i].store (paramTable[i].defaultValue, std::memory_order_relaxed);
}

//==============================================================================
// Note lengths in ms for the note-value index 1..22 ("1/64T" .. "4/1").

static double noteLengthMs (double index, double bpm) noexcept
{
    const double beat = bpm != 0.0 ? (60.0 / bpm) * 1000.0 : 0.0;
    const auto triplet = [] (double b) { return b + b * -0.33333333333333; };
    const auto dotted = [] (double b) { return b + b * 0.5; };

    switch (int (index))
    {
        case 1:  return triplet (beat * 0.0625);
        case 2:  return beat * 0.0625;
        case 3:  return dotted (beat * 0.0625);
        case 4:  return triplet (beat * 0.125);
        case 5:  return beat * 0.125;
        case 6:  return dotted (beat * 0.125);
        case 7:  return triplet (beat * 0.25);
        case 8:  return beat * 0.25;
        case 9:  return dotted (beat * 0.25);
        case 10: return triplet (beat * 0.5);
        case 11: return beat * 0.5;
        case 12: return dotted (beat * 0.5);
        case 13: return triplet (beat);
        case 14: return beat;
        case 15: return dotted (beat);
        case 16: return triplet (beat + beat);
        case 17: return beat + beat;
        case 18: return dotted (beat + beat);
        case 19: return beat * 4.0;
        case 20: return beat * 8.0;
        case 21: return beat * 12.0;
        case 22: return beat * 16.0;
        default: return 0.0;
    }
}

//==============================================================================
// The kernel's state and signal flow.

struct GenState::Kernel
{
    static constexpr int chunk = 64;                 // frames per pass of the batched soft clipper
    static constexpr double controlPeriod = 2048.0;  // samples between control ticks
    static constexpr std::int64_t maxUnitsPerFrame = 15;

    // Soft clipper constants: deliberately not the doubles nearest to pi and pi/2; the fractional pass uses
    // the double one below the full-pass multiplier.
    static constexpr double slewLimit = 3.1415926;
    static constexpr double clipLimit = 1.57079633;
    static constexpr double fullPassGain = 1.557079633;
    static constexpr double fractionalPassGain = 1.5570796329999999;

    const GenParameterStore* params = nullptr;
    GenCosineTable table;
    double sampleRate = 0.0, invSampleRate = 0.0, samplesPerMs = 0.0, hundredMs = 0.0, halfSampleRate = 0.0,
           swayIncrement = 0.0;

    struct Control
    {
        GenCounter counter;
        GenChange warbleSum, flutterSum;
        double warblePeriod = 0, warbleHz = 0, flutterPeriod = 0, flutterHz = 0;
        double warbleDepth = 0, flutterDepth = 0, warbleMax = 0, flutterMax = 0, widthOffset = 0, instAmount = 0;
    } control;

    struct OnOffRamp   // 100 ms fade of a stage, restarted when the stage is switched on or off
    {
        GenChange change;
        double length = 0.0;
        GenRamp ramp;

        double step (double on, double hundredMs) noexcept
        {
            if (change.step (on) != 0)
                length = hundredMs;
            return ramp.step (on, length);
        }
    };

    OnOffRamp tone;

    struct Saturation
    {
        OnOffRamp onOff;
        GenSmoother amount;
        double previous[2] = { 0.0, 0.0 };
        Memo shape;   // mix as a function of s
    } saturation;

    struct Noise
    {
        double held[2] = { 0.0, 0.0 }, previousHeld[2] = { 0.0, 0.0 };
        int counter[2] = { 0, 0 };
        Memo amount;
    } noise;

    struct Filter
    {
        OnOffRamp onOff;
        GenSmoother cutoff;
        GenChange cutoffChange[2];
        double coefficient[2] = { 0.0, 0.0 };
        double lowpass[2] = { 0.0, 0.0 };
        Memo target;
        double memoCutoff = -1.0, memoCoefficient = 0.0;
    } bright, dark;

    struct Volume
    {
        GenChange change;
        bool first = true;
        double gain = 0.0, smoothed = 0.0;
    } volume;

    GenSmoother intensity;

    struct Glide
    {
        GenChange periodChange;
        double length = 0.0;
        GenCounter counter;
        double target = 0.0;
        GenRamp ramp;
    } glides[2];

    GenChange playing, playEdge;

    struct Warble
    {
        double phase = 0.0;
        GenSmoother width;
        GenCycle a, b;
    } warble;

    struct Flutter
    {
        GenCycle pristine, sway, wonky, loose;
        GenPhasor swayPhasor[2];
        double swayTarget[2] = { 0, 0 }, swayStart[2] = { 0, 0 }, swayGuarded[2] = { 0, 0 };
        GenChange wonkySign, looseSign;
        double wonkyAmount = 0.0, looseAmount = 0.0, looseFactor = 0.0;
    } flutter;

    GenSmoother flutterDepth, warbleDepth;
    GenDelay delay[2];

    struct Width
    {
        GenChange change;
        double target = 0.0, gain = 0.0;
    } width;

    // What the batched soft clipper hands to the frame loop.
    struct Prepared
    {
        alignas (32) double tone[chunk];
        alignas (32) double x[2][chunk];        // input after the saturation stage
        alignas (32) double xc[2][chunk];       // clamped input
        alignas (32) double slewArg[2][chunk];
        alignas (32) double slewSign[2][chunk];
        alignas (32) double y[2][chunk];        // the iterated clipper output
        alignas (32) double drive[chunk];
        alignas (32) double passes[chunk];      // N, 0 where the stage does not run
        alignas (32) double mix[chunk];
        alignas (32) double ramp[chunk];
        std::int64_t iterations;
    };

    //==========================================================================

    double p (int index) const noexcept { return params->value (index); }

    void reset (double rate) noexcept
    {
        sampleRate = rate;
        invSampleRate = 1.0 / rate;
        samplesPerMs = rate * 0.001;
        hundredMs = rate * 0.001 * 100.0;
        halfSampleRate = rate * 0.5;
        swayIncrement = 10.0 / rate;

        // 2 s smoothers take their time as sampleRate + sampleRate, 1 s ones as the rate itself.
        saturation.amount.reset (rate + rate);
        bright.cutoff.reset (rate + rate);
        dark.cutoff.reset (rate + rate);
        intensity.reset (rate + rate);
        warble.width.reset (rate);
        flutterDepth.reset (rate);
        warbleDepth.reset (rate);

        for (auto* c : { &warble.a, &warble.b, &flutter.pristine, &flutter.sway, &flutter.wonky, &flutter.loose })
            c->reset (rate);
    }

    //==========================================================================
    // Control tick: speeds, depths, maximum delays, width offset and instability amount, every 2048 samples.

    void controlTick() noexcept
    {
        const double bpm = p (playheadBpm);

        {
            const double time = p (warbleSpeedTime), sync = p (warbleSpeedSync), mode = p (warbleTimeMode);
            // Only a change of the sum re-reads the period (kept as is: two edits that cancel go unnoticed
            // until the next change).
            if (control.warbleSum.step (time + sync + mode + 0.0 + bpm) != 0)
                control.warblePeriod = mode != 0.0 ? noteLengthMs (sync, bpm) : time;
            control.warbleHz = control.warblePeriod != 0.0 ? 1000.0 / control.warblePeriod : 0.0;
        }
        {
            const double time = p (flutterSpeedTime), sync = p (flutterSpeedSync), mode = p (flutterTimeMode);
            if (control.flutterSum.step (time + sync + mode + 0.0 + bpm) != 0)
                control.flutterPeriod = mode != 0.0 ? noteLengthMs (sync, bpm) : time;
            control.flutterHz = control.flutterPeriod != 0.0 ? 1000.0 / control.flutterPeriod : 0.0;
        }

        control.warbleDepth = genOverflowGuard (std::pow (p (GenParam::warble) * 0.01, 1.9)) + 0.0;
        control.warbleMax = samplesPerMs * 25.0;
        control.widthOffset = genOverflowGuard (p (warbleWidth) * 0.01) * 0.5;
        control.instAmount = genOverflowGuard (p (GenParam::instability) * 0.01);
        control.flutterDepth = genOverflowGuard (std::pow (p (GenParam::flutter) * 0.01, 1.9));
        control.flutterMax = samplesPerMs * 1.5;
    }

    //==========================================================================
    // Tone section

    double toneRamp() noexcept { return tone.step (p (toneControl), hundredMs); }

    double saturationRamp() noexcept { return saturation.onOff.step (p (saturate) > 0.0 ? 1.0 : 0.0, hundredMs); }

    struct ClipShape
    {
        double drive, mix, passes;
    };

    static double mixFor (double s) noexcept { return genOverflowGuard (std::pow (s, 0.3)) * -0.9 + 1.0; }

    template <bool literal>
    ClipShape clipShape() noexcept
    {
        const double s = genOverflowGuard (saturation.amount.step (p (saturate)) / 100.0);
        const double mix = literal ? mixFor (s) : saturation.shape.get (s, mixFor);
        const double a = s * 1.5 + 1.0;
        return { s * 4.0 + 1.0, mix, a > 1.0 ? a * a : a };
    }

    // One channel of the soft clipper with libm sin: the reference the batched path is measured against.
    double clipLiteral (int ch, double x, const ClipShape& shape, std::int64_t& budget, int& errorCode) noexcept
    {
        const double xc = limit (x, -1.0, 1.0);
        const double delta = xc - saturation.previous[ch];
        saturation.previous[ch] = xc;
        double v = std::sin (std::min (slewLimit, std::fabs (delta))) * shape.drive * xc * fullPassGain;
        if (! (delta > 0.0))
            v = -v;

        double y = xc;
        for (double n = shape.passes; n > 0.0; n -= 1.0)
        {
            if (budget <= 0)
            {
                errorCode = 100;
                break;
            }
            --budget;

            const double k = n > 1.0 ? fullPassGain : n * fractionalPassGain;
            const double q1 = std::sin (std::min (clipLimit, std::fabs (y) + v));
            const double q2 = std::sin (std::min (clipLimit, q1 * k + v));
            y = y > 0.0 ? y * ((1.0 - k) + v) + (k + v) * q2 : y * ((1.0 - k) + v) - (k + v) * q2;
        }

        return limit (xc * (1.0 - shape.mix) + y * shape.mix, -1.0, 1.0);
    }

    void saturateLiteral (double& a, double& b, std::int64_t& budget, int& errorCode) noexcept
    {
        const double ramp = saturationRamp();
        if (ramp == 0.0)
            return;

        const auto shape = clipShape<true>();
        const double sa = clipLiteral (0, a, shape, budget, errorCode);
        const double sb = clipLiteral (1, b, shape, budget, errorCode);
        a = ramp * (sa - a) + a;
        b = ramp * (sb - b) + b;
    }

    // Tone ramp and saturation of a whole chunk ahead of the frame loop. Neither depends on anything the
    // rest of the frame computes, and the clipper of one frame does not depend on the previous frame's, so
    // its serial sin chains can run side by side over many frames.
    void prepareChunk (const double* in1, const double* in2, int frames, Prepared& pre) noexcept
    {
        const double* in[2] = { in1, in2 };
        pre.iterations = 0;

        for (int k = 0; k < chunk; ++k)
        {
            pre.passes[k] = 0.0;
            pre.drive[k] = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                pre.xc[ch][k] = pre.slewArg[ch][k] = pre.slewSign[ch][k] = 0.0;
        }

        for (int k = 0; k < frames; ++k)
        {
            pre.x[0][k] = in1[k];
            pre.x[1][k] = in2[k];
            pre.tone[k] = toneRamp();
            if (pre.tone[k] == 0.0)
                continue;

            pre.ramp[k] = saturationRamp();
            if (pre.ramp[k] == 0.0)
                continue;

            const auto shape = clipShape<false>();
            pre.drive[k] = shape.drive;
            pre.mix[k] = shape.mix;
            pre.passes[k] = shape.passes;
            for (double n = shape.passes; n > 0.0; n -= 1.0)
                pre.iterations += 2;

            for (int ch = 0; ch < 2; ++ch)
            {
                const double xc = limit (in[ch][k], -1.0, 1.0);
                const double delta = xc - saturation.previous[ch];
                saturation.previous[ch] = xc;
                pre.xc[ch][k] = xc;
                pre.slewArg[ch][k] = std::min (slewLimit, std::fabs (delta));
                pre.slewSign[ch][k] = delta > 0.0 ? 1.0 : -1.0;
            }
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < frames; k += 4)
                clipFourFrames (pre, ch, k);

        for (int k = 0; k < frames; ++k)
        {
            if (pre.passes[k] == 0.0)
                continue;
            for (int ch = 0; ch < 2; ++ch)
            {
                const double sat = limit (pre.xc[ch][k] * (1.0 - pre.mix[k]) + pre.y[ch][k] * pre.mix[k], -1.0, 1.0);
                pre.x[ch][k] = pre.ramp[k] * (sat - pre.x[ch][k]) + pre.x[ch][k];
            }
        }
    }

    // The soft clipper on four frames of one channel.
    static void clipFourFrames (Prepared& pre, int ch, int k) noexcept
    {
        GenVec4 n, xc, arg, sign, drive;
        std::memcpy (&n, pre.passes + k, sizeof n);
        if (! (n[0] > 0.0 || n[1] > 0.0 || n[2] > 0.0 || n[3] > 0.0))
            return;
        std::memcpy (&xc, pre.xc[ch] + k, sizeof xc);
        std::memcpy (&arg, pre.slewArg[ch] + k, sizeof arg);
        std::memcpy (&sign, pre.slewSign[ch] + k, sizeof sign);
        std::memcpy (&drive, pre.drive + k, sizeof drive);

        const GenVec4 zero = GenFastSine::splat (0.0), one = GenFastSine::splat (1.0);
        const GenVec4 limitClip = GenFastSine::splat (clipLimit);
        const GenVec4 v = GenFastSine::sin (arg) * drive * xc * GenFastSine::splat (fullPassGain) * sign;

        GenVec4 y = xc;
        for (;;)
        {
            const GenMask4 active = n > zero;
            if (! (active[0] | active[1] | active[2] | active[3]))
                break;

            const GenVec4 k1 = n > one ? GenFastSine::splat (fullPassGain) : n * GenFastSine::splat (fractionalPassGain);
            const GenVec4 absY = y < zero ? -y : y;
            const GenVec4 a1 = absY + v;
            const GenVec4 q1 = GenFastSine::sin (a1 < limitClip ? a1 : limitClip);
            const GenVec4 a2 = q1 * k1 + v;
            const GenVec4 q2 = GenFastSine::sin (a2 < limitClip ? a2 : limitClip);
            const GenVec4 pull = (k1 + v) * q2;
            const GenVec4 next = y * ((one - k1) + v) + (y > zero ? pull : -pull);
            y = active ? next : y;
            n = n - one;
        }

        std::memcpy (pre.y[ch] + k, &y, sizeof y);
    }

    // Re-samples the signal at random instants (about every second sample) and glides over 12 samples from
    // each held value to the next; amount blends the held copy in.
    double noiseChannel (int ch, double x, double r, double amount) noexcept
    {
        double fade;
        if (std::fabs (r) * sampleRate <= halfSampleRate)
        {
            noise.previousHeld[ch] = noise.held[ch];
            noise.held[ch] = x;
            fade = 1.0 / 12.0;
            noise.counter[ch] = 2;
        }
        else if (noise.counter[ch] < 12)
        {
            fade = double (noise.counter[ch]) / 12.0;
            noise.counter[ch] += 1;
        }
        else
        {
            fade = 1.0;
        }

        const double held = noise.held[ch] * fade + (1.0 - fade) * noise.previousHeld[ch];
        return x * (1.0 - amount) + held * amount;
    }

    static double noiseAmountFor (double n) noexcept { return genOverflowGuard (std::pow (n / 100.0, 1.8)) * 100.0 * 0.01; }

    template <bool literal>
    void noiseStage (double& a, double& b) noexcept
    {
        const double n = p (GenParam::noise);
        if (! (n > 0.0))
            return;
        const double amount = literal ? noiseAmountFor (n) : noise.amount.get (n, noiseAmountFor);
        const double r1 = GenNoise::draw();
        const double r2 = GenNoise::draw();
        a = noiseChannel (0, a, r1, amount);
        b = noiseChannel (1, b, r2, amount);
    }

    static double brightHzFor (double b) noexcept { return genOverflowGuard (std::pow (b / 100.0, 5.0)) * 7980.0 + 20.0; }
    static double darkHzFor (double d) noexcept { return genOverflowGuard (std::pow (d / 100.0, 0.2)) * -17960.0 + 18000.0; }

    double coefficientFor (double hz) const noexcept
    {
        const double c = std::sin ((std::fabs (hz) + std::fabs (hz)) * 3.1415926535898 / sampleRate);
        return c <= 0.0 ? 0.0 : (c < 1.0 ? c : 1.0);
    }

    // One-pole low-pass, crossfaded in by the stage's on/off ramp; Bright keeps the high-pass remainder.
    template <bool literal>
    void filterStage (Filter& f, bool highPass, double on, double targetHz, double& a, double& b) noexcept
    {
        const double ramp = f.onOff.step (on, hundredMs);
        if (ramp == 0.0)
            return;

        const double hz = f.cutoff.step (targetHz);
        double* x[2] = { &a, &b };
        for (int ch = 0; ch < 2; ++ch)
        {
            if (f.cutoffChange[ch].step (hz) != 0)
            {
                // Both channels see the same cutoff, so the second one reuses the first one's sin.
                if (literal || hz != f.memoCutoff)
                {
                    f.memoCutoff = hz;
                    f.memoCoefficient = coefficientFor (hz);
                }
                f.coefficient[ch] = f.memoCoefficient;
            }

            const double in = *x[ch];
            const double lp = (in - f.lowpass[ch]) * f.coefficient[ch] + f.lowpass[ch];
            f.lowpass[ch] = genSubnormalGuard (lp);
            const double filtered = highPass ? in - lp : lp;
            *x[ch] = in + ramp * (filtered - in);
        }
    }

    void volumeStage (double& a, double& b) noexcept
    {
        const double v = p (GenParam::volume);
        const bool changed = volume.change.step (v) != 0;
        if (volume.first || changed)
        {
            volume.first = false;
            volume.gain = std::pow (10.0, v * 0.05);
        }
        volume.smoothed = genSubnormalGuard ((volume.gain - volume.smoothed) * 0.005 + volume.smoothed);
        a *= volume.smoothed;
        b *= volume.smoothed;
    }

    // Everything of the tone section after the saturation.
    template <bool literal>
    void toneAfterSaturation (double& a, double& b) noexcept
    {
        const double brightParam = p (GenParam::bright), darkParam = p (GenParam::dark);
        const double brightHz = literal ? brightHzFor (brightParam) : bright.target.get (brightParam, brightHzFor);
        const double darkHz = literal ? darkHzFor (darkParam) : dark.target.get (darkParam, darkHzFor);

        noiseStage<literal> (a, b);
        filterStage<literal> (bright, true, brightParam > 0.0 ? 1.0 : 0.0, brightHz, a, b);
        filterStage<literal> (dark, false, darkParam > 0.0 ? 1.0 : 0.0, darkHz, a, b);
        volumeStage (a, b);
    }

    //==========================================================================
    // Modulation

    struct Instability
    {
        double speed, depth;
    };

    double glideStep (Glide& g, double periodMs) noexcept
    {
        if (g.periodChange.step (periodMs) != 0)
            g.length = sampleRate * 0.001 * periodMs;
        if (g.counter.step (g.length))
            g.target = GenNoise::draw();
        return g.ramp.step (g.target, g.length);
    }

    Instability instabilityStage() noexcept
    {
        if (p (GenParam::instability) == 0.0)
            return { 1.0, 1.0 };

        const bool jitter = choiceOf (p (instabilityType), 1) == 1;
        const double factor = jitter ? 0.1 : 0.25;
        const double g1 = glideStep (glides[0], jitter ? 35.0 : 350.0);
        const double g2 = glideStep (glides[1], jitter ? 55.0 : 550.0);
        return { 1.0 - control.instAmount * g1, 1.0 - control.instAmount * factor * g2 };
    }

    // True on the sample where the transport starts and on the one after it.
    bool transportRestart() noexcept
    {
        const double edge = playing.step (p (playheadIsPlaying)) > 0 ? 1.0 : 0.0;
        return playEdge.step (edge) != 0;
    }

    struct WarblePositions
    {
        double a, b;   // 0..1 per channel
    };

    WarblePositions warbleOscillator (double speedFactor, bool restart, double widthCycles) noexcept
    {
        warble.phase = genWrap01 (control.warbleHz * speedFactor * invSampleRate + (restart ? 0.0 : warble.phase));
        const double pB = genWrap01 (warble.phase + 0.25);
        const double pA = genWrap01 (widthCycles + pB);
        const double cA = warble.a.atPhase (table.data.get(), pA);
        const double cB = warble.b.atPhase (table.data.get(), pB);
        return { genOverflowGuard ((cA + 1.0) * 0.5), genOverflowGuard ((cB + 1.0) * 0.5) };
    }

    double swayGlide (int i, double r) noexcept
    {
        const double before = flutter.swayPhasor[i].phase;
        const double ph = flutter.swayPhasor[i].advance (swayIncrement);
        if (ph < before)
        {
            flutter.swayTarget[i] = r;
            flutter.swayStart[i] = flutter.swayGuarded[i];
        }
        const double out = ph * (flutter.swayTarget[i] - flutter.swayStart[i]) + flutter.swayStart[i];
        flutter.swayGuarded[i] = genSubnormalGuard (flutter.swayTarget[i]);
        return out;
    }

    // Flutter waveform in [-1, 1] by tape type.
    double flutterOscillator() noexcept
    {
        const double* t = table.data.get();
        const double hz = control.flutterHz;

        switch (choiceOf (p (tapeFlutterType), 3))
        {
            case 0:
                return flutter.pristine.frequency (t, hz) * 0.8;

            case 1:
            {
                const double ra = GenNoise::draw();
                const double rb = GenNoise::draw();
                const double swayA = swayGlide (0, ra);
                const double swayB = swayGlide (1, rb);
                const double amp = std::fabs (swayA * 0.8 + 0.2) * (std::fabs (swayB) * 0.4 + 0.6);
                return flutter.sway.frequency (t, (amp * 0.2 + 0.8) * hz) * (0.8 * amp + 0.2);
            }

            case 2:
            {
                const double y = flutter.wonky.frequency (t, hz);
                if (flutter.wonkySign.step (y > 0.0 ? 1.0 : 0.0) != 0)
                    flutter.wonkyAmount = std::fabs (GenNoise::draw());
                return y * flutter.wonkyAmount;
            }

            default:
            {
                const double y = flutter.loose.frequency (t, hz * flutter.looseFactor);
                if (flutter.looseSign.step (y > 0.0 ? 1.0 : 0.0) != 0)
                {
                    const double ra = GenNoise::draw();
                    const double rb = GenNoise::draw();
                    flutter.looseAmount = std::fabs (ra) * 0.5 + 0.5;
                    flutter.looseFactor = std::fabs (rb) * 0.5 + 0.5;
                }
                return y * flutter.looseAmount;
            }
        }
    }

    static double normalised (double d, double maxDelay) noexcept
    {
        return maxDelay != 0.0 ? genOverflowGuard (d / maxDelay) : 0.0;
    }

    static double scopeValue (double lfo) noexcept
    {
        const double v = 0.7 * lfo;
        return v <= -1.0 ? -1.0 : (v < 1.0 ? v : 1.0);
    }

    //==========================================================================
    // Output side

    void widthStage (double& z1, double& z2) noexcept
    {
        const double w = p (GenParam::width);
        if (p (toneControl) == 0.0 || w == 100.0)
            return;

        if (width.change.step (w) != 0)
        {
            const double W = w <= 100.0 ? w : genOverflowGuard (std::pow ((w - 100.0) / 100.0, 1.75)) * 300.0 + 100.0;
            width.target = W * 0.01 * 0.5;
        }
        width.gain = genSubnormalGuard ((width.target - width.gain) * 0.002 + width.gain);

        const double mid = (z1 + z2) * 0.5;
        const double side = (z2 - z1) * width.gain;
        z1 = mid - side;
        z2 = side + mid;
    }

    //==========================================================================
    // One chunk of frames in the kernel's per-sample order.

    template <bool literal>
    void runChunk (const double* in1, const double* in2, double* const* out, int frames, std::int64_t& budget,
                   int& errorCode) noexcept
    {
        Prepared pre;
        if (! literal)
            prepareChunk (in1, in2, frames, pre);

        alignas (32) double o[4][chunk];
        int done = 0;

        for (int k = 0; k < frames; ++k)
        {
            if (control.counter.step (controlPeriod))
                controlTick();

            if (literal)
            {
                if (budget <= 0)
                {
                    errorCode = 100;
                    break;
                }
                --budget;
            }

            const double x1 = in1[k], x2 = in2[k];

            // Tone section: (t1, t2) stays (0, 0) while the section is faded out.
            double tone, t1 = 0.0, t2 = 0.0;
            if (literal)
            {
                tone = toneRamp();
                if (tone != 0.0)
                {
                    t1 = x1;
                    t2 = x2;
                    saturateLiteral (t1, t2, budget, errorCode);
                    toneAfterSaturation<true> (t1, t2);
                }
            }
            else
            {
                tone = pre.tone[k];
                if (tone != 0.0)
                {
                    t1 = pre.x[0][k];
                    t2 = pre.x[1][k];
                    toneAfterSaturation<false> (t1, t2);
                }
            }

            const double I = intensity.step (p (GenParam::intensity) * 0.01);
            const auto inst = instabilityStage();
            const bool restart = transportRestart();
            const double widthCycles = warble.width.step (control.widthOffset);

            const auto u = warbleOscillator (inst.speed, restart, widthCycles);
            double dA = u.a * control.warbleMax + 0.0;
            double dB = u.b * control.warbleMax + 0.0;

            const double f = flutterOscillator();
            const double dF = genOverflowGuard ((f + 1.0) * 0.5) * control.flutterMax + 0.0;

            dA *= inst.depth;
            dB *= inst.depth;

            const double wDI = control.warbleDepth * I, fDI = control.flutterDepth * I;
            const double nA = normalised (dA, control.warbleMax);
            const double nB = normalised (dB, control.warbleMax);
            const double nF = normalised (dF, control.flutterMax);
            double o3 = scopeValue ((2.0 * wDI * nA - wDI) + (2.0 * fDI * nF - fDI));
            double o4 = scopeValue ((2.0 * wDI * nB - wDI) + (2.0 * fDI * nF - fDI));

            const double w1 = tone * (t1 - x1) * I + x1;
            const double w2 = tone * (t2 - x2) * I + x2;

            const double fdS = flutterDepth.step (control.flutterDepth * I);
            const double wdS = warbleDepth.step (control.warbleDepth * I);
            const double D1 = dA * wdS + dF * fdS;
            const double D2 = dF * fdS + dB * wdS;

            const double y1 = delay[0].read (D1);
            const double y2 = delay[1].read (D2);
            delay[0].write (w1);
            delay[1].write (w2);

            if (p (GenParam::warble) + p (GenParam::flutter) == 0.0)
                o3 = o4 = 0.0;

            double z1 = y1, z2 = y2;
            widthStage (z1, z2);

            o[0][k] = y1 + I * (z1 - y1);
            o[1][k] = y2 + I * (z2 - y2);
            delay[0].advance();
            delay[1].advance();
            o[2][k] = o3;
            o[3][k] = o4;
            done = k + 1;
        }

        if (! literal)
            budget -= std::int64_t (frames) + pre.iterations;

        for (int ch = 0; ch < 4; ++ch)
            std::copy (o[ch], o[ch] + done, out[ch]);
    }
};

//==============================================================================

GenState::GenState() noexcept = default;
GenState::~GenState() = default;

std::unique_ptr<GenState> GenState::create (double rate, int blockSize, GenParameterStore* sharedStore)
{
    if (! std::isfinite (rate) || rate <= 0.0 || blockSize <= 0)
        return nullptr;

    std::unique_ptr<GenState> state;
    if (! GenAllocationFaults::shouldFail (GenAllocation::state))
    {
        state.reset (new (std::nothrow) GenState());
        if (state != nullptr)
            state->kernel.reset (new (std::nothrow) Kernel());
    }
    if (state == nullptr || state->kernel == nullptr)
    {
        GenDiagnostics::write (GenDiagnostics::outOfMemory);
        return nullptr;
    }

    auto& k = *state->kernel;
    if (! k.table.build())
        return nullptr;

    state->store = sharedStore != nullptr ? sharedStore : &state->ownStore;
    k.params = state->store;
    k.reset (rate);

    if (! k.delay[1].reset() || ! k.delay[0].reset())
        return nullptr;

    state->sampleRate = rate;
    state->vectorSize = blockSize;
    state->errorCode = 0;

    state->ownedParams = genAllocateArray<GenParamInfo> (GenAllocation::paramRecords, std::size_t (kNumParams));
    if (state->ownedParams == nullptr)
    {
        GenDiagnostics::write (GenDiagnostics::outOfMemory);
        return nullptr;
    }
    std::copy (paramTable, paramTable + kNumParams, state->ownedParams.get());
    state->params = state->ownedParams.get();

    return state;
}

void GenState::setParameter (int index, double value) noexcept { store->set (index, value); }

double GenState::getParameter (int index) const noexcept { return store->get (index); }

GenState::Inspection GenState::inspect() const noexcept
{
    const auto& c = kernel->control;
    return { c.warblePeriod, c.warbleHz,    c.flutterPeriod, c.flutterHz,  c.warbleDepth,           c.flutterDepth,
             c.warbleMax,    c.flutterMax,  c.widthOffset,   c.instAmount, kernel->warble.phase, kernel->intensity.value };
}

const GenParamInfo& GenState::parameterInfo (int index) noexcept
{
    return validIndex (index) ? paramTable[index] : invalidInfo;
}

static void silence (double* const* outputs, int frames) noexcept
{
    if (outputs == nullptr)
        return;
    for (int ch = 0; ch < GenState::kNumOutputs; ++ch)
        if (outputs[ch] != nullptr)
            std::fill (outputs[ch], outputs[ch] + frames, 0.0);
}

void GenState::perform (const double* const* inputs, double* const* outputs, int numFrames) noexcept
{
    vectorSize = numFrames;
    const int frames = numFrames > 0 ? numFrames : 0;

    // A stuck or broken kernel must be heard as silence, never as the previous block repeated.
    if (errorCode != 0)
    {
        silence (outputs, frames);
        return;
    }

    if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr
        || outputs[0] == nullptr || outputs[1] == nullptr || outputs[2] == nullptr || outputs[3] == nullptr)
    {
        errorCode = 101;
        silence (outputs, frames);
        return;
    }

    std::int64_t budget = std::int64_t (frames) * loopBudgetPerFrame;   // 64 bits: n x 100000 overflows int
    kernel->invSampleRate = 1.0 / sampleRate;

    for (int start = 0; start < frames && errorCode == 0; start += Kernel::chunk)
    {
        const int m = std::min (Kernel::chunk, frames - start);
        double* out[4] = { outputs[0] + start, outputs[1] + start, outputs[2] + start, outputs[3] + start };

        // The batched path cannot stop half-way through a chunk, so it runs only when the budget cannot run
        // out inside it; otherwise the chunk takes the per-sample path with its exact budget accounting.
        if (referenceMode || budget < std::int64_t (m) * Kernel::maxUnitsPerFrame)
            kernel->runChunk<true> (inputs[0] + start, inputs[1] + start, out, m, budget, errorCode);
        else
            kernel->runChunk<false> (inputs[0] + start, inputs[1] + start, out, m, budget, errorCode);
    }

    if (errorCode != 0)
        silence (outputs, frames);
}
