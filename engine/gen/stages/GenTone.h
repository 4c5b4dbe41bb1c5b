// The tone stages after the saturation, in the order the audio passes them: noise (the signal re-sampled at
// random instants), Bright (a one-pole high-pass), Dark (a one-pole low-pass) and the volume. The section's
// own fade (Tone Control) lives here too; the clipper steps it ahead of the chunk.
//
// Two forms with the same bits: the per-frame form, and the batched form, which settles once per chunk what
// a chunk cannot change (parameters are constant over a chunk there), skips the steps that would change
// nothing and runs each stage over the whole chunk, frames side by side where its recursion allows.
#pragma once

#include "GenKernelContext.h"

#include <algorithm>
#include <cmath>

namespace genkernel
{
    struct ToneSection
    {
        OnOffRamp fade;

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

        void reset (double rate) noexcept
        {
            bright.cutoff.reset (rate + rate);
            dark.cutoff.reset (rate + rate);
        }

        double fadeStep (const Context& ctx) noexcept { return fade.step (ctx.p (GenParam::toneControl), ctx.hundredMs); }

        //======================================================================
        // Per frame

        // Re-samples the signal at random instants (about every second sample) and glides over 12 samples from
        // each held value to the next; amount blends the held copy in.
        double noiseChannel (const Context& ctx, int ch, double x, double r, double amount) noexcept
        {
            double fadeIn;
            if (std::fabs (r) * ctx.sampleRate <= ctx.halfSampleRate)
            {
                noise.previousHeld[ch] = noise.held[ch];
                noise.held[ch] = x;
                fadeIn = 1.0 / 12.0;
                noise.counter[ch] = 2;
            }
            else if (noise.counter[ch] < 12)
            {
                fadeIn = double (noise.counter[ch]) / 12.0;
                noise.counter[ch] += 1;
            }
            else
            {
                fadeIn = 1.0;
            }

            const double held = noise.held[ch] * fadeIn + (1.0 - fadeIn) * noise.previousHeld[ch];
            return x * (1.0 - amount) + held * amount;
        }

        static double noiseAmountFor (double n) noexcept
        {
            return genOverflowGuard (std::pow (n / 100.0, 1.8)) * 100.0 * 0.01;
        }

        // The noise stage's two draws, taken where the stage sits in the order of draws within a sample.
        struct NoiseDraws
        {
            double amountParam, r1, r2;
        };

        static NoiseDraws noiseDraws (const Context& ctx) noexcept
        {
            const double amountParam = ctx.p (GenParam::noise);
            if (! (amountParam > 0.0))
                return { amountParam, 0.0, 0.0 };
            double r1, r2;
            GenNoise::drawPair (r1, r2);
            return { amountParam, r1, r2 };
        }

        template <bool literal>
        void noiseStage (const Context& ctx, double& a, double& b, const NoiseDraws& d) noexcept
        {
            if (! (d.amountParam > 0.0))
                return;
            const double amount = literal ? noiseAmountFor (d.amountParam) : noise.amount.get (d.amountParam, noiseAmountFor);
            a = noiseChannel (ctx, 0, a, d.r1, amount);
            b = noiseChannel (ctx, 1, b, d.r2, amount);
        }

        static double brightHzFor (double b) noexcept { return genOverflowGuard (std::pow (b / 100.0, 5.0)) * 7980.0 + 20.0; }
        static double darkHzFor (double d) noexcept { return genOverflowGuard (std::pow (d / 100.0, 0.2)) * -17960.0 + 18000.0; }

        static double coefficientFor (const Context& ctx, double hz) noexcept
        {
            const double c = std::sin ((std::fabs (hz) + std::fabs (hz)) * 3.1415926535898 / ctx.sampleRate);
            return c <= 0.0 ? 0.0 : (c < 1.0 ? c : 1.0);
        }

        // One-pole low-pass, crossfaded in by the stage's on/off ramp; Bright keeps the high-pass remainder.
        template <bool literal>
        static void filterStage (const Context& ctx, Filter& f, bool highPass, double on, double targetHz, double& a,
                                 double& b) noexcept
        {
            const double ramp = f.onOff.step (on, ctx.hundredMs);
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
                        f.memoCoefficient = coefficientFor (ctx, hz);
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

        void volumeStage (const Context& ctx, double& a, double& b) noexcept
        {
            const double v = ctx.p (GenParam::volume);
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

        // Everything of the section after the saturation, for one frame.
        template <bool literal>
        void afterSaturation (const Context& ctx, double& a, double& b, const NoiseDraws& draws) noexcept
        {
            const double brightParam = ctx.p (GenParam::bright), darkParam = ctx.p (GenParam::dark);
            const double brightHz = literal ? brightHzFor (brightParam) : bright.target.get (brightParam, brightHzFor);
            const double darkHz = literal ? darkHzFor (darkParam) : dark.target.get (darkParam, darkHzFor);

            noiseStage<literal> (ctx, a, b, draws);
            filterStage<literal> (ctx, bright, true, brightParam > 0.0 ? 1.0 : 0.0, brightHz, a, b);
            filterStage<literal> (ctx, dark, false, darkParam > 0.0 ? 1.0 : 0.0, darkHz, a, b);
            volumeStage (ctx, a, b);
        }

        //======================================================================
        // Batched

        // What the batched form settles once per chunk.
        struct ChunkSettings
        {
            double brightParam, darkParam, brightHz, darkHz;
            bool brightIdle, darkIdle, volumeSteady;
        };

        ChunkSettings chunkSettings (const Context& ctx) noexcept
        {
            ChunkSettings c;
            c.brightParam = ctx.p (GenParam::bright);
            c.darkParam = ctx.p (GenParam::dark);
            c.brightHz = bright.target.get (c.brightParam, brightHzFor);
            c.darkHz = dark.target.get (c.darkParam, darkHzFor);
            c.brightIdle = ! (c.brightParam > 0.0) && bright.onOff.settledAt (0.0);
            c.darkIdle = ! (c.darkParam > 0.0) && dark.onOff.settledAt (0.0);
            // The gain has arrived where one more step leaves it unchanged.
            c.volumeSteady = ! volume.first && volume.change.previous == ctx.p (GenParam::volume)
                             && genSubnormalGuard ((volume.gain - volume.smoothed) * 0.005 + volume.smoothed) == volume.smoothed;
            return c;
        }

        // The section over a chunk: x is the input after the saturation, fade the section's fade of each frame;
        // t1 and t2 get the result (0 where the fade is 0, where no stage steps). Each stage runs over the whole
        // chunk before the next: they share no state, and the noise draws were taken beforehand in their order.
        GEN_INLINE void processChunk (const Context& ctx, const double* fade, const double* const* x, const NoiseDraws* draws,
                    double* t1, double* t2, int frames) noexcept
        {
            const auto c = chunkSettings (ctx);
            int silent = 0;   // counted rather than searched, so that the loop runs frames side by side
            for (int k = 0; k < frames; ++k)
                silent += int (fade[k] == 0.0);
            if (silent != 0)
            {
                for (int k = 0; k < frames; ++k)
                {
                    double a = 0.0, b = 0.0;
                    if (fade[k] != 0.0)
                    {
                        a = x[0][k];
                        b = x[1][k];
                        afterSaturationByFrame (ctx, a, b, draws[k], c);
                    }
                    t1[k] = a;
                    t2[k] = b;
                }
                return;
            }

            const bool noiseOn = ctx.p (GenParam::noise) > 0.0;
            if (! noiseOn && c.brightIdle && c.darkIdle && c.volumeSteady)
            {
                // Nothing but the settled gain: the usual case, and the cheapest.
                const double gain = volume.smoothed;
                for (int k = 0; k < frames; ++k)
                {
                    t1[k] = x[0][k] * gain;
                    t2[k] = x[1][k] * gain;
                }
                return;
            }

            std::copy (x[0], x[0] + frames, t1);
            std::copy (x[1], x[1] + frames, t2);
            if (noiseOn)
                noiseChunk (ctx, draws, t1, t2, frames);
            const double brightOn = c.brightParam > 0.0 ? 1.0 : 0.0, darkOn = c.darkParam > 0.0 ? 1.0 : 0.0;
            const bool bothInOnePass = ! c.brightIdle && ! c.darkIdle && filterSettled (bright, brightOn, c.brightHz)
                                       && filterSettled (dark, darkOn, c.darkHz) && filterPairChunk (t1, t2, frames);
            if (! bothInOnePass && ! c.brightIdle)
                filterChunk<true> (ctx, bright, brightOn, c.brightHz, t1, t2, frames);
            if (! bothInOnePass && ! c.darkIdle)
                filterChunk<false> (ctx, dark, darkOn, c.darkHz, t1, t2, frames);
            if (c.volumeSteady)
            {
                const double gain = volume.smoothed;
                for (int k = 0; k < frames; ++k)
                {
                    t1[k] *= gain;
                    t2[k] *= gain;
                }
            }
            else
            {
                for (int k = 0; k < frames; ++k)
                    volumeStage (ctx, t1[k], t2[k]);
            }
        }

        // afterSaturation without the steps that would change nothing in this chunk.
        void afterSaturationByFrame (const Context& ctx, double& a, double& b, const NoiseDraws& draws,
                                     const ChunkSettings& c) noexcept
        {
            noiseStage<false> (ctx, a, b, draws);
            if (! c.brightIdle)
                filterStage<false> (ctx, bright, true, c.brightParam > 0.0 ? 1.0 : 0.0, c.brightHz, a, b);
            if (! c.darkIdle)
                filterStage<false> (ctx, dark, false, c.darkParam > 0.0 ? 1.0 : 0.0, c.darkHz, a, b);
            if (c.volumeSteady)
            {
                a *= volume.smoothed;
                b *= volume.smoothed;
            }
            else
            {
                volumeStage (ctx, a, b);
            }
        }

        // noiseStage over a chunk whose every frame took its draws: the two channels as the two lanes of a
        // vector, with the choices made by masks, so that the random instants cost no mispredicted branches.
        GEN_INLINE void noiseChunk (const Context& ctx, const NoiseDraws* draws, double* t1, double* t2, int frames) noexcept
        {
            using V = GenVec2;
            const double amountParam = ctx.p (GenParam::noise);
            const V amount = genSplat<V> (noise.amount.get (amountParam, noiseAmountFor));
            const V keep = genSplat<V> (1.0) - amount, one = genSplat<V> (1.0), twelve = genSplat<V> (12.0);
            const V rate = genSplat<V> (ctx.sampleRate), half = genSplat<V> (ctx.halfSampleRate);
            const V firstFade = genSplat<V> (1.0 / 12.0), restart = genSplat<V> (2.0);
            V held = { noise.held[0], noise.held[1] }, previous = { noise.previousHeld[0], noise.previousHeld[1] };
            V counter = { double (noise.counter[0]), double (noise.counter[1]) };   // whole numbers up to 12

            for (int k = 0; k < frames; ++k)
            {
                const V x = { t1[k], t2[k] }, r = { draws[k].r1, draws[k].r2 };
                const GenMask<V> hit = genAbs (r) * rate <= half;
                const GenMask<V> gliding = counter < twelve;
                previous = genSelect<V> (hit, held, previous);
                held = genSelect<V> (hit, x, held);
                const V fadeIn = genSelect<V> (hit, firstFade, genSelect<V> (gliding, counter / twelve, one));
                counter = genSelect<V> (hit, restart, genSelect<V> (gliding, counter + one, counter));
                const V h = held * fadeIn + (one - fadeIn) * previous;
                const V y = x * keep + h * amount;
                t1[k] = y[0];
                t2[k] = y[1];
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                noise.held[ch] = held[ch];
                noise.previousHeld[ch] = previous[ch];
                noise.counter[ch] = int (counter[ch]);
            }
        }

        // Whether a filter step would change nothing but the low-passes: faded in (or out) and at its cutoff.
        static bool filterSettled (const Filter& f, double on, double targetHz) noexcept
        {
            const double hz = f.cutoff.value;
            return f.onOff.settledAt (on) && genBitsOf ((hz - targetHz) * f.cutoff.coefficient + targetHz) == genBitsOf (hz)
                   && f.cutoffChange[0].previous == hz && f.cutoffChange[1].previous == hz;
        }

        // Bright and then Dark over a chunk in one pass, both settled: four low-pass recursions side by side.
        // Returns false, having changed nothing, where the subnormal guard would have been needed.
        GEN_INLINE bool filterPairChunk (double* t1, double* t2, int frames) noexcept
        {
            const double brightRamp = bright.onOff.ramp.value, darkRamp = dark.onOff.ramp.value;
            const double bc1 = bright.coefficient[0], bc2 = bright.coefficient[1];
            const double dc1 = dark.coefficient[0], dc2 = dark.coefficient[1];
            double b1 = bright.lowpass[0], b2 = bright.lowpass[1], d1 = dark.lowpass[0], d2 = dark.lowpass[1];
            double out1[chunk], out2[chunk];
            int tiny = 0;
            for (int k = 0; k < frames; ++k)
            {
                const double x1 = t1[k], x2 = t2[k];
                const double brightLow1 = (x1 - b1) * bc1 + b1, brightLow2 = (x2 - b2) * bc2 + b2;
                b1 = brightLow1;
                b2 = brightLow2;
                const double u1 = x1 + brightRamp * ((x1 - brightLow1) - x1), u2 = x2 + brightRamp * ((x2 - brightLow2) - x2);
                const double lp1 = (u1 - d1) * dc1 + d1, lp2 = (u2 - d2) * dc2 + d2;
                d1 = lp1;
                d2 = lp2;
                tiny |= int (std::fabs (brightLow1) < 0x1p-1021) | int (std::fabs (brightLow2) < 0x1p-1021)
                        | int (std::fabs (lp1) < 0x1p-1021) | int (std::fabs (lp2) < 0x1p-1021);
                out1[k] = u1 + darkRamp * (lp1 - u1);
                out2[k] = u2 + darkRamp * (lp2 - u2);
            }
            if (tiny != 0)
                return false;
            std::copy (out1, out1 + frames, t1);
            std::copy (out2, out2 + frames, t2);
            bright.lowpass[0] = b1;
            bright.lowpass[1] = b2;
            dark.lowpass[0] = d1;
            dark.lowpass[1] = d2;
            return true;
        }

        // filterStage over a chunk. Once the stage has faded in and its cutoff has arrived, nothing but the two
        // low-passes moves: their recursions run side by side, and the subnormal guard, which a signal rarely
        // needs, is checked after the chunk instead of inside the recursion (a chunk that needed it runs again
        // with it).
        template <bool highPass>
        GEN_INLINE void filterChunk (const Context& ctx, Filter& f, double on, double targetHz, double* t1, double* t2,
                                     int frames) noexcept
        {
            if (! filterSettled (f, on, targetHz))
            {
                for (int k = 0; k < frames; ++k)
                    filterStage<false> (ctx, f, highPass, on, targetHz, t1[k], t2[k]);
                return;
            }

            const double ramp = on, c1 = f.coefficient[0], c2 = f.coefficient[1];
            double in1[chunk], in2[chunk];
            std::copy (t1, t1 + frames, in1);
            std::copy (t2, t2 + frames, in2);
            double l1 = f.lowpass[0], l2 = f.lowpass[1];
            int tiny = 0;
            for (int k = 0; k < frames; ++k)
            {
                const double lp1 = (in1[k] - l1) * c1 + l1;
                const double lp2 = (in2[k] - l2) * c2 + l2;
                tiny |= int (std::fabs (lp1) < 0x1p-1021) | int (std::fabs (lp2) < 0x1p-1021);
                l1 = lp1;
                l2 = lp2;
                t1[k] = in1[k] + ramp * ((highPass ? in1[k] - lp1 : lp1) - in1[k]);
                t2[k] = in2[k] + ramp * ((highPass ? in2[k] - lp2 : lp2) - in2[k]);
            }
            if (tiny == 0)
            {
                f.lowpass[0] = l1;
                f.lowpass[1] = l2;
                return;
            }
            for (int k = 0; k < frames; ++k)
            {
                t1[k] = in1[k];
                t2[k] = in2[k];
                filterStage<false> (ctx, f, highPass, on, targetHz, t1[k], t2[k]);
            }
        }
    };
}
