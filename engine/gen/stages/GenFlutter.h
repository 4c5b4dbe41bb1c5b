// The flutter: a fast wobble of the delay time whose law is the tape type. Pristine is a plain sine; Sway
// moves its speed and amplitude by two random glides; Wonky takes a new amplitude and Loose a new amplitude
// and speed at each zero crossing.
//
// Two forms with the same bits: the per-frame step of the selected type, and the batched Sway glide, which
// moves a whole segment's glide from phases worked out beforehand (the steady segments of the modulation
// use it).
#pragma once

#include "GenKernelContext.h"

#include <cmath>

namespace genkernel
{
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

        void reset (double rate) noexcept
        {
            for (auto* c : { &pristine, &sway, &wonky, &loose })
                c->reset (rate);
        }

        // The waveform of a frame is the table read at 'at' times 'gain'.
        struct Read
        {
            std::uint32_t at;
            double gain;
        };

        // The random glides move both the frequency (80 to 100 %) and the amplitude (20 to 100 %).
        GEN_INLINE Read swayRead (double swayA, double swayB, double hz) noexcept
        {
            const double amp = std::fabs (swayA * 0.8 + 0.2) * (std::fabs (swayB) * 0.4 + 0.6);
            return { sway.advance ((amp * 0.2 + 0.8) * hz), 0.8 * amp + 0.2 };
        }

        // Moves the flutter of the selected tape type on by one frame.
        GEN_INLINE Read step (const Context& ctx, double hz) noexcept
        {
            switch (choiceOf (ctx.p (GenParam::tapeFlutterType), 3))
            {
                case 0:
                    return { pristine.advance (hz), 0.8 };

                case 1:
                {
                    double ra, rb;
                    GenNoise::drawPair (ra, rb);
                    const double swayA = swayGlides[0].step (ctx.swayIncrement, [ra] { return ra; });
                    const double swayB = swayGlides[1].step (ctx.swayIncrement, [rb] { return rb; });
                    return swayRead (swayA, swayB, hz);
                }

                case 2:
                {
                    const std::uint32_t at = wonky.advance (hz);
                    const double y = GenCycle::read (ctx.table, at);
                    if (wonkySign.step (y > 0.0 ? 1.0 : 0.0) != 0)   // a new amplitude at each zero crossing
                        wonkyAmount = std::fabs (GenNoise::draw());
                    return { at, wonkyAmount };
                }

                default:
                {
                    const std::uint32_t at = loose.advance (hz * looseFactor);
                    const double y = GenCycle::read (ctx.table, at);
                    if (looseSign.step (y > 0.0 ? 1.0 : 0.0) != 0)   // new amplitude and speed at each crossing
                    {
                        double ra, rb;
                        GenNoise::drawPair (ra, rb);
                        looseAmount = std::fabs (ra) * 0.5 + 0.5;
                        looseFactor = std::fabs (rb) * 0.5 + 0.5;
                    }
                    return { at, looseAmount };
                }
            }
        }
    };
}
