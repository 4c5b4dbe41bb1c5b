// Straight-line glide toward a target over a given number of samples; a new target restarts the line from
// wherever the value is.
#pragma once

#include "GenGuards.h"

#include <algorithm>

struct GenRamp
{
    double value = 0.0, lastTarget = 0.0, progress = 0.0, start = 0.0, end = 0.0;

    double step (double target, double length) noexcept
    {
        if (value == target)
            return value;

        const double d = target - lastTarget;
        lastTarget = target;

        if (d == 0.0)
        {
            progress += stepFor (length);
        }
        else
        {
            progress = 0.0;
            start = value;
            end = target;
        }

        const double w = progress <= 0.0 ? 0.0 : (progress < 1.0 ? progress : 1.0);
        value = (end - start) * w + start;
        return value;
    }

    // 'frames' steps toward a target, their values into out: the same bits as calling step for each, with
    // the additions of the line's progress (the only recursion while it moves) in a loop of their own.
    GEN_INLINE void glide (double target, double length, double* out, int frames) noexcept
    {
        if (! glidesTo (target))
        {
            for (int k = 0; k < frames; ++k)
                out[k] = step (target, length);
            return;
        }

        const double increment = incrementFor (length);
        double progressAt[64];
        for (int done = 0; done < frames; done += 64)
        {
            const int n = frames - done < 64 ? frames - done : 64;
            double p = progress;
            for (int k = 0; k < n; ++k)
            {
                p += increment;
                progressAt[k] = p;
            }
            if (glideThrough (target, increment, progressAt, out + done, n))
            {
                std::fill (out + done + n, out + frames, value);
                return;
            }
        }
    }

    // The parts of glide, for a caller that runs the progress additions side by side with other recursions.
    // glidesTo: whether steps toward target move the line without restarting it (else step one by one).
    bool glidesTo (double target) const noexcept { return value != target && target - lastTarget == 0.0; }

    // What each step adds to the progress.
    double incrementFor (double length) noexcept { return stepFor (length); }

    // The values of 'frames' steps whose progress after each is progressAt (the running sum of increment from
    // progress); returns true when the value arrives, after which it and the progress stay (out holds it to
    // the end of these frames; later frames are the caller's to fill).
    GEN_INLINE bool glideThrough (double target, double increment, const double* progressAt, double* out, int frames) noexcept
    {
        const double span = end - start, from = start;
        if (progressAt[0] > 0.0 && progressAt[frames - 1] < 1.0 && increment >= 0.0)
        {
            for (int k = 0; k < frames; ++k)   // inside the line, where the clamp changes nothing
                out[k] = span * progressAt[k] + from;
        }
        else
        {
            for (int k = 0; k < frames; ++k)
            {
                const double w = progressAt[k] <= 0.0 ? 0.0 : (progressAt[k] < 1.0 ? progressAt[k] : 1.0);
                out[k] = span * w + from;
            }
        }

        int arrivals = 0;   // counted rather than searched, so that the loop runs frames side by side
        for (int k = 0; k < frames; ++k)
            arrivals += int (out[k] == target);
        for (int k = 0; arrivals > 0 && k < frames; ++k)
        {
            if (out[k] == target)
            {
                progress = progressAt[k];
                value = out[k];
                std::fill (out + k + 1, out + frames, value);
                return true;
            }
        }
        progress = progressAt[frames - 1];
        value = out[frames - 1];
        return false;
    }

private:
    // 1 / length, remembered because the length changes far less often than the ramp moves.
    double stepFor (double length) noexcept
    {
        if (length != cachedLength)
        {
            cachedLength = length;
            cachedStep = length != 0.0 ? 1.0 / length : 0.0;
        }
        return cachedStep;
    }

    double cachedLength = 0.0, cachedStep = 0.0;
};
