#include "GenState.h"
#include "GenRuntime.h"

#include <algorithm>
#include <cmath>
#include <new>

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

        // True when stepping toward 'on' would change nothing: the ramp has arrived and the switch is unchanged.
        bool settledAt (double on) const noexcept { return change.previous == on && ramp.value == on; }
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
        // One of the Sway type's two random glides: a 10 Hz phasor that takes a new target each time it wraps
        // and glides to it from the last one.
        struct SwayGlide
        {
            GenPhasor phasor;
            double target = 0.0, start = 0.0, guarded = 0.0;

            // draw() gives the new target; it is asked for only when the phasor wraps.
            template <typename Draw>
            GEN_INLINE double step (double increment, Draw&& draw) noexcept
            {
                const double before = phasor.phase;
                const double ph = phasor.advance (increment);
                if (ph < before)
                {
                    target = draw();
                    start = guarded;
                }
                const double out = ph * (target - start) + start;
                guarded = genSubnormalGuard (target);
                return out;
            }

            // 'frames' steps given the phasor's phases after each (ph, worked out beforehand): the same bits as
            // stepping frame by frame. draw (k) gives the target for a wrap at frame k.
            template <typename Draw>
            GEN_INLINE void glide (const double* ph, double* out, int frames, Draw&& draw) noexcept
            {
                double before = phasor.phase;
                int wraps = int (ph[0] < before);   // counted rather than searched (frames side by side)
                for (int k = 1; k < frames; ++k)
                    wraps += int (ph[k] < ph[k - 1]);
                if (wraps == 0)
                {
                    guarded = genSubnormalGuard (target);
                    const double t = target, s = start;
                    for (int k = 0; k < frames; ++k)
                        out[k] = ph[k] * (t - s) + s;
                    phasor.phase = ph[frames - 1];
                    return;
                }

                for (int k = 0; k < frames;)
                {
                    if (ph[k] < before)
                    {
                        target = draw (k);
                        start = guarded;
                    }
                    guarded = genSubnormalGuard (target);

                    // Up to the next wrap the line is the same: one loop over its frames.
                    int next = k + 1;
                    while (next < frames && ! (ph[next] < ph[next - 1]))
                        ++next;
                    const double t = target, s = start;
                    for (int j = k; j < next; ++j)
                        out[j] = ph[j] * (t - s) + s;
                    before = ph[next - 1];
                    k = next;
                }
                phasor.phase = before;
            }
        } swayGlides[2];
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

    // What the batched soft clipper hands to the frame loop. Clipper lanes are frames of channel 1 followed
    // by frames of channel 2 (lane = channel x chunk + frame).
    struct Prepared
    {
        static constexpr int lanes = 2 * chunk;

        double tone[chunk];
        const double* x[2];             // input after the saturation stage: the input itself, or saturated
        double saturated[2][chunk];
        double mix[chunk];
        double ramp[chunk];
        alignas (16) double xc[lanes];       // clamped input
        alignas (16) double slew[lanes];     // slew term v (its sin argument until the batch runs)
        alignas (16) double slewSign[lanes];
        alignas (16) double drive[lanes];
        alignas (16) double passes[lanes];   // N counting down; 0 where the stage does not run
        alignas (16) double y[lanes];        // the iterated clipper output
        int rounds;                          // passes of the longest lane
        std::int64_t iterations;             // passes of all lanes, for the loop budget
    };

    //==========================================================================

    // Parameters as the kernel sees them: the literal path takes a fresh copy for every sample, the fast path
    // one per chunk of at most 64 frames (a write from another thread is then seen up to 1.3 ms later at
    // 48 kHz, as if it had arrived that much later; writes made between blocks are seen from the next sample
    // either way).
    double paramView[GenParam::count] = {};

    double p (int index) const noexcept { return paramView[index]; }

    void takeParameters() noexcept
    {
        for (int i = 0; i < GenParam::count; ++i)
            paramView[i] = params->value (i);
    }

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
    // its long serial sin chains can run side by side over the whole chunk instead of one after the other.
    template <typename V>
    GEN_INLINE void prepareChunk (const double* in1, const double* in2, int frames, Prepared& pre) noexcept
    {
        pre.iterations = 0;
        pre.rounds = 0;
        pre.x[0] = in1;
        pre.x[1] = in2;

        // A settled ramp gives the same value on every frame and stepping it changes nothing.
        const double toneTarget = p (toneControl);
        const bool toneSettled = tone.settledAt (toneTarget);
        const bool clipperIdle = p (saturate) <= 0.0 && saturation.onOff.settledAt (0.0);

        if (toneSettled && (clipperIdle || toneTarget == 0.0))
        {
            std::fill (pre.tone, pre.tone + frames, toneTarget);
            std::fill (pre.ramp, pre.ramp + frames, 0.0);
            return;
        }

        const double* in[2] = { in1, in2 };
        for (int k = 0; k < frames; ++k)
        {
            pre.tone[k] = toneRamp();
            pre.ramp[k] = pre.tone[k] != 0.0 ? saturationRamp() : 0.0;
            if (pre.ramp[k] == 0.0)
            {
                setInertLanes (pre, k);
                continue;
            }

            const auto shape = clipShape<false>();
            pre.mix[k] = shape.mix;
            int rounds = 0;
            for (double n = shape.passes; n > 0.0; n -= 1.0)
                ++rounds;
            pre.rounds = std::max (pre.rounds, rounds);
            pre.iterations += 2 * rounds;

            for (int ch = 0; ch < 2; ++ch)
            {
                const int lane = ch * chunk + k;
                const double xc = limit (in[ch][k], -1.0, 1.0);
                const double delta = xc - saturation.previous[ch];
                saturation.previous[ch] = xc;
                pre.xc[lane] = xc;
                pre.slew[lane] = std::min (slewLimit, std::fabs (delta));
                pre.slewSign[lane] = delta > 0.0 ? 1.0 : -1.0;
                pre.drive[lane] = shape.drive;
                pre.passes[lane] = shape.passes;
            }
        }

        if (pre.rounds == 0)
            return;

        const int padded = (frames + 7) & ~7;
        for (int k = frames; k < padded; ++k)
            setInertLanes (pre, k);   // the rest of the last group of (up to) eight lanes
        clipLanesWith<V> (pre, padded);

        std::copy (in1, in1 + frames, pre.saturated[0]);
        std::copy (in2, in2 + frames, pre.saturated[1]);
        for (int k = 0; k < frames; ++k)
        {
            if (pre.ramp[k] == 0.0)
                continue;
            for (int ch = 0; ch < 2; ++ch)
            {
                const int lane = ch * chunk + k;
                const double sat = limit (pre.xc[lane] * (1.0 - pre.mix[k]) + pre.y[lane] * pre.mix[k], -1.0, 1.0);
                pre.saturated[ch][k] = pre.ramp[k] * (sat - pre.saturated[ch][k]) + pre.saturated[ch][k];
            }
        }
        pre.x[0] = pre.saturated[0];
        pre.x[1] = pre.saturated[1];
    }

    static void setInertLanes (Prepared& pre, int k) noexcept
    {
        for (int lane : { k, chunk + k })
        {
            pre.xc[lane] = pre.slew[lane] = pre.drive[lane] = pre.passes[lane] = 0.0;
            pre.slewSign[lane] = 1.0;
        }
    }

    // The soft clipper on every lane of the chunk, one pass over all lanes at a time, V lanes per step.
    template <typename V>
    static GEN_INLINE void clipLanesWith (Prepared& pre, int frames) noexcept
    {
        constexpr int width = genLanes<V>;
        const V zero = genSplat<V> (0.0), one = genSplat<V> (1.0);
        const V limitClip = genSplat<V> (clipLimit), fullGain = genSplat<V> (fullPassGain),
                fractionalGain = genSplat<V> (fractionalPassGain);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int lane = ch * chunk; lane < ch * chunk + frames; lane += width)
            {
                const V xc = genLoad<V> (pre.xc + lane);
                genStore (pre.slew + lane, genFastSin (genLoad<V> (pre.slew + lane)) * genLoad<V> (pre.drive + lane) * xc
                                               * fullGain * genLoad<V> (pre.slewSign + lane));
                genStore (pre.y + lane, xc);
            }
        }

        for (int round = 0; round < pre.rounds; ++round)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int lane = ch * chunk; lane < ch * chunk + frames; lane += width)
                {
                    const V n = genLoad<V> (pre.passes + lane);
                    const GenMask<V> active = n > zero;
                    if (! genAnyLane<V> (active))
                        continue;

                    const V y = genLoad<V> (pre.y + lane), v = genLoad<V> (pre.slew + lane);
                    const V k = genSelect<V> (n > one, fullGain, n * fractionalGain);
                    const V a1 = genAbs (y) + v;
                    const V q1 = genFastSin (genSelect<V> (a1 < limitClip, a1, limitClip));
                    const V a2 = q1 * k + v;
                    const V q2 = genFastSin (genSelect<V> (a2 < limitClip, a2, limitClip));
                    const V pull = (k + v) * q2;
                    const V next = y * ((one - k) + v) + genSelect<V> (y > zero, pull, -pull);
                    genStore (pre.y + lane, genSelect<V> (active, next, y));
                    genStore (pre.passes + lane, n - one);
                }
            }
        }
    }

#if defined(__x86_64__) || defined(__i386__)
    static int cpuVectorWidth() noexcept
    {
        static const int width = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") ? 8
                                 : __builtin_cpu_supports ("avx2")                                           ? 4
                                                                                                             : 2;
        return width;
    }
#endif

    static inline std::atomic<int> maxVectorWidth { 8 };

    // Lanes of the batched loops: 8 (AVX-512), 4 (AVX2) or 2, as the CPU and the test seam allow.
    static int vectorWidth() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        return std::min (cpuVectorWidth(), maxVectorWidth.load (std::memory_order_relaxed));
#else
        return 2;
#endif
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

    // The noise stage's two draws, taken where the stage sits in the order of draws within a sample.
    struct NoiseDraws
    {
        double amountParam, r1, r2;
    };

    NoiseDraws noiseDraws() noexcept
    {
        const double amountParam = p (GenParam::noise);
        if (! (amountParam > 0.0))
            return { amountParam, 0.0, 0.0 };
        double r1, r2;
        GenNoise::drawPair (r1, r2);
        return { amountParam, r1, r2 };
    }

    template <bool literal>
    void noiseStage (double& a, double& b, const NoiseDraws& d) noexcept
    {
        if (! (d.amountParam > 0.0))
            return;
        const double amount = literal ? noiseAmountFor (d.amountParam) : noise.amount.get (d.amountParam, noiseAmountFor);
        a = noiseChannel (0, a, d.r1, amount);
        b = noiseChannel (1, b, d.r2, amount);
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
    void toneAfterSaturation (double& a, double& b, const NoiseDraws& draws) noexcept
    {
        const double brightParam = p (GenParam::bright), darkParam = p (GenParam::dark);
        const double brightHz = literal ? brightHzFor (brightParam) : bright.target.get (brightParam, brightHzFor);
        const double darkHz = literal ? darkHzFor (darkParam) : dark.target.get (darkParam, darkHzFor);

        noiseStage<literal> (a, b, draws);
        filterStage<literal> (bright, true, brightParam > 0.0 ? 1.0 : 0.0, brightHz, a, b);
        filterStage<literal> (dark, false, darkParam > 0.0 ? 1.0 : 0.0, darkHz, a, b);
        volumeStage (a, b);
    }

    // What the fast path can settle once per chunk for the stages after the saturation (parameters are
    // constant over a chunk there).
    struct ToneChunk
    {
        double brightParam, darkParam, brightHz, darkHz;
        bool brightIdle, darkIdle, volumeSteady;
    };

    ToneChunk toneChunk() noexcept
    {
        ToneChunk c;
        c.brightParam = p (GenParam::bright);
        c.darkParam = p (GenParam::dark);
        c.brightHz = bright.target.get (c.brightParam, brightHzFor);
        c.darkHz = dark.target.get (c.darkParam, darkHzFor);
        c.brightIdle = ! (c.brightParam > 0.0) && bright.onOff.settledAt (0.0);
        c.darkIdle = ! (c.darkParam > 0.0) && dark.onOff.settledAt (0.0);
        // The gain has arrived where one more step leaves it unchanged.
        c.volumeSteady = ! volume.first && volume.change.previous == p (GenParam::volume)
                         && genSubnormalGuard ((volume.gain - volume.smoothed) * 0.005 + volume.smoothed) == volume.smoothed;
        return c;
    }

    // toneAfterSaturation without the steps that would change nothing in this chunk.
    void toneAfterSaturationFast (double& a, double& b, const NoiseDraws& draws, const ToneChunk& c) noexcept
    {
        noiseStage<false> (a, b, draws);
        if (! c.brightIdle)
            filterStage<false> (bright, true, c.brightParam > 0.0 ? 1.0 : 0.0, c.brightHz, a, b);
        if (! c.darkIdle)
            filterStage<false> (dark, false, c.darkParam > 0.0 ? 1.0 : 0.0, c.darkHz, a, b);
        if (c.volumeSteady)
        {
            a *= volume.smoothed;
            b *= volume.smoothed;
        }
        else
        {
            volumeStage (a, b);
        }
    }

    //==========================================================================
    // Modulation

    struct Instability
    {
        double speed, depth;
    };

    GEN_INLINE double glideStep (Glide& g, double periodMs) noexcept
    {
        if (g.periodChange.step (periodMs) != 0)
            g.length = sampleRate * 0.001 * periodMs;
        if (g.counter.step (g.length))
            g.target = GenNoise::draw();
        return g.ramp.step (g.target, g.length);
    }

    GEN_INLINE Instability instabilityStage() noexcept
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

    // Where the two warble table oscillators read: channel 1 runs widthCycles ahead of channel 2.
    struct WarbleReads
    {
        std::uint32_t a, b;
    };

    GEN_INLINE WarbleReads warblePhases (double speedFactor, bool restart, double widthCycles) noexcept
    {
        warble.phase = genWrap01 (control.warbleHz * speedFactor * invSampleRate + (restart ? 0.0 : warble.phase));
        const double pB = genWrap01 (warble.phase + 0.25);
        const double pA = genWrap01 (widthCycles + pB);
        const std::uint32_t a = warble.a.seek (pA);
        return { a, warble.b.seek (pB) };
    }

    GEN_INLINE WarblePositions warblePositions (WarbleReads at) const noexcept
    {
        const double cA = GenCycle::read (table.data.get(), at.a);
        const double cB = GenCycle::read (table.data.get(), at.b);
        return { genOverflowGuard ((cA + 1.0) * 0.5), genOverflowGuard ((cB + 1.0) * 0.5) };
    }

    // The flutter waveform of a frame is the table read at 'at' times 'gain'.
    struct FlutterRead
    {
        std::uint32_t at;
        double gain;
    };

    // The random glides move both the frequency (80 to 100 %) and the amplitude (20 to 100 %).
    GEN_INLINE FlutterRead swayRead (double swayA, double swayB, double hz) noexcept
    {
        const double amp = std::fabs (swayA * 0.8 + 0.2) * (std::fabs (swayB) * 0.4 + 0.6);
        return { flutter.sway.advance ((amp * 0.2 + 0.8) * hz), 0.8 * amp + 0.2 };
    }

    // Moves the flutter of the selected tape type on by one frame.
    GEN_INLINE FlutterRead flutterStep() noexcept
    {
        const double* t = table.data.get();
        const double hz = control.flutterHz;

        switch (choiceOf (p (tapeFlutterType), 3))
        {
            case 0:
                return { flutter.pristine.advance (hz), 0.8 };

            case 1:
            {
                double ra, rb;
                GenNoise::drawPair (ra, rb);
                const double swayA = flutter.swayGlides[0].step (swayIncrement, [ra] { return ra; });
                const double swayB = flutter.swayGlides[1].step (swayIncrement, [rb] { return rb; });
                return swayRead (swayA, swayB, hz);
            }

            case 2:
            {
                const std::uint32_t at = flutter.wonky.advance (hz);
                const double y = GenCycle::read (t, at);
                if (flutter.wonkySign.step (y > 0.0 ? 1.0 : 0.0) != 0)   // a new amplitude at each zero crossing
                    flutter.wonkyAmount = std::fabs (GenNoise::draw());
                return { at, flutter.wonkyAmount };
            }

            default:
            {
                const std::uint32_t at = flutter.loose.advance (hz * flutter.looseFactor);
                const double y = GenCycle::read (t, at);
                if (flutter.looseSign.step (y > 0.0 ? 1.0 : 0.0) != 0)   // new amplitude and speed at each crossing
                {
                    double ra, rb;
                    GenNoise::drawPair (ra, rb);
                    flutter.looseAmount = std::fabs (ra) * 0.5 + 0.5;
                    flutter.looseFactor = std::fabs (rb) * 0.5 + 0.5;
                }
                return { at, flutter.looseAmount };
            }
        }
    }

    static double scopeValue (double lfo) noexcept
    {
        const double v = 0.7 * lfo;
        return v <= -1.0 ? -1.0 : (v < 1.0 ? v : 1.0);
    }

    //==========================================================================
    // Output side

    // Only while the tone section is switched on (the switch, not its fade) and Width is not 100.
    bool widthActive() const noexcept { return p (toneControl) != 0.0 && p (GenParam::width) != 100.0; }

    GEN_INLINE void widthStage (double& z1, double& z2) noexcept
    {
        const double w = p (GenParam::width);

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
    // The modulation side of one frame: intensity, instability, transport, warble, flutter, the modulation
    // outputs and the two delay times. It depends on no audio, only on parameters and its own state.

    struct ModulationFrame
    {
        double intensity, delay1, delay2, lfo1, lfo2;
    };

    // The recursive half of a frame's modulation: smoothers, glides, oscillator phases and every noise draw.
    struct ModulationState
    {
        double intensity, depthFactor, flutterDepth, warbleDepth;
        WarbleReads warble;
        FlutterRead flutter;
    };

    GEN_INLINE ModulationState modulationState() noexcept
    {
        ModulationState m;
        m.intensity = intensity.step (p (GenParam::intensity) * 0.01);
        const auto inst = instabilityStage();
        const bool restart = transportRestart();
        const double widthCycles = warble.width.step (control.widthOffset);
        m.warble = warblePhases (inst.speed, restart, widthCycles);
        m.depthFactor = inst.depth;
        m.flutter = flutterStep();
        m.flutterDepth = flutterDepth.step (control.flutterDepth * m.intensity);
        m.warbleDepth = warbleDepth.step (control.warbleDepth * m.intensity);
        return m;
    }

    // What the rest of a frame's modulation reads besides the frame's own state: the last control tick's
    // values.
    struct ShapeInputs
    {
        const double* table;
        double warbleMax, flutterMax, warbleDepth, flutterDepth;
        bool scope;   // Warble + Flutter not 0
    };

    ShapeInputs shapeInputs (bool scope) const noexcept
    {
        return { table.data.get(), control.warbleMax, control.flutterMax, control.warbleDepth, control.flutterDepth, scope };
    }

    // Wide: compiled into loops run several frames wide, where selects must not become branches.
    template <bool Wide>
    static GEN_INLINE double pick (bool c, double a, double b) noexcept
    {
        if constexpr (Wide)
            return genChoose (c, a, b);
        else
            return c ? a : b;
    }

    // The rest, which depends on nothing but this frame's state and the last control tick. Without
    // FlutterHeard the caller knows that the flutter's depth and its share of the outputs are 0 (then its
    // delay term adds a zero to a sum that is never -0, and its output term is 0), and the table is not read for it.
    template <bool FlutterHeard = true, bool Wide = false>
    static GEN_INLINE ModulationFrame shapeOf (const ShapeInputs& c, double intensity, double depthFactor,
                                               double flutterDepthNow, double warbleDepthNow, std::uint32_t warbleA,
                                               std::uint32_t warbleB, std::uint32_t flutterAt, double flutterGain) noexcept
    {
        const double cA = GenCycle::read (c.table, warbleA);
        const double cB = GenCycle::read (c.table, warbleB);
        double dA = genOverflowGuard ((cA + 1.0) * 0.5) * c.warbleMax + 0.0;
        double dB = genOverflowGuard ((cB + 1.0) * 0.5) * c.warbleMax + 0.0;

        double dF = 0.0;
        if constexpr (FlutterHeard)
        {
            const double f = GenCycle::read (c.table, flutterAt) * flutterGain;
            dF = genOverflowGuard ((f + 1.0) * 0.5) * c.flutterMax + 0.0;
        }

        dA *= depthFactor;
        dB *= depthFactor;

        // The modulation outputs, computed whatever the conditions and then chosen, so that no division waits
        // behind a branch and the loops over frames stay branch-free.
        const double wDI = c.warbleDepth * intensity, fDI = c.flutterDepth * intensity;
        const bool warbleMaxSet = c.warbleMax != 0.0, flutterMaxSet = c.flutterMax != 0.0;
        const double nA = pick<Wide> (warbleMaxSet, genOverflowGuard (dA / pick<Wide> (warbleMaxSet, c.warbleMax, 1.0)), 0.0);
        const double nB = pick<Wide> (warbleMaxSet, genOverflowGuard (dB / pick<Wide> (warbleMaxSet, c.warbleMax, 1.0)), 0.0);
        // With no flutter depth its term is exactly 0 whatever nF is (nF is finite).
        double flutterTerm = 0.0;
        if constexpr (FlutterHeard)
        {
            const double nF = pick<Wide> (flutterMaxSet, genOverflowGuard (dF / pick<Wide> (flutterMaxSet, c.flutterMax, 1.0)), 0.0);
            flutterTerm = pick<Wide> (fDI != 0.0, 2.0 * fDI * nF - fDI, 0.0);
        }
        const double o3 = pick<Wide> (c.scope, scopeValue ((2.0 * wDI * nA - wDI) + flutterTerm), 0.0);
        const double o4 = pick<Wide> (c.scope, scopeValue ((2.0 * wDI * nB - wDI) + flutterTerm), 0.0);

        return { intensity, dA * warbleDepthNow + dF * flutterDepthNow, dF * flutterDepthNow + dB * warbleDepthNow, o3, o4 };
    }

    ModulationFrame modulationShape (const ModulationState& m, bool scope) const noexcept
    {
        return shapeOf (shapeInputs (scope), m.intensity, m.depthFactor, m.flutterDepth, m.warbleDepth, m.warble.a,
                        m.warble.b, m.flutter.at, m.flutter.gain);
    }

    // A chunk's modulation, a row per value (frame k at [k]): the recursive half, then its shape.
    struct ModulationRows
    {
        double intensity[chunk], depthFactor[chunk], flutterDepth[chunk], warbleDepth[chunk], flutterGain[chunk];
        std::uint32_t warbleA[chunk], warbleB[chunk], flutterAt[chunk];
        double delay1[chunk], delay2[chunk], lfo1[chunk], lfo2[chunk];

        void set (int k, const ModulationState& m) noexcept
        {
            intensity[k] = m.intensity;
            depthFactor[k] = m.depthFactor;
            flutterDepth[k] = m.flutterDepth;
            warbleDepth[k] = m.warbleDepth;
            warbleA[k] = m.warble.a;
            warbleB[k] = m.warble.b;
            flutterAt[k] = m.flutter.at;
            flutterGain[k] = m.flutter.gain;
        }
    };

    // flutterSilent: every frame's flutter depth and flutter share of the outputs are 0.
    template <bool Wide>
    static GEN_INLINE void shapeRows (const ShapeInputs& c, ModulationRows& rows, int start, int end, bool flutterSilent) noexcept
    {
        if (flutterSilent)
        {
            for (int k = start; k < end; ++k)
            {
                const auto f = shapeOf<false, Wide> (c, rows.intensity[k], rows.depthFactor[k], rows.flutterDepth[k],
                                                     rows.warbleDepth[k], rows.warbleA[k], rows.warbleB[k],
                                                     rows.flutterAt[k], rows.flutterGain[k]);
                rows.delay1[k] = f.delay1;
                rows.delay2[k] = f.delay2;
                rows.lfo1[k] = f.lfo1;
                rows.lfo2[k] = f.lfo2;
            }
            return;
        }

        for (int k = start; k < end; ++k)
        {
            const auto f = shapeOf<true, Wide> (c, rows.intensity[k], rows.depthFactor[k], rows.flutterDepth[k],
                                                rows.warbleDepth[k], rows.warbleA[k], rows.warbleB[k], rows.flutterAt[k],
                                                rows.flutterGain[k]);
            rows.delay1[k] = f.delay1;
            rows.delay2[k] = f.delay2;
            rows.lfo1[k] = f.lfo1;
            rows.lfo2[k] = f.lfo2;
        }
    }

    bool scopeOn() const noexcept { return p (GenParam::warble) + p (GenParam::flutter) != 0.0; }

    ModulationFrame modulationFrame() noexcept { return modulationShape (modulationState(), scopeOn()); }

    //==========================================================================
    // Steady segments: stretches of frames in which the modulation is nothing but its oscillators, glides and
    // smoothers. The transport holds still, neither instability glide picks a new target, the noise stage is
    // off and the flutter is Pristine or Sway, whose only draws are two a frame, used where its phasors wrap.
    // Such a segment runs each recursion in a loop of its own, skips the steps that would change nothing
    // (smoothers that have arrived: one more step gives the same bits) and takes its draws as one block; every
    // value goes through the same operations as frame by frame, so the output is the same bits.

    bool steadySegmentsEnabled = true;
    std::int64_t steadyFrames = 0;

    static bool settled (const GenSmoother& s, double target) noexcept
    {
        return genBitsOf ((s.value - target) * s.coefficient + target) == genBitsOf (s.value);
    }

    bool isSteady (int frames) const noexcept
    {
        if (! steadySegmentsEnabled || p (GenParam::noise) > 0.0 || choiceOf (p (tapeFlutterType), 3) > 1)
            return false;

        if (playing.previous != p (playheadIsPlaying) || playEdge.previous != 0.0)
            return false;

        // Where the warble reads is then worked out for phases in [0, 1] (as every wrapped phase is) and a width
        // offset in [0, 1], which the width smoother's value and target (so every value between) must be in.
        const auto unit = [] (double x) { return x >= 0.0 && x <= 1.0; };
        if (! unit (warble.width.value) || ! unit (control.widthOffset))
            return false;

        if (p (GenParam::instability) != 0.0)
        {
            const bool jitter = choiceOf (p (instabilityType), 1) == 1;
            const double periods[2] = { jitter ? 35.0 : 350.0, jitter ? 55.0 : 550.0 };
            for (int i = 0; i < 2; ++i)
            {
                // The counter cannot complete its period within the segment (with a frame to spare for the
                // rounding of fractional counts).
                const auto& g = glides[i];
                if (g.periodChange.previous != periods[i] || ! (g.counter.count + double (frames) + 1.0 < g.length))
                    return false;
            }
        }
        return true;
    }

    // A counter stepped 'frames' times without completing its period. Adding 1 is exact while the count stays
    // in its binade (or while it is a whole number), and then the sum of all steps is one exact addition.
    static void advanceCounter (GenCounter& counter, int frames) noexcept
    {
        const double c = counter.count, sum = c + double (frames);
        const bool wholeNumber = c >= 0.0 && c == std::trunc (c) && sum < 0x1p53;
        const bool oneBinade = c >= 1.0 && std::ilogb (c) == std::ilogb (sum);
        if (wholeNumber || oneBinade)
        {
            counter.count = sum;
            return;
        }
        for (int k = 0; k < frames; ++k)
            counter.step (0.0);   // a period of 0 never completes
    }

    // modulationState for every frame of a steady segment (no control tick inside it), into the rows.
    template <bool Wide>
    GEN_INLINE void steadyModulation (int start, int end, ModulationRows& rows) noexcept
    {
        const int frames = end - start;
        steadyFrames += frames;
        control.counter.count += double (frames);   // whole numbers below the period: exact

        const bool unstable = p (GenParam::instability) != 0.0;
        const double factor = choiceOf (p (instabilityType), 1) == 1 ? 0.1 : 0.25;
        const double hz = control.flutterHz;
        const bool sway = choiceOf (p (tapeFlutterType), 3) == 1;

        // The recursive values, frame by frame: glides, the warble phase and the Sway flutter's glides.
        double phase[chunk], swayA[chunk], swayB[chunk];
        if (unstable)
            for (auto& g : glides)
                advanceCounter (g.counter, frames);

        // The recursions that do not depend on each other run side by side in one loop: the progress of both
        // instability glides and the Sway glides' phasor (both glides' phasors step together from the same start,
        // so one run of phases serves both). Whatever cannot run so steps frame by frame further down.
        auto& ramp1 = glides[0].ramp;
        auto& ramp2 = glides[1].ramp;
        auto& glideA = flutter.swayGlides[0];
        auto& glideB = flutter.swayGlides[1];
        const bool rampsTogether = unstable && ramp1.glidesTo (glides[0].target) && ramp2.glidesTo (glides[1].target);
        const bool swayTogether = sway && genBitsOf (glideA.phasor.phase) == genBitsOf (glideB.phasor.phase);
        const double increment1 = rampsTogether ? ramp1.incrementFor (glides[0].length) : 0.0;
        const double increment2 = rampsTogether ? ramp2.incrementFor (glides[1].length) : 0.0;
        double progress1[chunk], progress2[chunk], swayPhase[chunk];
        if (rampsTogether || swayTogether)
        {
            double p1 = ramp1.progress, p2 = ramp2.progress, q = glideA.phasor.phase;
            const double swayStep = swayIncrement;
            for (int j = 0; j < frames; ++j)
            {
                p1 += increment1;
                p2 += increment2;
                q = genWrap01 (q + swayStep);
                progress1[j] = p1;
                progress2[j] = p2;
                swayPhase[j] = q;
            }
        }

        // The instability glides: speed and depth factors.
        double speed[chunk];
        if (unstable)
        {
            double g1[chunk], g2[chunk];
            if (rampsTogether)
            {
                // (Where a glide arrives, the rest of its row already holds the value.)
                ramp1.glideThrough (glides[0].target, increment1, progress1, g1, frames);
                ramp2.glideThrough (glides[1].target, increment2, progress2, g2, frames);
            }
            else
            {
                ramp1.glide (glides[0].target, glides[0].length, g1, frames);
                ramp2.glide (glides[1].target, glides[1].length, g2, frames);
            }
            const double amount = control.instAmount;
            for (int j = 0; j < frames; ++j)
            {
                speed[j] = 1.0 - amount * g1[j];
                rows.depthFactor[start + j] = 1.0 - amount * factor * g2[j];
            }
        }
        else
        {
            std::fill (speed, speed + frames, 1.0);
            std::fill (rows.depthFactor + start, rows.depthFactor + end, 1.0);
        }

        // The warble's phase: the recursion that must run frame by frame.
        {
            const double warbleStep = control.warbleHz, inv = invSampleRate;
            double increment[chunk];
            for (int j = 0; j < frames; ++j)
                increment[j] = warbleStep * speed[j] * inv;
            double ph = warble.phase;
            for (int j = 0; j < frames; ++j)
            {
                ph = genWrap01 (increment[j] + ph);
                phase[start + j] = ph;
            }
            warble.phase = ph;
        }

        if (sway)
        {
            const std::uint64_t noiseStart = GenNoise::reserve (2 * frames);
            const auto drawA = [noiseStart] (int j) { return GenNoise::valueOf (GenNoise::ahead (noiseStart, 2 * j + 1)); };
            const auto drawB = [noiseStart] (int j) { return GenNoise::valueOf (GenNoise::ahead (noiseStart, 2 * j + 2)); };
            if (swayTogether)
            {
                glideA.glide (swayPhase, swayA + start, frames, drawA);
                glideB.glide (swayPhase, swayB + start, frames, drawB);
            }
            else
            {
                for (int j = 0; j < frames; ++j)
                {
                    swayA[start + j] = glideA.step (swayIncrement, [&] { return drawA (j); });
                    swayB[start + j] = glideB.step (swayIncrement, [&] { return drawB (j); });
                }
            }
        }

        // The smoothers: constant once they have arrived, else one more recursion each.
        double widthCycles[chunk];
        const double intensityTarget = p (GenParam::intensity) * 0.01, I = intensity.value;
        if (settled (intensity, intensityTarget) && settled (warble.width, control.widthOffset)
            && settled (flutterDepth, control.flutterDepth * I) && settled (warbleDepth, control.warbleDepth * I))
        {
            std::fill (rows.intensity + start, rows.intensity + end, I);
            std::fill (widthCycles + start, widthCycles + end, warble.width.value);
            std::fill (rows.flutterDepth + start, rows.flutterDepth + end, flutterDepth.value);
            std::fill (rows.warbleDepth + start, rows.warbleDepth + end, warbleDepth.value);
        }
        else
        {
            GenSmoother i = intensity, w = warble.width, f = flutterDepth, d = warbleDepth;
            const double widthTarget = control.widthOffset, fd = control.flutterDepth, wd = control.warbleDepth;
            for (int k = start; k < end; ++k)
            {
                const double now = i.step (intensityTarget);
                rows.intensity[k] = now;
                widthCycles[k] = w.step (widthTarget);
                rows.flutterDepth[k] = f.step (fd * now);
                rows.warbleDepth[k] = d.step (wd * now);
            }
            intensity = i;
            warble.width = w;
            flutterDepth = f;
            warbleDepth = d;
        }

        // The rest, frame-parallel: where the warble reads, the flutter's speed and gain.
        std::uint32_t increment[chunk];
        steadyRows<Wide> (phase, widthCycles, sway ? swayA : nullptr, swayB, hz, flutter.sway.factor, rows, increment, start, end);

        auto& cycle = sway ? flutter.sway : flutter.pristine;
        if (! sway)
            std::fill (increment + start, increment + end, GenCycle::low32OfTrunc (hz * cycle.factor));
        for (int k = start; k < end; ++k)
        {
            rows.flutterAt[k] = cycle.phase;
            cycle.phase += increment[k];
        }
        cycle.increment = increment[end - 1];

        warble.a.phase = rows.warbleA[end - 1] + warble.a.increment;
        warble.b.phase = rows.warbleB[end - 1] + warble.b.increment;
        playing.previous = p (playheadIsPlaying);
    }

    // Where the warble's two oscillators read (warblePhases after the phase), and with Sway (swayA not null) the
    // flutter's increment and gain of each frame (swayRead before the advance); Pristine's gain is fixed.
    template <bool Wide>
    static GEN_INLINE void steadyRows (const double* __restrict phase, const double* __restrict widthCycles,
                                       const double* __restrict swayA, const double* __restrict swayB, double hz,
                                       double factor, ModulationRows& __restrict rows,
                                       std::uint32_t* __restrict increment, int start, int end) noexcept
    {
        for (int k = start; k < end; ++k)
        {
            // phase and widthCycles lie in [0, 1] here (see isSteady)
            if constexpr (Wide)
            {
                const double pB = genWrap01Small (phase[k] + 0.25);
                const double pA = genWrap01Small (widthCycles[k] + pB);
                rows.warbleA[k] = GenCycle::pointOfUnit (pA);
                rows.warbleB[k] = GenCycle::pointOfUnit (pB);
            }
            else
            {
                const double pB = genWrap01 (phase[k] + 0.25);
                const double pA = genWrap01 (widthCycles[k] + pB);
                rows.warbleA[k] = GenCycle::pointOf (pA);
                rows.warbleB[k] = GenCycle::pointOf (pB);
            }
        }

        if (swayA == nullptr)
        {
            for (int k = start; k < end; ++k)
                rows.flutterGain[k] = 0.8;
            return;
        }

        // The glides stay within [-1, 1], so amp <= 1 and the speed is at most hz x factor.
        const bool small = std::fabs (hz * factor) < 2147483648.0;
        for (int k = start; k < end; ++k)
        {
            const double amp = std::fabs (swayA[k] * 0.8 + 0.2) * (std::fabs (swayB[k]) * 0.4 + 0.6);
            const double speed = (amp * 0.2 + 0.8) * hz * factor;
            increment[k] = small ? GenCycle::low32OfTruncSmall (speed) : GenCycle::low32OfTrunc (speed);
            rows.flutterGain[k] = 0.8 * amp + 0.2;
        }
    }

    // Frames before the control counter next fires (0: it fires on the next frame). The period is a whole
    // number and the count steps by 1, so the count is always a whole number below the period.
    int framesBeforeTick() const noexcept { return int (controlPeriod - 1.0 - control.counter.count); }

    // Delay lines, width stage and output mix of one frame; w1 and w2 are what enters the lines.
    GEN_INLINE void outputFrame (double w1, double w2, const ModulationFrame& m, bool widthOn, double* o, int k) noexcept
    {
        const double y1 = delay[0].read (m.delay1);
        const double y2 = delay[1].read (m.delay2);
        delay[0].write (w1);
        delay[1].write (w2);

        double z1 = y1, z2 = y2;
        if (widthOn)
            widthStage (z1, z2);

        o[0 * chunk + k] = y1 + m.intensity * (z1 - y1);
        o[1 * chunk + k] = y2 + m.intensity * (z2 - y2);
        delay[0].advance();
        delay[1].advance();
        o[2 * chunk + k] = m.lfo1;
        o[3 * chunk + k] = m.lfo2;
    }

    //==========================================================================
    // One chunk in the literal per-sample order, with libm sin and pow wherever the formulas call them. The
    // reference the fast path is measured against, and the path that keeps the loop budget exactly.

    void runLiteral (const double* in1, const double* in2, double* const* out, int frames, std::int64_t& budget,
                     int& errorCode) noexcept
    {
        alignas (16) double o[4 * chunk];
        int done = 0;

        for (int k = 0; k < frames; ++k)
        {
            takeParameters();
            if (control.counter.step (controlPeriod))
                controlTick();

            if (budget <= 0)
            {
                errorCode = 100;
                break;
            }
            --budget;

            const double x1 = in1[k], x2 = in2[k];
            const double tone = toneRamp();
            double t1 = 0.0, t2 = 0.0;
            if (tone != 0.0)
            {
                t1 = x1;
                t2 = x2;
                saturateLiteral (t1, t2, budget, errorCode);
                const auto draws = noiseDraws();
                toneAfterSaturation<true> (t1, t2, draws);
            }

            const auto m = modulationFrame();
            outputFrame (tone * (t1 - x1) * m.intensity + x1, tone * (t2 - x2) * m.intensity + x2, m, widthActive(), o, k);
            done = k + 1;
        }

        for (int ch = 0; ch < 4; ++ch)
            std::copy (o + ch * chunk, o + ch * chunk + done, out[ch]);
    }

    //==========================================================================
    // The output side of a chunk whose stages after the saturation do nothing but apply the settled volume
    // (no noise, Bright and Dark off and faded out): the lines' inputs for every frame first, then the lines,
    // then the width and the mix. Same operations per value as outputFrame, so the same bits.

    static GEN_INLINE void readLines (const double* __restrict memory1, const double* __restrict memory2, int at1,
                                      int at2, const double* __restrict delay1, const double* __restrict delay2,
                                      double* __restrict y1, double* __restrict y2, int frames) noexcept
    {
        for (int k = 0; k < frames; ++k)
        {
            y1[k] = GenDelay::readFrom (memory1, (at1 + k) & GenDelay::wrap, 1.0, delay1[k]);
            y2[k] = GenDelay::readFrom (memory2, (at2 + k) & GenDelay::wrap, 1.0, delay2[k]);
        }
    }

    // Writes a chunk's inputs into a line and moves it on, as 'frames' write-and-advance steps do.
    static void writeLine (GenDelay& line, const double* w, int frames) noexcept
    {
        const int first = std::min (frames, GenDelay::size - line.reader);
        std::copy (w, w + first, line.memory + line.reader);
        std::copy (w + first, w + frames, line.memory);
        line.writer = (line.reader + frames - 1) & GenDelay::wrap;
        line.reader = (line.reader + frames) & GenDelay::wrap;
    }

    GEN_INLINE void outputPlain (const double* in1, const double* in2, const Prepared& pre, const ModulationRows& rows, bool widthOn,
                      double* const* out, int frames) noexcept
    {
        double w1[chunk], w2[chunk], y1[chunk], y2[chunk];
        const double gain = volume.smoothed;
        for (int k = 0; k < frames; ++k)
        {
            const double tone = pre.tone[k], I = rows.intensity[k];
            const double t1 = tone != 0.0 ? pre.x[0][k] * gain : 0.0;
            const double t2 = tone != 0.0 ? pre.x[1][k] * gain : 0.0;
            w1[k] = tone * (t1 - in1[k]) * I + in1[k];
            w2[k] = tone * (t2 - in2[k]) * I + in2[k];
        }

        // A frame reads no later than one sample before its own write position once the delay is above 1 (the
        // shortest), so with every delay of the chunk above 1 the reads may follow all of the chunk's writes.
        int shortOnes = 0;   // counted rather than searched, so that the loop runs frames side by side
        for (int k = 0; k < frames; ++k)
            shortOnes += int (! (rows.delay1[k] > 1.0)) | int (! (rows.delay2[k] > 1.0));
        const bool afterWrites = shortOnes == 0 && delay[0].reader != delay[0].writer && delay[1].reader != delay[1].writer;

        if (afterWrites)
        {
            const int at1 = delay[0].reader, at2 = delay[1].reader;
            writeLine (delay[0], w1, frames);
            writeLine (delay[1], w2, frames);
            readLines (delay[0].memory, delay[1].memory, at1, at2, rows.delay1, rows.delay2, y1, y2, frames);
        }
        else
        {
            for (int k = 0; k < frames; ++k)
            {
                y1[k] = delay[0].read (rows.delay1[k]);
                y2[k] = delay[1].read (rows.delay2[k]);
                delay[0].write (w1[k]);
                delay[1].write (w2[k]);
                delay[0].advance();
                delay[1].advance();
            }
        }

        double* o1 = out[0];
        double* o2 = out[1];
        if (widthOn)
        {
            for (int k = 0; k < frames; ++k)
            {
                double z1 = y1[k], z2 = y2[k];
                widthStage (z1, z2);
                o1[k] = y1[k] + rows.intensity[k] * (z1 - y1[k]);
                o2[k] = y2[k] + rows.intensity[k] * (z2 - y2[k]);
            }
        }
        else
        {
            for (int k = 0; k < frames; ++k)
            {
                o1[k] = y1[k] + rows.intensity[k] * (y1[k] - y1[k]);
                o2[k] = y2[k] + rows.intensity[k] * (y2[k] - y2[k]);
            }
        }
        std::copy (rows.lfo1, rows.lfo1 + frames, out[2]);
        std::copy (rows.lfo2, rows.lfo2 + frames, out[3]);
    }

    //==========================================================================
    // One chunk in three passes: tone ramp and saturation of every frame; the modulation of every frame
    // (with all noise draws in their per-sample order, the tone section's included); then the audio. Short
    // loops let consecutive frames overlap, which one long per-frame body does not.

    template <typename V>
    GEN_INLINE void runFastWith (const double* in1, const double* in2, double* const* out, int frames, std::int64_t& budget) noexcept
    {
        constexpr bool wide = genLanes<V> > 2;
        takeParameters();
        Prepared pre;
        prepareChunk<V> (in1, in2, frames, pre);

        // The recursive half of the modulation runs frame by frame (or as a steady segment); the rest of it
        // frame-parallel, in segments that end where a control tick changes the values it uses.
        NoiseDraws draws[chunk];
        ModulationRows rows;
        const bool scope = scopeOn();
        for (int start = 0; start < frames;)
        {
            const int beforeTick = framesBeforeTick();
            const int end = beforeTick > 0 ? std::min (frames, start + beforeTick) : start + 1;
            bool flutterSilent = false;
            if (beforeTick > 0 && isSteady (end - start))
            {
                // No flutter depth to begin with nor to glide to: its depth and share stay 0 on every frame.
                flutterSilent = flutterDepth.value == 0.0 && control.flutterDepth == 0.0;
                std::fill (draws + start, draws + end, NoiseDraws { 0.0, 0.0, 0.0 });   // the noise stage is off
                steadyModulation<wide> (start, end, rows);
            }
            else
            {
                for (int k = start; k < end; ++k)
                {
                    if (control.counter.step (controlPeriod))
                        controlTick();
                    draws[k] = pre.tone[k] != 0.0 ? noiseDraws() : NoiseDraws { 0.0, 0.0, 0.0 };
                    rows.set (k, modulationState());
                }
            }
            shapeRows<wide> (shapeInputs (scope), rows, start, end, flutterSilent);
            start = end;
        }
        budget -= std::int64_t (frames) + pre.iterations;

        const auto toneSettings = toneChunk();
        const bool widthOn = widthActive();
        if (! (p (GenParam::noise) > 0.0) && toneSettings.brightIdle && toneSettings.darkIdle && toneSettings.volumeSteady)
            return outputPlain (in1, in2, pre, rows, widthOn, out, frames);

        alignas (16) double o[4 * chunk];
        for (int k = 0; k < frames; ++k)
        {
            const double x1 = in1[k], x2 = in2[k], tone = pre.tone[k];
            double t1 = 0.0, t2 = 0.0;
            if (tone != 0.0)
            {
                t1 = pre.x[0][k];
                t2 = pre.x[1][k];
                toneAfterSaturationFast (t1, t2, draws[k], toneSettings);
            }
            const ModulationFrame m { rows.intensity[k], rows.delay1[k], rows.delay2[k], rows.lfo1[k], rows.lfo2[k] };
            outputFrame (tone * (t1 - x1) * m.intensity + x1, tone * (t2 - x2) * m.intensity + x2, m, widthOn, o, k);
        }

        for (int ch = 0; ch < 4; ++ch)
            std::copy (o + ch * chunk, o + ch * chunk + frames, out[ch]);
    }

    // The fast path compiled for two, four (AVX2) and eight (AVX-512) lanes: the clipper's vectors and the
    // loops over frames. Every value goes through the same IEEE operations whichever runs, so the choice never
    // changes the output.
#if defined(__x86_64__) || defined(__i386__)
    __attribute__ ((target ("avx2"))) void runFastAvx2 (const double* in1, const double* in2, double* const* out, int frames,
                                                       std::int64_t& budget) noexcept
    {
        runFastWith<GenVec4> (in1, in2, out, frames, budget);
    }

    __attribute__ ((target ("avx512f,avx512dq"))) void runFastAvx512 (const double* in1, const double* in2, double* const* out,
                                                                     int frames, std::int64_t& budget) noexcept
    {
        runFastWith<GenVec8> (in1, in2, out, frames, budget);
    }
#endif

    void runFast (const double* in1, const double* in2, double* const* out, int frames, std::int64_t& budget) noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        const int width = vectorWidth();
        if (width == 8)
            return runFastAvx512 (in1, in2, out, frames, budget);
        if (width == 4)
            return runFastAvx2 (in1, in2, out, frames, budget);
#endif
        runFastWith<GenVec2> (in1, in2, out, frames, budget);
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

void GenState::setSteadySegmentsForTesting (bool on) noexcept { kernel->steadySegmentsEnabled = on; }

void GenState::limitVectorWidthForTesting (int lanes) noexcept
{
    Kernel::maxVectorWidth.store (lanes, std::memory_order_relaxed);
}

GenState::Inspection GenState::inspect() const noexcept
{
    const auto& c = kernel->control;
    return { c.warblePeriod, c.warbleHz,    c.flutterPeriod, c.flutterHz,  c.warbleDepth,           c.flutterDepth,
             c.warbleMax,    c.flutterMax,  c.widthOffset,   c.instAmount, kernel->warble.phase, kernel->intensity.value,
             kernel->steadyFrames };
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
            kernel->runLiteral (inputs[0] + start, inputs[1] + start, out, m, budget, errorCode);
        else
            kernel->runFast (inputs[0] + start, inputs[1] + start, out, m, budget);
    }

    if (errorCode != 0)
        silence (outputs, frames);
}
