// Steady segments: the batched form of the modulation's recursive half. In such a stretch of frames the
// transport holds still, neither instability glide picks a new target, the noise stage draws on every frame or
// on none, and the flutter is Pristine or Sway (whose only draws are two a frame, used where its phasors wrap),
// or Wonky or Loose up to the frame before their next zero crossing (where they draw): so every frame draws
// the same number of times, in the same order. A segment runs each
// recursion in a loop of its own, skips the steps that would change nothing (smoothers that have arrived: one
// more step gives the same bits) and takes its draws as one block; every value goes through the same
// operations as frame by frame (Modulation::frameState), so the output is the same bits.
#pragma once

#include "GenModulation.h"

#include <algorithm>
#include <cmath>

namespace genkernel
{
    struct SteadySegments
    {
        bool enabled = true;
        std::int64_t framesTaken = 0;

        static bool settled (const GenSmoother& s, double target) noexcept
        {
            return genBitsOf ((s.value - target) * s.coefficient + target) == genBitsOf (s.value);
        }

        // How many of the next 'frames' frames (none of them a control tick) make a steady segment: 0 for none,
        // -1 when only the next frame is not (a flutter crossing), so that the segment can start after it.
        // noiseEven: the noise stage takes its two draws on every one of them or on none (it draws where it is on
        // and the tone section's fade is not 0).
        int steadyFrames (const Context& ctx, const Modulation& m, int frames, bool noiseEven) const noexcept
        {
            if (! enabled || ! noiseEven)
                return 0;

            if (m.playing.previous != ctx.p (GenParam::playheadIsPlaying) || m.playEdge.previous != 0.0)
                return 0;

            const int type = choiceOf (ctx.p (GenParam::tapeFlutterType), 3);
            if (type >= 2)
            {
                frames = framesBeforeCrossing (ctx, m, type, frames);
                if (frames == 0)
                    return -1;
            }
            return isSteady (ctx, m, frames) ? frames : 0;
        }

        // The Wonky or Loose flutter's frames before the one on which its sign changes (and it draws); they run at
        // a fixed speed until then.
        static int framesBeforeCrossing (const Context& ctx, const Modulation& m, int type, int frames) noexcept
        {
            const auto& f = m.flutter;
            const auto& cycle = type == 2 ? f.wonky : f.loose;
            const double previousSign = type == 2 ? f.wonkySign.previous : f.looseSign.previous;
            const std::uint32_t increment = crossingFreeIncrement (m, type);
            std::uint32_t at = cycle.phase;
            for (int k = 0; k < frames; ++k, at += increment)
                if ((GenCycle::read (ctx.table, at) > 0.0 ? 1.0 : 0.0) != previousSign)
                    return k;
            return frames;
        }

        // What Flutter::step advances the Wonky or Loose oscillator by between crossings.
        static std::uint32_t crossingFreeIncrement (const Modulation& m, int type) noexcept
        {
            const auto& f = m.flutter;
            const double hz = m.control.flutterHz;
            return type == 2 ? GenCycle::low32OfTrunc (hz * f.wonky.factor)
                             : GenCycle::low32OfTrunc ((hz * f.looseFactor) * f.loose.factor);
        }

        bool isSteady (const Context& ctx, const Modulation& m, int frames) const noexcept
        {

            // Where the warble reads is then worked out for phases in [0, 1] (as every wrapped phase is) and a width
            // offset in [0, 1], which the width smoother's value and target (so every value between) must be in.
            const auto unit = [] (double x) { return x >= 0.0 && x <= 1.0; };
            if (! unit (m.warble.width.value) || ! unit (m.control.widthOffset))
                return false;

            if (ctx.p (GenParam::instability) != 0.0)
            {
                const bool jitter = choiceOf (ctx.p (GenParam::instabilityType), 1) == 1;
                const double periods[2] = { jitter ? 35.0 : 350.0, jitter ? 55.0 : 550.0 };
                for (int i = 0; i < 2; ++i)
                {
                    // The counter cannot complete its period within the segment (with a frame to spare for the
                    // rounding of fractional counts).
                    const auto& g = m.glides[i];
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

        // Modulation::frameState for every frame of a steady segment (no control tick inside it), into the rows.
        template <bool Wide>
        // With noise1 (and noise2) not null, the noise stage's two draws of each frame go there: they come first
        // in a frame, before the flutter's.
        GEN_INLINE void run (const Context& ctx, Modulation& m, int start, int end, ModulationRows& rows, double* noise1,
                             double* noise2) noexcept
        {
            const int frames = end - start;
            framesTaken += frames;
            m.control.counter.count += double (frames);   // whole numbers below the period: exact

            const bool unstable = ctx.p (GenParam::instability) != 0.0;
            const double factor = choiceOf (ctx.p (GenParam::instabilityType), 1) == 1 ? 0.1 : 0.25;
            const double hz = m.control.flutterHz;
            const bool sway = choiceOf (ctx.p (GenParam::tapeFlutterType), 3) == 1;

            // The recursive values, frame by frame: glides, the warble phase and the Sway flutter's glides.
            double phase[chunk], swayA[chunk], swayB[chunk];
            if (unstable)
                for (auto& g : m.glides)
                    advanceCounter (g.counter, frames);

            // The recursions that do not depend on each other run side by side in one loop: the progress of both
            // instability glides and the Sway glides' phasor (both glides' phasors step together from the same
            // start, so one run of phases serves both). Whatever cannot run so steps frame by frame further down.
            auto& ramp1 = m.glides[0].ramp;
            auto& ramp2 = m.glides[1].ramp;
            auto& glideA = m.flutter.swayGlides[0];
            auto& glideB = m.flutter.swayGlides[1];
            const bool rampsTogether = unstable && ramp1.glidesTo (m.glides[0].target) && ramp2.glidesTo (m.glides[1].target);
            const bool swayTogether = sway && genBitsOf (glideA.phasor.phase) == genBitsOf (glideB.phasor.phase);
            const double increment1 = rampsTogether ? ramp1.incrementFor (m.glides[0].length) : 0.0;
            const double increment2 = rampsTogether ? ramp2.incrementFor (m.glides[1].length) : 0.0;
            double progress1[chunk], progress2[chunk], swayPhase[chunk];
            if (rampsTogether || swayTogether)
            {
                double p1 = ramp1.progress, p2 = ramp2.progress, q = glideA.phasor.phase;
                const double swayStep = ctx.swayIncrement;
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

            // The instability m.glides: speed and depth factors.
            double speed[chunk];
            if (unstable)
            {
                double g1[chunk], g2[chunk];
                if (rampsTogether)
                {
                    // (Where a glide arrives, the rest of its row already holds the value.)
                    ramp1.glideThrough (m.glides[0].target, increment1, progress1, g1, frames);
                    ramp2.glideThrough (m.glides[1].target, increment2, progress2, g2, frames);
                }
                else
                {
                    ramp1.glide (m.glides[0].target, m.glides[0].length, g1, frames);
                    ramp2.glide (m.glides[1].target, m.glides[1].length, g2, frames);
                }
                const double amount = m.control.instAmount;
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
                const double warbleStep = m.control.warbleHz, inv = ctx.invSampleRate;
                double increment[chunk];
                for (int j = 0; j < frames; ++j)
                    increment[j] = warbleStep * speed[j] * inv;
                double ph = m.warble.phase;
                for (int j = 0; j < frames; ++j)
                {
                    ph = genWrap01 (increment[j] + ph);
                    phase[start + j] = ph;
                }
                m.warble.phase = ph;
            }

            // Every frame draws 'stride' times: first the noise stage's two, then the Sway glides' two.
            const int noiseShare = noise1 != nullptr ? 2 : 0;
            const int stride = noiseShare + (sway ? 2 : 0);
            const std::uint64_t noiseStart = stride > 0 ? GenNoise::reserve (stride * frames) : 0;
            if (noise1 != nullptr)
            {
                const int jump = stride == 2 ? 1 : 2;   // the map taken 2^jump steps at a time
                const std::uint64_t multiplier = genNoiseJumps.multiplier[jump], increment = genNoiseJumps.increment[jump];
                std::uint64_t s = noiseStart;
                for (int j = 0; j < frames; ++j)
                {
                    const std::uint64_t first = s * 1664525u + 1013904223u;
                    noise1[start + j] = GenNoise::valueOf (first);
                    noise2[start + j] = GenNoise::valueOf (first * 1664525u + 1013904223u);
                    s = s * multiplier + increment;
                }
            }

            if (sway)
            {
                const auto drawA = [noiseStart, stride, noiseShare] (int j)
                { return GenNoise::valueOf (GenNoise::ahead (noiseStart, stride * j + noiseShare + 1)); };
                const auto drawB = [noiseStart, stride, noiseShare] (int j)
                { return GenNoise::valueOf (GenNoise::ahead (noiseStart, stride * j + noiseShare + 2)); };
                if (swayTogether)
                {
                    glideA.glide (swayPhase, swayA + start, frames, drawA);
                    glideB.glide (swayPhase, swayB + start, frames, drawB);
                }
                else
                {
                    for (int j = 0; j < frames; ++j)
                    {
                        swayA[start + j] = glideA.step (ctx.swayIncrement, [&] { return drawA (j); });
                        swayB[start + j] = glideB.step (ctx.swayIncrement, [&] { return drawB (j); });
                    }
                }
            }

            // The smoothers: constant once they have arrived, else one more recursion each.
            double widthCycles[chunk];
            const double intensityTarget = ctx.p (GenParam::intensity) * 0.01, I = m.intensity.value;
            if (settled (m.intensity, intensityTarget) && settled (m.warble.width, m.control.widthOffset)
                && settled (m.flutterDepth, m.control.flutterDepth * I) && settled (m.warbleDepth, m.control.warbleDepth * I))
            {
                std::fill (rows.intensity + start, rows.intensity + end, I);
                std::fill (widthCycles + start, widthCycles + end, m.warble.width.value);
                std::fill (rows.flutterDepth + start, rows.flutterDepth + end, m.flutterDepth.value);
                std::fill (rows.warbleDepth + start, rows.warbleDepth + end, m.warbleDepth.value);
            }
            else
            {
                GenSmoother i = m.intensity, w = m.warble.width, f = m.flutterDepth, d = m.warbleDepth;
                const double widthTarget = m.control.widthOffset, fd = m.control.flutterDepth, wd = m.control.warbleDepth;
                for (int k = start; k < end; ++k)
                {
                    const double now = i.step (intensityTarget);
                    rows.intensity[k] = now;
                    widthCycles[k] = w.step (widthTarget);
                    rows.flutterDepth[k] = f.step (fd * now);
                    rows.warbleDepth[k] = d.step (wd * now);
                }
                m.intensity = i;
                m.warble.width = w;
                m.flutterDepth = f;
                m.warbleDepth = d;
            }

            // The rest, frame-parallel: where the warble reads, the flutter's speed and gain.
            // Without Sway the speed and gain hold still: Pristine's gain is fixed, Wonky's and Loose's change
            // only at a crossing, which the segment stops short of.
            const int type = choiceOf (ctx.p (GenParam::tapeFlutterType), 3);
            const double fixedGain = type == 2 ? m.flutter.wonkyAmount : (type == 3 ? m.flutter.looseAmount : 0.8);
            std::uint32_t increment[chunk];
            rowsOf<Wide> (phase, widthCycles, sway ? swayA : nullptr, swayB, hz, m.flutter.sway.factor, fixedGain, rows,
                          increment, start, end);

            auto& cycle = type == 0 ? m.flutter.pristine : (sway ? m.flutter.sway : (type == 2 ? m.flutter.wonky : m.flutter.loose));
            if (type == 0)
                std::fill (increment + start, increment + end, GenCycle::low32OfTrunc (hz * cycle.factor));
            else if (! sway)
                std::fill (increment + start, increment + end, crossingFreeIncrement (m, type));
            for (int k = start; k < end; ++k)
            {
                rows.flutterAt[k] = cycle.phase;
                cycle.phase += increment[k];
            }
            cycle.increment = increment[end - 1];

            m.warble.a.phase = rows.warbleA[end - 1] + m.warble.a.increment;
            m.warble.b.phase = rows.warbleB[end - 1] + m.warble.b.increment;
            m.playing.previous = ctx.p (GenParam::playheadIsPlaying);
        }

        // Where the warble's two oscillators read (Modulation::warblePhases after the phase), and with Sway (swayA
        // not null) the flutter's increment and gain of each frame (Flutter::swayRead before the advance); other
        // types have the fixed gain.
        template <bool Wide>
        static GEN_INLINE void rowsOf (const double* __restrict phase, const double* __restrict widthCycles,
                                       const double* __restrict swayA, const double* __restrict swayB, double hz,
                                       double factor, double fixedGain, ModulationRows& __restrict rows,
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
                    rows.flutterGain[k] = fixedGain;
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
    };
}
