// The modulation side: every 2048 samples a control tick reads the speeds and depths; every frame the
// intensity, the instability glides, the transport, the warble and the flutter give the two delay times and
// the two modulation outputs. It depends on no audio, only on parameters and its own state.
//
// Two forms with the same bits. Per frame: the recursive half (smoothers, glides, oscillator phases and every
// noise draw) and then the shape of the frame, which depends on nothing but the frame's state and the last
// control tick. Batched: the shapes of a segment as rows, frames side by side (the recursive half's batched
// form is in GenSteadySegments.h).
#pragma once

#include "GenFlutter.h"
#include "GenKernelContext.h"

#include <algorithm>
#include <cmath>

namespace genkernel
{
    // Note lengths in ms for the note-value index 1..22 ("1/64T" .. "4/1").
    inline double noteLengthMs (double index, double bpm) noexcept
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

    // What a frame's modulation gives the output stage.
    struct ModulationFrame
    {
        double intensity, delay1, delay2, lfo1, lfo2;
    };

    // A chunk's modulation, a row per value (frame k at [k]): the recursive half, then its shape.
    struct ModulationRows
    {
        double intensity[chunk], depthFactor[chunk], flutterDepth[chunk], warbleDepth[chunk], flutterGain[chunk];
        std::uint32_t warbleA[chunk], warbleB[chunk], flutterAt[chunk];
        double delay1[chunk], delay2[chunk], lfo1[chunk], lfo2[chunk];
    };

    struct Modulation
    {
        static constexpr double controlPeriod = 2048.0;   // samples between control ticks

        struct Control
        {
            GenCounter counter;
            GenChange warbleSum, flutterSum;
            double warblePeriod = 0, warbleHz = 0, flutterPeriod = 0, flutterHz = 0;
            double warbleDepth = 0, flutterDepth = 0, warbleMax = 0, flutterMax = 0, widthOffset = 0, instAmount = 0;
        } control;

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

        Flutter flutter;
        GenSmoother flutterDepth, warbleDepth;

        void reset (double rate) noexcept
        {
            // 2 s smoothers take their time as sampleRate + sampleRate, 1 s ones as the rate itself.
            intensity.reset (rate + rate);
            warble.width.reset (rate);
            flutterDepth.reset (rate);
            warbleDepth.reset (rate);
            warble.a.reset (rate);
            warble.b.reset (rate);
            flutter.reset (rate);
        }

        //======================================================================
        // Control tick: speeds, depths, maximum delays, width offset and instability amount.

        void controlTick (const Context& ctx) noexcept
        {
            using namespace GenParam;
            const double bpm = ctx.p (playheadBpm);

            {
                const double time = ctx.p (warbleSpeedTime), sync = ctx.p (warbleSpeedSync), mode = ctx.p (warbleTimeMode);
                // Only a change of the sum re-reads the period (kept as is: two edits that cancel go unnoticed
                // until the next change).
                if (control.warbleSum.step (time + sync + mode + 0.0 + bpm) != 0)
                    control.warblePeriod = mode != 0.0 ? noteLengthMs (sync, bpm) : time;
                control.warbleHz = control.warblePeriod != 0.0 ? 1000.0 / control.warblePeriod : 0.0;
            }
            {
                const double time = ctx.p (flutterSpeedTime), sync = ctx.p (flutterSpeedSync), mode = ctx.p (flutterTimeMode);
                if (control.flutterSum.step (time + sync + mode + 0.0 + bpm) != 0)
                    control.flutterPeriod = mode != 0.0 ? noteLengthMs (sync, bpm) : time;
                control.flutterHz = control.flutterPeriod != 0.0 ? 1000.0 / control.flutterPeriod : 0.0;
            }

            control.warbleDepth = genOverflowGuard (std::pow (ctx.p (GenParam::warble) * 0.01, 1.9)) + 0.0;
            control.warbleMax = ctx.samplesPerMs * 25.0;
            control.widthOffset = genOverflowGuard (ctx.p (warbleWidth) * 0.01) * 0.5;
            control.instAmount = genOverflowGuard (ctx.p (GenParam::instability) * 0.01);
            control.flutterDepth = genOverflowGuard (std::pow (ctx.p (GenParam::flutter) * 0.01, 1.9));
            control.flutterMax = ctx.samplesPerMs * 1.5;
        }

        void countControlFrame (const Context& ctx) noexcept
        {
            if (control.counter.step (controlPeriod))
                controlTick (ctx);
        }

        // Frames before the control counter next fires (0: it fires on the next frame). The period is a whole
        // number and the count steps by 1, so the count is always a whole number below the period.
        int framesBeforeTick() const noexcept { return int (controlPeriod - 1.0 - control.counter.count); }

        //======================================================================
        // Per frame: the recursive half

        struct Instability
        {
            double speed, depth;
        };

        GEN_INLINE double glideStep (const Context& ctx, Glide& g, double periodMs) noexcept
        {
            if (g.periodChange.step (periodMs) != 0)
                g.length = ctx.sampleRate * 0.001 * periodMs;
            if (g.counter.step (g.length))
                g.target = GenNoise::draw();
            return g.ramp.step (g.target, g.length);
        }

        GEN_INLINE Instability instabilityStep (const Context& ctx) noexcept
        {
            if (ctx.p (GenParam::instability) == 0.0)
                return { 1.0, 1.0 };

            const bool jitter = choiceOf (ctx.p (GenParam::instabilityType), 1) == 1;
            const double factor = jitter ? 0.1 : 0.25;
            const double g1 = glideStep (ctx, glides[0], jitter ? 35.0 : 350.0);
            const double g2 = glideStep (ctx, glides[1], jitter ? 55.0 : 550.0);
            return { 1.0 - control.instAmount * g1, 1.0 - control.instAmount * factor * g2 };
        }

        // True on the sample where the transport starts and on the one after it.
        bool transportRestart (const Context& ctx) noexcept
        {
            const double edge = playing.step (ctx.p (GenParam::playheadIsPlaying)) > 0 ? 1.0 : 0.0;
            return playEdge.step (edge) != 0;
        }

        // Where the two warble table oscillators read: channel 1 runs widthCycles ahead of channel 2.
        struct WarbleReads
        {
            std::uint32_t a, b;
        };

        GEN_INLINE WarbleReads warblePhases (const Context& ctx, double speedFactor, bool restart, double widthCycles) noexcept
        {
            warble.phase = genWrap01 (control.warbleHz * speedFactor * ctx.invSampleRate + (restart ? 0.0 : warble.phase));
            const double pB = genWrap01 (warble.phase + 0.25);
            const double pA = genWrap01 (widthCycles + pB);
            const std::uint32_t a = warble.a.seek (pA);
            return { a, warble.b.seek (pB) };
        }

        struct FrameState
        {
            double intensity, depthFactor, flutterDepth, warbleDepth;
            WarbleReads warble;
            Flutter::Read flutter;
        };

        GEN_INLINE FrameState frameState (const Context& ctx) noexcept
        {
            FrameState m;
            m.intensity = intensity.step (ctx.p (GenParam::intensity) * 0.01);
            const auto inst = instabilityStep (ctx);
            const bool restart = transportRestart (ctx);
            const double widthCycles = warble.width.step (control.widthOffset);
            m.warble = warblePhases (ctx, inst.speed, restart, widthCycles);
            m.depthFactor = inst.depth;
            m.flutter = flutter.step (ctx, control.flutterHz);
            m.flutterDepth = flutterDepth.step (control.flutterDepth * m.intensity);
            m.warbleDepth = warbleDepth.step (control.warbleDepth * m.intensity);
            return m;
        }

        static void setRow (ModulationRows& rows, int k, const FrameState& m) noexcept
        {
            rows.intensity[k] = m.intensity;
            rows.depthFactor[k] = m.depthFactor;
            rows.flutterDepth[k] = m.flutterDepth;
            rows.warbleDepth[k] = m.warbleDepth;
            rows.warbleA[k] = m.warble.a;
            rows.warbleB[k] = m.warble.b;
            rows.flutterAt[k] = m.flutter.at;
            rows.flutterGain[k] = m.flutter.gain;
        }

        //======================================================================
        // Per frame: the shape

        // What the shape reads besides the frame's own state: the last control tick's values.
        struct ShapeInputs
        {
            const double* table;
            double warbleMax, flutterMax, warbleDepth, flutterDepth;
            bool scope;   // Warble + Flutter not 0
        };

        ShapeInputs shapeInputs (const Context& ctx, bool scope) const noexcept
        {
            return { ctx.table, control.warbleMax, control.flutterMax, control.warbleDepth, control.flutterDepth, scope };
        }

        static bool scopeOn (const Context& ctx) noexcept
        {
            return ctx.p (GenParam::warble) + ctx.p (GenParam::flutter) != 0.0;
        }

        static double scopeValue (double lfo) noexcept
        {
            const double v = 0.7 * lfo;
            return v <= -1.0 ? -1.0 : (v < 1.0 ? v : 1.0);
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

        // Without FlutterHeard the caller knows that the flutter's depth and its share of the outputs are 0
        // (then its delay term adds a zero to a sum that is never -0, and its output term is 0), and the table
        // is not read for it.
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

            // The modulation outputs, computed whatever the conditions and then chosen, so that no division
            // waits behind a branch and the loops over frames stay branch-free.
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

        // The whole modulation of one frame.
        ModulationFrame frame (const Context& ctx) noexcept
        {
            const auto m = frameState (ctx);
            return shapeOf (shapeInputs (ctx, scopeOn (ctx)), m.intensity, m.depthFactor, m.flutterDepth,
                            m.warbleDepth, m.warble.a, m.warble.b, m.flutter.at, m.flutter.gain);
        }

        //======================================================================
        // Batched: the shapes of a segment, frames side by side

        // flutterSilent: every frame's flutter depth and flutter share of the outputs are 0.
        template <bool Wide>
        static GEN_INLINE void shapeRows (const ShapeInputs& c, ModulationRows& rows, int start, int end, bool flutterSilent) noexcept
        {
            if (flutterSilent)
                shapeRowsOf<false, Wide> (c, rows, start, end);
            else
                shapeRowsOf<true, Wide> (c, rows, start, end);
        }

        template <bool FlutterHeard, bool Wide>
        static GEN_INLINE void shapeRowsOf (const ShapeInputs& c, ModulationRows& rows, int start, int end) noexcept
        {
            for (int k = start; k < end; ++k)
            {
                const auto f = shapeOf<FlutterHeard, Wide> (c, rows.intensity[k], rows.depthFactor[k], rows.flutterDepth[k],
                                                            rows.warbleDepth[k], rows.warbleA[k], rows.warbleB[k],
                                                            rows.flutterAt[k], rows.flutterGain[k]);
                rows.delay1[k] = f.delay1;
                rows.delay2[k] = f.delay2;
                rows.lfo1[k] = f.lfo1;
                rows.lfo2[k] = f.lfo2;
            }
        }
    };
}
