// The tone stages after the saturation, in the order the audio passes them: noise (the signal re-sampled at
// random instants), Bright (a one-pole high-pass), Dark (a one-pole low-pass) and the volume. The section's
// own fade (Tone Control) lives here too; the clipper steps it ahead of the chunk.
//
// Two forms with the same bits: the per-frame form, and the batched form, which settles once per chunk what
// a chunk cannot change (parameters are constant over a chunk there) and skips the steps that would change
// nothing.
#pragma once

#include "GenKernelContext.h"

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

            // Nothing to do but apply the settled volume (the caller checks the noise).
            bool onlyVolume() const noexcept { return brightIdle && darkIdle && volumeSteady; }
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

        // afterSaturation without the steps that would change nothing in this chunk.
        void afterSaturationBatched (const Context& ctx, double& a, double& b, const NoiseDraws& draws,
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
    };
}
