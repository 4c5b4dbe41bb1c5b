#!/usr/bin/python3
"""Writes the 95 frames of the maker-logo animation (resources/logo) and the two application icons.

The logo plays seven segments in random order while hovered (frames 0-11, 12-27, 28-56, 57-64, 65-72,
73-85, 86-94) and rests on frame 27. Every segment therefore starts and ends on the resting pose, so any
segment can follow any other without a jump:
  0-11   the reel turns a third of a revolution
  12-27  a light sweeps over the wordmark and settles on the resting pose
  28-56  two traces sway under the wordmark and die away
  57-64  the wordmark jitters like a worn tape
  65-72  the reel ring glows once
  73-85  the reel turns back with a wobble
  86-94  the letters of AUDIO warm up one after another
"""

import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import RESOURCES, cairo_linear, cairo_rrect, save_png, surface_to_pil  # noqa: E402
from zelkmark import Pose, draw_mark  # noqa: E402

W, H = 300, 168
CX, CY = 92.0, 80.0


def ease(t):
    return 0.5 - 0.5 * math.cos(math.pi * max(0.0, min(1.0, t)))


def pose_for(frame):
    if frame <= 11:
        t = frame / 11.0
        return Pose(reel=120.0 * ease(t))
    if frame <= 27:
        t = (frame - 12) / 15.0
        if frame == 27:
            return Pose()
        return Pose(sweep=-30.0 + 170.0 * t)
    if frame <= 56:
        t = (frame - 28) / 28.0
        return Pose(wave=math.sin(math.pi * t) ** 1.2, wave_phase=-2 * math.pi * 3.0 * t, reel=-40.0 * ease(t) * 3.0)
    if frame <= 64:
        offsets = [0.0, 4.0, -3.0, 2.5, -1.8, 1.0, -0.4, 0.0]
        return Pose(shake=offsets[frame - 57])
    if frame <= 72:
        t = (frame - 65) / 7.0
        return Pose(glow=math.sin(math.pi * t))
    if frame <= 85:
        t = (frame - 73) / 12.0
        wobble = ease(t) + 0.06 * math.sin(2 * math.pi * 2 * t) * math.sin(math.pi * t)
        return Pose(reel=-120.0 * wobble)
    t = (frame - 86) / 8.0
    letters = []
    for k in range(5):
        v = max(0.0, min(1.0, (t * 1.6 - k * 0.12) * 2.2))
        flick = 0.55 if (frame + k) % 3 == 0 and v < 1.0 else 1.0
        letters.append(0.25 + 0.75 * v * flick)
    if frame in (86, 94):
        letters = None
    return Pose(letters=letters)


def frame_image(frame):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(s)
    draw_mark(ctx, CX, CY, 1.0, pose_for(frame))
    img = surface_to_pil(s)
    # palette with transparency keeps the 95 frames small; JUCE's PNG reader takes it as ARGB
    return img.quantize(colors=128, method=2, dither=0)


def icon(size):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(s)
    u = size / 512.0
    cairo_rrect(ctx, 16 * u, 16 * u, 480 * u, 480 * u, 96 * u)
    ctx.set_source(cairo_linear(0, 0, 0, size, [(0.0, "#2e261f"), (1.0, "#120e0b")]))
    ctx.fill_preserve()
    ctx.set_line_width(4 * u)
    ctx.set_source(cairo_linear(0, 0, 0, size, [(0.0, "#6b5a46"), (1.0, "#231c16")]))
    ctx.stroke()
    draw_mark(ctx, 256 * u, 236 * u, 4.6 * u, Pose(), wordmark=False)
    # wordmark under the emblem
    from common import AMBER_TEXT, NAME_FONT, cairo_text, set_hex
    cairo_text(ctx, "ZELK AUDIO", 256 * u, 452 * u, 58 * u, NAME_FONT, 9 * u, anchor="middle")
    set_hex(ctx, AMBER_TEXT)
    ctx.fill()
    return surface_to_pil(s)


def main():
    out = os.path.join(RESOURCES, "logo")
    os.makedirs(out, exist_ok=True)
    for f in range(95):
        save_png(frame_image(f), os.path.join(out, "zelklogo%03d.png" % f))
    png = os.path.join(RESOURCES, "png")
    os.makedirs(png, exist_ok=True)
    save_png(icon(512), os.path.join(png, "ZelkIcon512.png"))
    save_png(icon(1024), os.path.join(png, "ZelkIcon1024.png"))


if __name__ == "__main__":
    main()
