"""The maker's mark: a tape-reel emblem holding a "Z" stroke, with the wordmark ZELK AUDIO beside it.

draw_mark() draws one pose of the mark; the logo animation and the application icons are made from it."""

import math

from common import (AMBER, AMBER_TEXT, CREAM_TEXT, LAMP, NAME_FONT, RED, _tracking, cairo_linear, cairo_ops,
                    cairo_radial, set_hex, text_ops, text_width)


class Pose:
    def __init__(self, **kw):
        self.reel = 0.0          # turn of the reel windows, degrees
        self.glow = 0.0          # 0..1 glow of the emblem ring
        self.wave = 0.0          # 0..1 amplitude of the trace under the wordmark
        self.wave_phase = 0.0    # radians
        self.shake = 0.0         # horizontal offset of the wordmark, units
        self.sweep = None        # x of a light sweep over the wordmark, or None
        self.letters = None      # alpha per letter of AUDIO, or None for all lit
        self.__dict__.update(kw)


def _reel(ctx, cx, cy, r, pose):
    # glow
    if pose.glow > 0.0:
        g = cairo_radial(cx, cy, r * 1.45, [(0.0, LAMP, 0.0), (0.62, LAMP, 0.0),
                                            (0.72, LAMP, 0.55 * pose.glow), (1.0, LAMP, 0.0)])
        ctx.set_source(g)
        ctx.arc(cx, cy, r * 1.45, 0, 2 * math.pi)
        ctx.fill()
    # flange ring
    ctx.new_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.arc_negative(cx, cy, r * 0.84, 2 * math.pi, 0)
    ctx.set_source(cairo_linear(cx - r, cy - r, cx + r, cy + r,
                                [(0.0, "#f6c67a"), (0.5, AMBER), (1.0, "#b9772f")]))
    ctx.fill()
    if pose.glow > 0.0:
        ctx.new_path()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.arc_negative(cx, cy, r * 0.84, 2 * math.pi, 0)
        set_hex(ctx, "#fff2d8", 0.45 * pose.glow)
        ctx.fill()
    # reel windows: three rounded slots between hub and flange
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(pose.reel))
    set_hex(ctx, AMBER, 0.30)
    for k in range(3):
        a0 = math.radians(k * 120 - 90 - 34)
        a1 = math.radians(k * 120 - 90 + 34)
        ctx.new_path()
        ctx.arc(0, 0, r * 0.74, a0, a1)
        ctx.arc_negative(0, 0, r * 0.50, a1, a0)
        ctx.close_path()
        ctx.fill()
    ctx.restore()
    # Z stroke across the hub
    z = r * 0.42
    ctx.new_path()
    ctx.move_to(cx - z, cy - z * 0.78)
    ctx.line_to(cx + z, cy - z * 0.78)
    ctx.line_to(cx - z, cy + z * 0.78)
    ctx.line_to(cx + z, cy + z * 0.78)
    ctx.set_line_width(r * 0.16)
    ctx.set_line_join(1)  # round
    ctx.set_line_cap(1)
    set_hex(ctx, CREAM_TEXT)
    ctx.stroke()


def _letters(ctx, text, x, y, size, tracking, colour, alphas=None):
    px = x
    for i, ch in enumerate(text):
        a = 1.0 if alphas is None else alphas[i]
        ctx.new_path()
        cairo_ops(ctx, text_ops(ch, px, y, size, NAME_FONT))
        set_hex(ctx, colour, a)
        ctx.fill()
        px += text_width(ch, size, NAME_FONT) + _tracking(NAME_FONT, size, tracking)


def draw_mark(ctx, cx, cy, unit, pose, wordmark=True):
    """Draws the mark with its emblem centred at (cx, cy); unit scales everything (1.0 is the logo frame)."""
    r = 36.0 * unit
    _reel(ctx, cx, cy, r, pose)
    if not wordmark:
        return
    x = cx + r + 14.0 * unit + pose.shake * unit
    size = 50.0 * unit
    base = cy + 8.0 * unit
    _letters(ctx, "ZELK", x, base, size, 4.0 * unit, CREAM_TEXT)
    if pose.sweep is not None:
        ctx.save()
        ctx.new_path()
        cairo_ops(ctx, text_ops("ZELK", x, base, size, NAME_FONT, 4.0 * unit))
        ctx.clip()
        sx = x + pose.sweep * unit
        g = cairo_linear(sx - 22 * unit, 0, sx + 22 * unit, 0,
                         [(0.0, LAMP, 0.0), (0.5, "#ffb070", 1.0), (1.0, LAMP, 0.0)])
        ctx.set_source(g)
        ctx.paint()
        ctx.restore()
    _letters(ctx, "AUDIO", x + 1.0 * unit, base + 22.0 * unit, 17.0 * unit, 7.2 * unit, AMBER_TEXT, pose.letters)
    if pose.wave > 0.0:
        wx0 = x
        wx1 = x + 118.0 * unit
        for colour, ph in ((RED, 0.0), (LAMP, 1.3)):
            ctx.new_path()
            n = 80
            for i in range(n + 1):
                t = i / n
                px = wx0 + (wx1 - wx0) * t
                env = math.sin(math.pi * t)
                py = base + 33.0 * unit + pose.wave * 8.0 * unit * env * math.sin(
                    2 * math.pi * 2.5 * t + pose.wave_phase + ph)
                if i == 0:
                    ctx.move_to(px, py)
                else:
                    ctx.line_to(px, py)
            ctx.set_line_width(1.8 * unit)
            set_hex(ctx, colour, min(1.0, pose.wave * 1.4))
            ctx.stroke()
