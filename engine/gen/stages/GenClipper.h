// The saturation: an iterated soft clipper of the clamped input, driven harder by how fast the input moves,
// blended with the clean input by the amount and faded in and out over 100 ms.
//
// Two forms. The per-frame form takes libm's sin and is the reference. The batched form runs the clipper of a
// whole chunk side by side (one frame's clipper does not depend on the previous frame's), with a polynomial
// sin; it stays within 1e-9 of the per-frame form and gives the same bits whatever the vector width (two,
// four or eight lanes), since every lane goes through the same IEEE operations.
#pragma once

#include "GenKernelContext.h"

#include <algorithm>
#include <cmath>

namespace genkernel
{
    struct Clipper
    {
        // Deliberately not the doubles nearest to pi and pi/2; the fractional pass uses the double one below
        // the full-pass multiplier.
        static constexpr double slewLimit = 3.1415926;
        static constexpr double clipLimit = 1.57079633;
        static constexpr double fullPassGain = 1.557079633;
        static constexpr double fractionalPassGain = 1.5570796329999999;

        OnOffRamp onOff;
        GenSmoother amount;
        double previous[2] = { 0.0, 0.0 };
        Memo shape;   // mix as a function of s

        void reset (double rate) noexcept { amount.reset (rate + rate); }

        double ramp (const Context& ctx) noexcept
        {
            return onOff.step (ctx.p (GenParam::saturate) > 0.0 ? 1.0 : 0.0, ctx.hundredMs);
        }

        struct Shape
        {
            double drive, mix, passes;
        };

        static double mixFor (double s) noexcept { return genOverflowGuard (std::pow (s, 0.3)) * -0.9 + 1.0; }

        template <bool literal>
        Shape shapeNow (const Context& ctx) noexcept
        {
            const double s = genOverflowGuard (amount.step (ctx.p (GenParam::saturate)) / 100.0);
            const double mix = literal ? mixFor (s) : shape.get (s, mixFor);
            const double a = s * 1.5 + 1.0;
            return { s * 4.0 + 1.0, mix, a > 1.0 ? a * a : a };
        }

        //======================================================================
        // Per frame

        // One channel with libm sin. Each pass costs one unit of the loop budget.
        double clipLiteral (int ch, double x, const Shape& s, std::int64_t& budget, int& errorCode) noexcept
        {
            const double xc = limit (x, -1.0, 1.0);
            const double delta = xc - previous[ch];
            previous[ch] = xc;
            double v = std::sin (std::min (slewLimit, std::fabs (delta))) * s.drive * xc * fullPassGain;
            if (! (delta > 0.0))
                v = -v;

            double y = xc;
            for (double n = s.passes; n > 0.0; n -= 1.0)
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

            return limit (xc * (1.0 - s.mix) + y * s.mix, -1.0, 1.0);
        }

        void saturateLiteral (const Context& ctx, double& a, double& b, std::int64_t& budget, int& errorCode) noexcept
        {
            const double r = ramp (ctx);
            if (r == 0.0)
                return;

            const auto s = shapeNow<true> (ctx);
            const double sa = clipLiteral (0, a, s, budget, errorCode);
            const double sb = clipLiteral (1, b, s, budget, errorCode);
            a = r * (sa - a) + a;
            b = r * (sb - b) + b;
        }

        //======================================================================
        // Batched

        // What the batched clipper hands to the rest of the chunk. Clipper lanes are frames of channel 1
        // followed by frames of channel 2 (lane = channel x chunk + frame).
        struct Prepared
        {
            static constexpr int lanes = 2 * chunk;

            double tone[chunk];                 // the tone section's fade of each frame
            const double* x[2];                 // input after the saturation: the input itself, or saturated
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
            bool uniform;                        // every lane of the chunk has the same passes
            std::int64_t iterations;             // passes of all lanes, for the loop budget
        };

        // The tone fade and the saturation of a whole chunk ahead of everything else. Neither depends on
        // anything the rest of the frame computes, so the clipper's long serial sin chains can run side by
        // side over the whole chunk instead of one after the other.
        template <typename V>
        GEN_INLINE void prepareChunk (const Context& ctx, OnOffRamp& toneFade, const double* in1, const double* in2,
                                      int frames, Prepared& pre) noexcept
        {
            pre.iterations = 0;
            pre.rounds = 0;
            pre.uniform = false;
            pre.x[0] = in1;
            pre.x[1] = in2;

            // A settled ramp gives the same value on every frame and stepping it changes nothing.
            const double toneTarget = ctx.p (GenParam::toneControl);
            const bool toneSettled = toneFade.settledAt (toneTarget);
            const bool clipperIdle = ctx.p (GenParam::saturate) <= 0.0 && onOff.settledAt (0.0);

            if (toneSettled && (clipperIdle || toneTarget == 0.0))
            {
                std::fill (pre.tone, pre.tone + frames, toneTarget);
                std::fill (pre.ramp, pre.ramp + frames, 0.0);
                return;
            }

            const bool settled = toneSettled && ctx.p (GenParam::saturate) > 0.0 && onOff.settledAt (1.0)
                                 && amountSettled (ctx);
            if (settled)
                setLanesSettled (ctx, toneTarget, in1, in2, frames, pre);
            else
                setLanesFrameByFrame (ctx, toneFade, in1, in2, frames, pre);

            if (pre.rounds == 0)
                return;

            const int padded = (frames + 7) & ~7;
            for (int k = frames; k < padded; ++k)
                setInertLanes (pre, k);   // the rest of the last group of (up to) eight lanes
            clipLanes<V> (pre, padded);

            std::copy (in1, in1 + frames, pre.saturated[0]);
            std::copy (in2, in2 + frames, pre.saturated[1]);
            if (settled)
            {
                // Every frame's ramp is 1 and its mix the same: no frame to leave out.
                const double mix = pre.mix[0];
                for (int ch = 0; ch < 2; ++ch)
                {
                    double* out = pre.saturated[ch];
                    const double* xc = pre.xc + ch * chunk;
                    const double* y = pre.y + ch * chunk;
                    for (int k = 0; k < frames; ++k)
                    {
                        const double sat = limit (xc[k] * (1.0 - mix) + y[k] * mix, -1.0, 1.0);
                        out[k] = 1.0 * (sat - out[k]) + out[k];
                    }
                }
            }
            else
            {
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
            }
            pre.x[0] = pre.saturated[0];
            pre.x[1] = pre.saturated[1];
        }

        // The amount has arrived where one more step leaves it unchanged.
        bool amountSettled (const Context& ctx) const noexcept
        {
            const double target = ctx.p (GenParam::saturate);
            return genBitsOf ((amount.value - target) * amount.coefficient + target) == genBitsOf (amount.value);
        }

        // The passes of the longest lane: n counted down from 'passes' while above 0, remembered for the last
        // count asked for (the count is a chain of as many subtractions).
        int roundsFor (double passes) noexcept
        {
            if (genBitsOf (passes) != countedPasses)
            {
                countedPasses = genBitsOf (passes);
                countedRounds = 0;
                for (double n = passes; n > 0.0; n -= 1.0)
                    ++countedRounds;
            }
            return countedRounds;
        }

        std::uint64_t countedPasses = ~std::uint64_t (0);
        int countedRounds = 0;

        // The lanes of a chunk in which the tone fade, the clipper's ramp (at 1) and its amount have all
        // arrived: the same shape on every frame, so each lane depends on nothing but its frame's input and
        // the one before it.
        GEN_INLINE void setLanesSettled (const Context& ctx, double fade, const double* in1, const double* in2, int frames,
                                         Prepared& pre) noexcept
        {
            const auto s = shapeNow<false> (ctx);   // the smoother stays where it is: the same shape every frame
            const int rounds = roundsFor (s.passes);
            pre.rounds = rounds;
            pre.uniform = true;
            pre.iterations = 2 * std::int64_t (rounds) * frames;
            std::fill (pre.tone, pre.tone + frames, fade);
            std::fill (pre.ramp, pre.ramp + frames, 1.0);
            std::fill (pre.mix, pre.mix + frames, s.mix);

            const double* in[2] = { in1, in2 };
            for (int ch = 0; ch < 2; ++ch)
            {
                double* xc = pre.xc + ch * chunk;
                for (int k = 0; k < frames; ++k)
                    xc[k] = limit (in[ch][k], -1.0, 1.0);

                const double before = previous[ch];
                previous[ch] = xc[frames - 1];
                double* slew = pre.slew + ch * chunk;
                double* sign = pre.slewSign + ch * chunk;
                for (int k = 0; k < frames; ++k)
                {
                    const double delta = xc[k] - (k > 0 ? xc[k - 1] : before);
                    slew[k] = std::min (slewLimit, std::fabs (delta));
                    sign[k] = delta > 0.0 ? 1.0 : -1.0;
                }
                std::fill (pre.drive + ch * chunk, pre.drive + ch * chunk + frames, s.drive);
                std::fill (pre.passes + ch * chunk, pre.passes + ch * chunk + frames, s.passes);
            }
        }

        GEN_INLINE void setLanesFrameByFrame (const Context& ctx, OnOffRamp& toneFade, const double* in1, const double* in2,
                                              int frames, Prepared& pre) noexcept
        {
            const double toneTarget = ctx.p (GenParam::toneControl);
            const double* in[2] = { in1, in2 };
            for (int k = 0; k < frames; ++k)
            {
                pre.tone[k] = toneFade.step (toneTarget, ctx.hundredMs);
                pre.ramp[k] = pre.tone[k] != 0.0 ? ramp (ctx) : 0.0;
                if (pre.ramp[k] == 0.0)
                {
                    setInertLanes (pre, k);
                    continue;
                }

                const auto s = shapeNow<false> (ctx);
                pre.mix[k] = s.mix;
                const int rounds = roundsFor (s.passes);
                pre.rounds = std::max (pre.rounds, rounds);
                pre.iterations += 2 * rounds;

                for (int ch = 0; ch < 2; ++ch)
                {
                    const int lane = ch * chunk + k;
                    const double xc = limit (in[ch][k], -1.0, 1.0);
                    const double delta = xc - previous[ch];
                    previous[ch] = xc;
                    pre.xc[lane] = xc;
                    pre.slew[lane] = std::min (slewLimit, std::fabs (delta));
                    pre.slewSign[lane] = delta > 0.0 ? 1.0 : -1.0;
                    pre.drive[lane] = s.drive;
                    pre.passes[lane] = s.passes;
                }
            }
        }

        static void setInertLanes (Prepared& pre, int k) noexcept
        {
            for (int lane : { k, chunk + k })
            {
                pre.xc[lane] = pre.slew[lane] = pre.drive[lane] = pre.passes[lane] = 0.0;
                pre.slewSign[lane] = 1.0;
            }
        }

        // The passes where every lane of the chunk has the same count (the settled shape): one count for all,
        // so no lane needs its own, nor a choice between the pass and where it stood. The padding lanes run
        // along; nothing reads them.
        template <typename V>
        static GEN_INLINE void uniformPasses (Prepared& pre, int frames) noexcept
        {
            constexpr int width = genLanes<V>;
            const V zero = genSplat<V> (0.0), one = genSplat<V> (1.0), limitClip = genSplat<V> (clipLimit);
            double n = pre.passes[0];
            for (int round = 0; round < pre.rounds; ++round, n -= 1.0)
            {
                const V k = genSplat<V> (n > 1.0 ? fullPassGain : n * fractionalPassGain);
                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int lane = ch * chunk; lane < ch * chunk + frames; lane += width)
                    {
                        const V y = genLoad<V> (pre.y + lane), v = genLoad<V> (pre.slew + lane);
                        const V a1 = genAbs (y) + v;
                        const V q1 = genFastSin (genSelect<V> (a1 < limitClip, a1, limitClip));
                        const V a2 = q1 * k + v;
                        const V q2 = genFastSin (genSelect<V> (a2 < limitClip, a2, limitClip));
                        const V pull = (k + v) * q2;
                        genStore (pre.y + lane, y * ((one - k) + v) + genSelect<V> (y > zero, pull, -pull));
                    }
                }
            }
        }

        // The soft clipper on every lane of the chunk, one pass over all lanes at a time, V lanes per step.
        template <typename V>
        static GEN_INLINE void clipLanes (Prepared& pre, int frames) noexcept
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
                    genStore (pre.slew + lane, genFastSin (genLoad<V> (pre.slew + lane)) * genLoad<V> (pre.drive + lane)
                                                   * xc * fullGain * genLoad<V> (pre.slewSign + lane));
                    genStore (pre.y + lane, xc);
                }
            }

            if (pre.uniform)
                return uniformPasses<V> (pre, frames);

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
    };
}
