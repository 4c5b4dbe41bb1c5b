// The output stage: the two modulated delay lines, the width stage (mid/side, only while the tone section is
// switched on and Width is not 100) and the intensity mix of the delayed and widened signal.
//
// Two forms with the same bits: the per-frame form, and the batched form, which takes the lines' inputs for
// every frame of a chunk first, then reads the lines, then widens and mixes: the same operations per value as
// frame by frame.
#pragma once

#include "GenKernelContext.h"
#include "GenModulation.h"

#include <algorithm>
#include <cmath>

namespace genkernel
{
    struct OutputStage
    {
        GenDelay delay[2];

        struct Width
        {
            GenChange change;
            double target = 0.0, gain = 0.0;
        } width;

        static bool widthActive (const Context& ctx) noexcept
        {
            return ctx.p (GenParam::toneControl) != 0.0 && ctx.p (GenParam::width) != 100.0;
        }

        //======================================================================
        // Per frame

        GEN_INLINE void widthStage (const Context& ctx, double& z1, double& z2) noexcept
        {
            const double w = ctx.p (GenParam::width);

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

        // One frame into o (four rows of a chunk, frame k); w1 and w2 are what enters the lines.
        GEN_INLINE void frame (const Context& ctx, double w1, double w2, const ModulationFrame& m, bool widthOn, double* o,
                               int k) noexcept
        {
            const double y1 = delay[0].read (m.delay1);
            const double y2 = delay[1].read (m.delay2);
            delay[0].write (w1);
            delay[1].write (w2);

            double z1 = y1, z2 = y2;
            if (widthOn)
                widthStage (ctx, z1, z2);

            o[0 * chunk + k] = y1 + m.intensity * (z1 - y1);
            o[1 * chunk + k] = y2 + m.intensity * (z2 - y2);
            delay[0].advance();
            delay[1].advance();
            o[2 * chunk + k] = m.lfo1;
            o[3 * chunk + k] = m.lfo2;
        }

        //======================================================================
        // Batched

        // Whether a width step would change nothing: Width as last seen and the gain arrived.
        bool widthSettled (const Context& ctx) const noexcept
        {
            return width.change.previous == ctx.p (GenParam::width)
                   && genBitsOf (genSubnormalGuard ((width.target - width.gain) * 0.002 + width.gain)) == genBitsOf (width.gain);
        }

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

        // A chunk: in1 and in2 the kernel's input, t1 and t2 what the tone section made of it, fade the
        // section's fade of each frame.
        GEN_INLINE void processChunk (const Context& ctx, const double* in1, const double* in2, const double* fade,
                               const double* t1, const double* t2, const ModulationRows& rows, bool widthOn,
                               double* const* out, int frames) noexcept
        {
            double w1[chunk], w2[chunk], y1[chunk], y2[chunk];
            for (int k = 0; k < frames; ++k)
            {
                const double I = rows.intensity[k];
                w1[k] = fade[k] * (t1[k] - in1[k]) * I + in1[k];
                w2[k] = fade[k] * (t2[k] - in2[k]) * I + in2[k];
            }

            // A frame reads no later than one sample before its own write position once the delay is above 1
            // (the shortest), so with every delay of the chunk above 1 the reads may follow all of its writes.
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
            if (widthOn && widthSettled (ctx))
            {
                // The gain has arrived: every frame's mid/side is the same few operations, frames side by side.
                const double gain = width.gain;
                for (int k = 0; k < frames; ++k)
                {
                    const double mid = (y1[k] + y2[k]) * 0.5;
                    const double side = (y2[k] - y1[k]) * gain;
                    const double z1 = mid - side, z2 = side + mid;
                    o1[k] = y1[k] + rows.intensity[k] * (z1 - y1[k]);
                    o2[k] = y2[k] + rows.intensity[k] * (z2 - y2[k]);
                }
            }
            else if (widthOn)
            {
                for (int k = 0; k < frames; ++k)
                {
                    double z1 = y1[k], z2 = y2[k];
                    widthStage (ctx, z1, z2);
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
    };
}
