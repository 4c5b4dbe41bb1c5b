#!/usr/bin/python3
"""Writes the vector artwork of the editor into resources/svg.

Knob and slider pictures come in families that are drawn into the same rectangle: a background, a mask
whose outline clips the value arc or fill the program paints, a turning knob and an optional fixed shine.
Their view boxes are the sizes the looks expect, and each picture spans its whole view box (masks with
their own outline, everything else with an unfilled frame rectangle), so the family lines up.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import *  # noqa: E402,F401,F403
import panel_layout as layout  # noqa: E402
import preset_icons  # noqa: E402
import bubble_icons  # noqa: E402

OUT = os.path.join(RESOURCES, "svg")

# The main panel turns its knobs from 3.85 to 8.7 radians, the tone section from 1.2 pi to 2.8 pi.
PANEL_START = math.degrees(3.85)          # about 220.6 degrees
PANEL_END = math.degrees(8.7) - 360.0     # about 138.5 degrees
TONE_START = 216.0
TONE_END = 144.0


def save(svg, name):
    svg.write(os.path.join(OUT, name))


# ------------------------------------------------------------------------------------------------------
# Knobs

def knurled_d(cx, cy, r, teeth, depth):
    pts = []
    n = teeth * 4
    for i in range(n):
        a = 360.0 * i / n
        phase = i % 4
        rr = r if phase in (0, 1) else r - depth
        pts.append(polar(cx, cy, rr, a))
    return "M" + "L".join("%s %s" % (f2(x), f2(y)) for x, y in pts) + "Z"


def knob_cap(svg, cx, cy, r, teeth=40, pointer=True, pointer_colour=CREAM_TEXT):
    """A bakelite knob seen from above: knurled skirt, domed top and a pointer line at 12 o'clock.

    Everything is round but the pointer, so the knob can turn without its light turning with it."""
    # skirt shadow edge
    svg.circle(cx, cy, r, fill=BAKELITE_DARK)
    svg.path(knurled_d(cx, cy, r * 0.985, teeth, r * 0.045),
             fill=svg.radial([(0.0, BAKELITE), (0.86, BAKELITE), (0.97, BAKELITE_LIGHT), (1.0, BAKELITE)]))
    # top face
    top = r * 0.86
    svg.circle(cx, cy, top, fill=svg.radial([(0.0, "#3a312a"), (0.7, "#2c251f"), (0.93, "#1f1915"),
                                             (1.0, "#15110e")]))
    svg.circle(cx, cy, top * 0.985, stroke="#5a4d42", width=max(0.6, r * 0.018), opacity=0.55)
    svg.circle(cx, cy, top * 0.62, fill=svg.radial([(0.0, "#352d26"), (1.0, "#2b241e")]))
    svg.circle(cx, cy, top * 0.62, stroke="#171310", width=max(0.5, r * 0.012), opacity=0.6)
    if pointer:
        x0, y0 = cx, cy - top * 0.30
        x1, y1 = cx, cy - top * 0.92
        svg.line(x0, y0, x1, y1, stroke="#0e0b09", width=r * 0.11, opacity=0.7)
        svg.line(x0, y0, x1, y1, stroke=pointer_colour, width=r * 0.065)


def shine(svg, cx, cy, r):
    """Fixed light on a knob top: a soft highlight above the centre and a faint rim light below."""
    svg.path("M%s %sA%s %s 0 0 1 %s %sQ%s %s %s %sZ" % (
        f2(cx - r * 0.62), f2(cy - r * 0.25), f2(r * 0.66), f2(r * 0.66), f2(cx + r * 0.62), f2(cy - r * 0.25),
        f2(cx), f2(cy - r * 0.02), f2(cx - r * 0.62), f2(cy - r * 0.25)),
        fill=svg.linear([(0.0, "#ffffff", 0.20), (1.0, "#ffffff", 0.0)], 0, 0, 0, 1))
    svg.path(sector_d(cx, cy, r * 0.97, r * 0.86, 120, 240),
             fill=svg.linear([(0.0, "#ffffff", 0.0), (1.0, "#ffffff", 0.10)], 0, 0, 0, 1))


def flutter_family():
    s = 228.16
    c = s / 2
    R = c
    # background: cream dial with a brass scale band, a recessed well for the knob and an arc groove
    bg = Svg(s, s)
    bg.circle(c, c, R, fill="#7d705a")
    bg.circle(c, c, R * 0.995, fill=bg.linear([(0.0, "#c4b592"), (1.0, "#ddd0b0")]))
    # arc groove (the program paints the value arc here)
    bg.path(ring_d(c, c, R * 0.985, R * 0.895), fill=bg.linear([(0.0, "#b8a886"), (0.5, "#d2c4a2"),
                                                                (1.0, "#e2d7bb")]))
    bg.circle(c, c, R * 0.895, stroke="#8d7f64", width=0.9, opacity=0.8)
    # dial face
    bg.circle(c, c, R * 0.885, fill=bg.radial([(0.0, CREAM_LIGHT), (0.7, CREAM), (1.0, "#ddd0b1")]))
    # brass scale band over the turning range
    a0, a1 = PANEL_START - 5.0, PANEL_END + 5.0
    bg.path(sector_d(c, c, R * 0.785, R * 0.595, a0, a1),
            fill=bg.linear([(0.0, BRASS_LIGHT), (0.45, BRASS), (1.0, BRASS_DARK)], 0, 0, 1, 1))
    bg.path(sector_d(c, c, R * 0.785, R * 0.595, a0, a1), stroke="#5e4522", width=0.8, opacity=0.7)
    bg.path(sector_d(c, c, R * 0.775, R * 0.765, a0 + 1, a1 - 1), fill="#fff4d8", opacity=0.35)
    # knob well
    bg.circle(c, c, R * 0.60, fill=bg.radial([(0.0, "#0c0a08"), (0.9, "#1a1512"), (1.0, "#3b3128")]))
    save(bg, "Flutter_BG.svg")

    mask = Svg(228, 228, bounds_rect=False)
    mask.path(ring_d(114, 114, 114, 114 * 0.895), fill="#000000", evenodd=True)
    save(mask, "Flutter_Mask.svg")

    knob = Svg(s, s)
    knob_cap(knob, c, c, R * 0.56, teeth=48)
    save(knob, "Flutter_Knob.svg")


def time_family():
    s = 134.0
    c = s / 2
    R = c
    bg = Svg(s, s)
    bg.circle(c, c, R, fill="#0d0b09")
    # brass rim: the arc and the scale ticks are painted over it
    bg.path(ring_d(c, c, R * 0.99, R * 0.845),
            fill=bg.linear([(0.0, BRASS_LIGHT), (0.5, BRASS), (1.0, BRASS_DARK)], 0, 0, 1, 1))
    bg.circle(c, c, R * 0.985, stroke="#fff1cf", width=0.7, opacity=0.35)
    bg.circle(c, c, R * 0.845, stroke="#3d2c14", width=0.9, opacity=0.9)
    # dark bezel around the knob
    bg.circle(c, c, R * 0.84, fill=bg.radial([(0.0, "#0b0908"), (0.8, "#1b1612"), (1.0, "#2e2620")]))
    save(bg, "TimeSync_BG.svg")

    mask = Svg(s, s, bounds_rect=False)
    mask.path(ring_d(c, c, R, R * 0.845), fill="#000000", evenodd=True)
    save(mask, "TimeSync_Mask.svg")

    knob = Svg(s, s)
    knob_cap(knob, c, c, R * 0.74, teeth=36)
    save(knob, "TimeSync_Knob.svg")

    sh = Svg(s, s)
    shine(sh, c, c, R * 0.74 * 0.86)
    save(sh, "TimeSync_Shine.svg")


def tone_knob_family():
    s = 82.0
    c = s / 2
    R = c
    bg = Svg(s, s)
    bg.circle(c, c, R, fill="#7d705a")
    bg.path(ring_d(c, c, R * 0.975, R * 0.80), fill=bg.linear([(0.0, "#b4a482"), (0.5, "#cfc19f"),
                                                               (1.0, "#e0d5b9")]))
    bg.circle(c, c, R * 0.80, fill=bg.radial([(0.0, "#0c0a08"), (0.85, "#1a1512"), (1.0, "#3b3128")]))
    save(bg, "Saturate_BG.svg")

    mask = Svg(s, s, bounds_rect=False)
    mask.path(ring_d(c, c, R, R * 0.80), fill="#000000", evenodd=True)
    save(mask, "Saturate_Mask.svg")

    knob = Svg(s, s)
    knob_cap(knob, c, c, R * 0.75, teeth=28)
    save(knob, "Saturate_Knob.svg")

    sh = Svg(s, s)
    shine(sh, c, c, R * 0.75 * 0.86)
    save(sh, "Saturate_Shine.svg")


# ------------------------------------------------------------------------------------------------------
# Horizontal sliders. Their looks never enlarge the background or the thumb beyond its own size, so those
# pictures carry a natural size four times their view box; the masks are scaled to fit anyway.

def groove(svg, w, h, r, ticks=10, brass=False):
    if brass:
        fill = svg.linear([(0.0, BRASS_DARK), (0.35, BRASS), (1.0, BRASS_LIGHT)])
    else:
        fill = svg.linear([(0.0, "#a99978"), (0.3, "#cdbf9c"), (1.0, "#e6dcc2")])
    svg.path(rrect_d(0, 0, w, h, r), fill="#6e6250")
    svg.path(rrect_d(0.6, 0.6, w - 1.2, h - 1.2, r - 0.6), fill=fill)
    svg.path(rrect_d(0.6, 0.6, w - 1.2, h * 0.35, min(r - 0.6, h * 0.17)), fill="#000000", opacity=0.10)
    for i in range(1, ticks):
        x = w * i / ticks
        svg.line(x, h * 0.62, x, h * 0.84, stroke=ENGRAVE, width=max(0.6, h * 0.05), opacity=0.45, cap="butt")


def slider_family(prefix, w, h, thumb_w, brass=False, suffix=""):
    r = h / 2
    bg = Svg(w, h, natural_scale=4.0)
    groove(bg, w, h, r, brass=brass)
    save(bg, "%s_BG%s.svg" % (prefix, suffix))

    mask = Svg(w, h, bounds_rect=False)
    mask.path(rrect_d(0, 0, w, h, r), fill="#000000")
    save(mask, "%s_Mask%s.svg" % (prefix, suffix))

    th = Svg(thumb_w, h, natural_scale=4.0)
    fader_cap(th, thumb_w, h)
    save(th, "%s_Knob%s.svg" % (prefix, suffix))


def fader_cap(svg, w, h, grips=0):
    rr = min(w, h) * 0.22
    svg.path(rrect_d(0, 0, w, h, rr), fill="#15110e")
    svg.path(rrect_d(0.5, 0.5, w - 1, h - 1, rr - 0.3),
             fill=svg.linear([(0.0, "#f7f1e2"), (0.45, "#d8ccb2"), (1.0, "#a59779")]))
    svg.path(rrect_d(0.5, h * 0.52, w - 1, h * 0.48 - 0.5, rr - 0.3), fill="#000000", opacity=0.08)
    for i in range(grips):
        y = h * (0.25 + 0.1 * i)
        svg.line(w * 0.22, y, w * 0.78, y, stroke="#6b5f4b", width=max(0.5, h * 0.018), opacity=0.7, cap="butt")
        y = h * (0.55 + 0.1 * i)
        svg.line(w * 0.22, y, w * 0.78, y, stroke="#6b5f4b", width=max(0.5, h * 0.018), opacity=0.7, cap="butt")
    svg.line(w / 2, h * 0.14, w / 2, h * 0.86, stroke="#2a231d", width=max(0.8, w * 0.11), cap="round")


def lowcut_family():
    w, h = 360.0, 45.5
    bg = Svg(w, h)
    svg = bg
    svg.path(rrect_d(0, 0, w, h, 9), fill="#6e6250")
    svg.path(rrect_d(0.8, 0.8, w - 1.6, h - 1.6, 8.3),
             fill=svg.linear([(0.0, "#a99978"), (0.25, "#cdbf9c"), (1.0, "#e8dec6")]))
    svg.path(rrect_d(0.8, 0.8, w - 1.6, 9, 8.3), fill="#000000", opacity=0.10)
    for i in range(1, 20):
        x = w * i / 20
        major = i % 5 == 0
        svg.line(x, h * (0.66 if major else 0.74), x, h * 0.86, stroke=ENGRAVE, width=1.1 if major else 0.8,
                 opacity=0.5, cap="butt")
    save(bg, "LowCut_BG.svg")

    mask = Svg(w, h, bounds_rect=False)
    mask.path(rrect_d(0, 0, w, h, 9), fill="#000000")
    save(mask, "LowCut_Mask.svg")

    th = Svg(15.0, 45.0, natural_scale=4.0)
    fader_cap(th, 15.0, 45.0, grips=2)
    save(th, "LowCut_Knob.svg")


# ------------------------------------------------------------------------------------------------------
# Buttons

def power_button(name, on, state):
    s = 65.0
    c = s / 2
    R = c
    svg = Svg(s, s)
    # brass bezel
    svg.circle(c, c, R, fill="#0d0b09")
    svg.path(ring_d(c, c, R * 0.98, R * 0.86),
             fill=svg.linear([(0.0, BRASS_LIGHT), (0.5, BRASS), (1.0, BRASS_DARK)], 0, 0, 1, 1))
    # lamp ring
    if on:
        lamp = svg.radial([(0.0, "#fff0c8"), (0.80, LAMP_GLOW), (0.93, LAMP), (1.0, "#c2542a")])
        svg.path(ring_d(c, c, R * 0.85, R * 0.70), fill=lamp)
        svg.path(ring_d(c, c, R * 0.85, R * 0.70), fill="#ffffff", opacity=0.25 if state == "hover" else 0.0)
    else:
        lamp = svg.radial([(0.0, "#3b2a1e"), (0.8, "#4a3323"), (1.0, "#2a1d14")])
        svg.path(ring_d(c, c, R * 0.85, R * 0.70), fill=lamp)
        if state == "hover":
            svg.path(ring_d(c, c, R * 0.85, R * 0.70), fill=LAMP, opacity=0.22)
    # button cap
    down = state == "click"
    cap_r = R * (0.66 if down else 0.68)
    svg.circle(c, c + (0.6 if down else 0), cap_r, fill=svg.radial(
        [(0.0, "#3d342c" if not down else "#2c251f"), (0.75, "#29221c"), (1.0, "#110e0b")],
        cx=0.5, cy=0.38, r=0.62))
    svg.circle(c, c, cap_r, stroke="#5b4e42", width=0.8, opacity=0.5)
    # power symbol
    if on:
        col = "#ffe2b8" if state != "click" else "#f3b87a"
    else:
        col = {"normal": "#8e8270", "hover": "#c9bca1", "click": "#756a5a"}[state]
    sym_r = R * 0.30
    x0, y0 = polar(c, c, sym_r, 35)
    x1, y1 = polar(c, c, sym_r, -35)
    svg.path("M%s %sA%s %s 0 1 1 %s %s" % (f2(x0), f2(y0), f2(sym_r), f2(sym_r), f2(x1), f2(y1)),
             stroke=col, width=R * 0.085, extra='stroke-linecap="round"')
    svg.line(c, c - sym_r * 1.25, c, c - sym_r * 0.25, stroke=col, width=R * 0.085)
    save(svg, name)


def preset_key(name, on, state):
    w, h = 283.5, 45.0
    svg = Svg(w, h)
    down = state == "click"
    lip = 1.5 if (on or down) else 3.5
    top = 0.5 + (3.5 - lip)
    body_h = h - 0.5 - lip - top
    # key shadow and front lip
    svg.path(rrect_d(0, top, w, h - top, 6), fill="#0b0907", opacity=0.9)
    if on:
        body = {"normal": ("#3a322b", "#221c17"), "hover": ("#463c34", "#2a231d"),
                "click": ("#2c251f", "#1a1511")}[state]
        lipc = "#120e0b"
    else:
        body = {"normal": (CREAM_LIGHT, CREAM_SHADE), "hover": ("#fbf6e8", "#ddd0b0"),
                "click": ("#ddd1b4", "#c2b38f")}[state]
        lipc = "#a39371"
    svg.path(rrect_d(0.8, top + 0.8, w - 1.6, h - top - 1.6, 5.5), fill=lipc)
    svg.path(rrect_d(0.8, top + 0.8, w - 1.6, body_h, 5.5), fill=svg.linear([(0.0, body[0]), (1.0, body[1])]))
    # top edge light
    svg.path(rrect_d(3, top + 1.4, w - 6, 1.6, 0.8), fill="#ffffff", opacity=0.10 if on else 0.45)
    # lamp at the right end
    lx, ly = w - 22.0, top + 0.8 + body_h / 2
    svg.circle(lx, ly, 6.2, fill="#0d0a08")
    if on:
        svg.circle(lx, ly, 5.0, fill=svg.radial([(0.0, "#fff1cc"), (0.45, LAMP_GLOW), (1.0, "#c24e26")]))
        svg.circle(lx, ly, 5.0, fill="#ffffff", opacity=0.25 if state == "hover" else 0.0)
    else:
        glow = {"normal": "#4b3121", "hover": "#6d432a", "click": "#3d281b"}[state]
        svg.circle(lx, ly, 5.0, fill=svg.radial([(0.0, glow), (1.0, "#24170f")]))
    svg.circle(lx - 1.4, ly - 1.6, 1.5, fill="#ffffff", opacity=0.35)
    save(svg, name)


def clock_icon(svg, cx, cy, r, col):
    svg.circle(cx, cy, r, stroke=col, width=r * 0.22)
    svg.line(cx, cy, cx, cy - r * 0.62, stroke=col, width=r * 0.2)
    svg.line(cx, cy, cx + r * 0.45, cy + r * 0.12, stroke=col, width=r * 0.2)


def note_icon(svg, cx, cy, r, col):
    # two beamed eighth notes
    hx = [cx - r * 0.62, cx + r * 0.50]
    for x in hx:
        svg.path("M%s %sa%s %s -20 1 0 %s 0a%s %s -20 1 0 %s 0Z" % (
            f2(x - r * 0.34), f2(cy + r * 0.62), f2(r * 0.34), f2(r * 0.25), f2(r * 0.68),
            f2(r * 0.34), f2(r * 0.25), f2(-r * 0.68)), fill=col)
        svg.line(x + r * 0.30, cy + r * 0.55, x + r * 0.30, cy - r * 0.75, stroke=col, width=r * 0.14, cap="butt")
    svg.path("M%s %sL%s %sL%s %sL%s %sZ" % (
        f2(hx[0] + r * 0.23), f2(cy - r * 0.78), f2(hx[1] + r * 0.37), f2(cy - r * 0.95),
        f2(hx[1] + r * 0.37), f2(cy - r * 0.62), f2(hx[0] + r * 0.23), f2(cy - r * 0.45)), fill=col)


def mode_toggle(name, note, state):
    w, h = 155.0, 37.0
    svg = Svg(w, h)
    svg.path(rrect_d(0, 0, w, h, h / 2), fill="#0a0807")
    svg.path(rrect_d(1, 1, w - 2, h - 2, h / 2 - 1), fill=svg.linear([(0.0, "#0f0c0a"), (1.0, "#231d18")]))
    svg.path(rrect_d(1.5, h - 3, w - 3, 1.5, 0.75), fill="#ffffff", opacity=0.06)
    half = (w - 4) / 2
    tx = 2 + (half if note else 0)
    down = state == "click"
    thumb = {"normal": (CREAM_LIGHT, CREAM_SHADE), "hover": ("#fbf6e8", "#e0d4b6"),
             "click": ("#dccfb0", "#bfae88")}[state]
    svg.path(rrect_d(tx, 2.5, half, h - 5, (h - 5) / 2), fill="#050403", opacity=0.6)
    svg.path(rrect_d(tx + 0.6, 2.2 + (0.8 if down else 0), half - 1.2, h - 6, (h - 6) / 2),
             fill=svg.linear([(0.0, thumb[0]), (1.0, thumb[1])]))
    svg.path(rrect_d(tx + 6, 3.4 + (0.8 if down else 0), half - 12, 1.4, 0.7), fill="#ffffff", opacity=0.5)
    dim = {"normal": "#6a6053", "hover": "#9a8f7d", "click": "#6a6053"}[state]
    on_col = ENGRAVE
    # left half: clock and "MS"; right half: notes and "SYNC"
    for i, (label, icon) in enumerate((("MS", clock_icon), ("SYNC", note_icon))):
        active = (i == 1) == note
        col = on_col if active else dim
        x0 = 2 + half * i
        cy = h / 2 + (0.8 if (active and down) else 0)
        tw = text_width(label, 17, NAME_FONT, 1.2)
        total = 16 + 6 + tw
        ix = x0 + half / 2 - total / 2 + 8
        icon(svg, ix, cy, 7.2, col)
        svg.text(label, ix + 8 + 6, cy, 17, col, tracking=1.2, baseline="middle")
    save(svg, name)


def instability_switch(name, up, state):
    """Slide switch with two lamps; the lamp beside the chosen row is lit."""
    w, h = 58.0, 79.0
    svg = Svg(w, h)
    # slot
    svg.path(rrect_d(7, 4, 20, h - 8, 10), fill="#3a3128")
    svg.path(rrect_d(8, 5, 18, h - 10, 9), fill=svg.linear([(0.0, "#0b0908"), (1.0, "#221c17")]))
    for y in (h * 0.5 - 1, h * 0.5 + 1):
        svg.line(12, y, 22, y, stroke="#4a4036", width=0.6, opacity=0.7, cap="butt")
    # lever
    down = state == "click"
    ly = 7 if up else h - 7 - 26
    ly += 0.8 if down else 0
    col = {"normal": (CREAM_LIGHT, CREAM_SHADE), "hover": ("#fdf9ef", "#e4d9bd"),
           "click": ("#d9ccac", "#b9a884")}[state]
    svg.path(rrect_d(6.2, ly + 1.2, 21.6, 26, 6), fill="#050403", opacity=0.6)
    svg.path(rrect_d(6.2, ly, 21.6, 26, 6), fill=svg.linear([(0.0, col[0]), (1.0, col[1])]))
    for k in range(3):
        yy = ly + 9 + k * 4
        svg.line(10, yy, 24, yy, stroke="#8b7c60", width=0.9, opacity=0.8, cap="round")
    svg.path(rrect_d(8, ly + 1.5, 18, 1.2, 0.6), fill="#ffffff", opacity=0.6)
    # lamps beside the two rows
    for row, cy in ((0, 16.0), (1, 62.0)):
        lit = (row == 0) == up
        svg.circle(46, cy, 7.2, fill=svg.linear([(0.0, BRASS_LIGHT), (1.0, BRASS_DARK)], 0, 0, 1, 1))
        svg.circle(46, cy, 5.6, fill="#0d0a08")
        if lit:
            svg.circle(46, cy, 4.8, fill=svg.radial([(0.0, "#fff1cc"), (0.45, LAMP_GLOW), (1.0, "#c24e26")]))
            if state == "hover":
                svg.circle(46, cy, 4.8, fill="#ffffff", opacity=0.25)
        else:
            svg.circle(46, cy, 4.8, fill=svg.radial([(0.0, "#4b3121"), (1.0, "#24170f")]))
        svg.circle(44.6, cy - 1.6, 1.4, fill="#ffffff", opacity=0.35)
    save(svg, name)


# ------------------------------------------------------------------------------------------------------
# Name plates: fourteen-segment lettering in dark cells; the lit copy holds only the letters.

SEGMENTS = {
    "W": "f e b c k m",
    "A": "a b c e f g1 g2",
    "R": "a b f e g1 g2 m",
    "B": "a b c d g2 i l",
    "L": "f e d",
    "E": "a f e d g1",
    "F": "a f e g1",
    "U": "f e d c b",
    "T": "a i l",
}


def segment_lines(x, y, w, h):
    """End points of the fourteen segments inside a cell (x, y, w, h)."""
    p = w * 0.16
    l, r = x + p, x + w - p
    t, b = y + p, y + h - p
    m = (t + b) / 2
    cx = (l + r) / 2
    g = w * 0.07  # gap at the joints
    return {
        "a": ((l + g, t), (r - g, t)),
        "d": ((l + g, b), (r - g, b)),
        "g1": ((l + g, m), (cx - g * 0.6, m)),
        "g2": ((cx + g * 0.6, m), (r - g, m)),
        "f": ((l, t + g), (l, m - g)),
        "e": ((l, m + g), (l, b - g)),
        "b": ((r, t + g), (r, m - g)),
        "c": ((r, m + g), (r, b - g)),
        "i": ((cx, t + g), (cx, m - g)),
        "l": ((cx, m + g), (cx, b - g)),
        "h": ((l + g, t + g), (cx - g, m - g)),
        "j": ((r - g, t + g), (cx + g, m - g)),
        "k": ((cx - g, m + g), (l + g, b - g)),
        "m": ((cx + g, m + g), (r - g, b - g)),
    }


def name_plate(word, w, h, prefix):
    n = len(word)
    margin = h * 0.14
    gap = h * 0.07
    cw = (w - 2 * margin - (n - 1) * gap) / n
    ch = h - 2 * margin
    stroke = cw * 0.13

    off = Svg(w, h)
    off.path(rrect_d(0, 0, w, h, h * 0.14), fill="#3c332a")
    off.path(rrect_d(0.8, 0.8, w - 1.6, h - 1.6, h * 0.13), fill=off.linear([(0.0, "#0c0a08"), (1.0, "#1d1814")]))
    off.path(rrect_d(2, h - 2.2, w - 4, 1, 0.5), fill="#ffffff", opacity=0.08)
    on = Svg(w, h)
    for k, letter in enumerate(word):
        x = margin + k * (cw + gap)
        off.path(rrect_d(x, margin, cw, ch, cw * 0.12), fill=off.linear([(0.0, "#14110e"), (1.0, "#1f1a16")]))
        segs = segment_lines(x, margin, cw, ch)
        lit = SEGMENTS[letter].split()
        for name, ((x0, y0), (x1, y1)) in segs.items():
            if name not in lit:
                off.line(x0, y0, x1, y1, stroke="#2a241e", width=stroke)
        for name in lit:
            (x0, y0), (x1, y1) = segs[name]
            off.line(x0, y0, x1, y1, stroke="#6a6258", width=stroke)
            on.line(x0, y0, x1, y1, stroke=SIGN_LIT, width=stroke * 2.6, opacity=0.18)
        for name in lit:
            (x0, y0), (x1, y1) = segs[name]
            on.line(x0, y0, x1, y1, stroke=SIGN_LIT, width=stroke)
            on.line(x0, y0, x1, y1, stroke="#fff4e2", width=stroke * 0.35, opacity=0.8)
    save(off, prefix + "_Sign_Off.svg")
    save(on, prefix + "_Sign_On.svg")


# ------------------------------------------------------------------------------------------------------
# Product logo

def product_logo(name, state):
    w, h = 172.0, 96.0
    svg = Svg(w, h)
    col = {"normal": CREAM_TEXT, "hover": "#fff3da", "click": "#d99a48"}[state]
    sub = {"normal": AMBER_TEXT, "hover": "#ffc777", "click": "#b8823e"}[state]
    if state == "hover":
        svg.text("HUSH", w / 2 + 1.0, 60.0 + 1.0, 66, LAMP, tracking=7, anchor="middle", opacity=0.35)
    svg.text("HUSH", w / 2, 60.0, 66, col, tracking=7, anchor="middle")
    # a swaying line under the word, in the two trace colours
    for k, (c, ph) in enumerate(((RED, 0.0), (LAMP, 1.4))):
        pts = []
        for i in range(61):
            x = 16 + (w - 32) * i / 60
            y = 70.5 + 3.2 * math.sin(2 * math.pi * 2.0 * i / 60 + ph)
            pts.append("%s %s" % (f2(x), f2(y)))
        svg.path("M" + "L".join(pts), stroke=c, width=1.6, extra='stroke-linecap="round" stroke-linejoin="round"')
    svg.text("SWAY MACHINE", w / 2, 92.0, 16.5, sub, tracking=3.4, anchor="middle")
    save(svg, name)


# ------------------------------------------------------------------------------------------------------
# Small icons of the tone section, drawn in the dark grey of the engraved names

def saturate_icon():
    w, h = 19.95, 29.55
    svg = Svg(w, h)
    col = "#474747"
    # a small valve: glass bulb, electrodes and pins
    svg.path("M%s %sV%sA%s %s 0 0 1 %s %sV%sZ" % (f2(2.2), f2(22.5), f2(9.5), f2(7.775), f2(7.775),
                                                   f2(w - 2.2), f2(9.5), f2(22.5)),
             stroke=col, width=1.5)
    svg.line(6.2, 21.0, 6.2, 11.0, stroke=col, width=1.2, cap="butt")
    svg.line(w - 6.2, 21.0, w - 6.2, 11.0, stroke=col, width=1.2, cap="butt")
    svg.path("M%s %sL%s %sL%s %sL%s %s" % (f2(8.4), f2(20.0), f2(9.9), f2(12.5), f2(11.4), f2(20.0),
                                            f2(11.4), f2(20.0)), stroke=col, width=1.1)
    svg.rect(1.0, 22.5, w - 2.0, 3.2, rx=1.0, fill=col)
    for x in (5.0, 10.0, 15.0):
        svg.line(x, 25.7, x, 28.7, stroke=col, width=1.3, cap="round")
    save(svg, "Saturate_Icon.svg")


def noise_icon():
    w, h = 29.01, 26.97
    svg = Svg(w, h)
    col = "#474747"
    rnd = random.Random(7)
    n = 11
    bw = w / n
    for i in range(n):
        v = 0.25 + 0.75 * rnd.random()
        bh = (h - 2) * v
        svg.rect(i * bw + bw * 0.18, h - 1 - bh, bw * 0.64, bh, rx=bw * 0.2, fill=col)
    save(svg, "Noise_Icon.svg")


# ------------------------------------------------------------------------------------------------------
# Oscilloscope fallback background (the bitmap is used when it exists)

def display_fallback():
    screen = layout.rect("scopeDisplay")
    w, h = float(screen.w), float(screen.h)
    svg = Svg(w, h)
    svg.path(rrect_d(0, 0, w, h, 16), fill="#0a0807")
    svg.path(rrect_d(1.5, 1.5, w - 3, h - 3, 14.5), fill=svg.linear([(0.0, "#2b241e"), (1.0, "#15110e")]))
    svg.path(rrect_d(6, 6, w - 12, h - 12, 11), fill=svg.radial([(0.0, "#1a1612"), (1.0, "#0b0908")]))
    x0, x1, y0, y1 = 9.12, w - 9.12, 31.92, 31.92 + 208.16
    for i in range(1, 10):
        x = x0 + (x1 - x0) * i / 10
        svg.line(x, y0, x, y1, stroke=AMBER, width=0.7, opacity=0.22 if i == 5 else 0.09, cap="butt")
    for j in range(1, 6):
        y = y0 + (y1 - y0) * j / 6
        svg.line(x0, y, x1, y, stroke=AMBER, width=0.7, opacity=0.22 if j == 3 else 0.09, cap="butt")
    svg.text("WARBLE MODULATION", 20, 24, 15, AMBER_TEXT, tracking=1.6)
    svg.circle(w - 64, 19, 4, fill=RED)
    svg.text("L", w - 56, 24, 15, CREAM_TEXT)
    svg.circle(w - 34, 19, 4, fill=LAMP)
    svg.text("R", w - 26, 24, 15, CREAM_TEXT)
    save(svg, "DisplayBG_SwayMachine_Fallback.svg")


# ------------------------------------------------------------------------------------------------------
# Tone section cover: a tambour shutter that rolls over the section while it is switched off

def tone_cover():
    tone = layout.rect("toneSection")
    w, h = float(tone.w), float(tone.h)
    svg = Svg(w, h)
    svg.path(rrect_d(0, 0, w, h, 10), fill="#0b0907")
    slats = 13
    sh = (h - 2) / slats
    slat_fill = svg.linear([(0.0, "#3a2c21"), (0.12, "#2d2219"), (0.8, "#1f1812"), (1.0, "#120d0a")])
    for i in range(slats):
        y = 1 + i * sh
        svg.path(rrect_d(1.5, y + 0.6, w - 3, sh - 1.2, 3), fill=slat_fill)
        svg.rect(4, y + 1.1, w - 8, 0.9, fill="#d9b27a", opacity=0.10)
    # fine wood grain along the slats
    rnd = random.Random(3)
    for k in range(70):
        y = 2 + rnd.random() * (h - 4)
        x = rnd.random() * w * 0.8
        ln = 80 + rnd.random() * 260
        svg.line(x, y, min(w - 4, x + ln), y + rnd.uniform(-0.6, 0.6), stroke="#000000", width=0.7,
                 opacity=0.18, cap="round")
    # well around the power switch
    power = layout.tone_power_switch()
    cx, cy = power.x + power.w / 2, power.y + power.h / 2
    svg.circle(cx, cy, 37, fill="#0b0907")
    svg.path(ring_d(cx, cy, 36.2, 33.6), fill=svg.linear([(0.0, BRASS_LIGHT), (0.5, BRASS), (1.0, BRASS_DARK)],
                                                         0, 0, 1, 1))
    svg.circle(cx, cy, 33.6, fill="#100c0a")
    # name plates either side of the switch
    for text, x, anchor in (("TONE", cx - 58, "end"), ("OFF", cx + 58, "start")):
        tw = text_width(text, 26, NAME_FONT, 3)
        px = x - tw - 14 if anchor == "end" else x - 14
        svg.path(rrect_d(px, 22, tw + 28, 32, 4), fill=svg.linear([(0.0, BRASS_LIGHT), (1.0, BRASS_DARK)]))
        svg.path(rrect_d(px + 1.5, 23.5, tw + 25, 29, 3), fill=svg.linear([(0.0, "#d6b67d"), (1.0, "#9c7843")]))
        svg.text(text, px + 14, 38.5, 26, "#2a1f12", tracking=3, baseline="middle")
    # pull handle
    hw = 150.0
    svg.path(rrect_d(w / 2 - hw / 2, h - 30, hw, 14, 7), fill="#0a0807")
    svg.path(rrect_d(w / 2 - hw / 2 + 1.5, h - 28.5, hw - 3, 11, 5.5),
             fill=svg.linear([(0.0, "#f0e6cf"), (0.5, "#b8a88a"), (1.0, "#6e624f")]))
    svg.text("TONE SECTION SWITCHED OFF", w / 2, h - 52, 17, "#b89a6a", tracking=3.5, anchor="middle",
             opacity=0.85)
    save(svg, "ToneControl_Cover.svg")


def main():
    os.makedirs(OUT, exist_ok=True)
    flutter_family()
    time_family()
    tone_knob_family()
    slider_family("Instability", 280.0, 20.0, 14.0)
    slider_family("Intensity", 391.0, 21.0, 14.0)
    slider_family("Warble", 391.0, 21.0, 14.0, brass=True, suffix="_Slider")
    lowcut_family()
    for on in (False, True):
        for state in ("normal", "hover", "click"):
            power_button("Power_%s_%s.svg" % ("On" if on else "Off", state.capitalize()), on, state)
            preset_key("Preset_%s_%s.svg" % ("On" if on else "Off", state.capitalize()), on, state)
    for note in (False, True):
        for state in ("normal", "hover", "click"):
            mode_toggle("%s_%s.svg" % ("Note" if note else "Time", state.capitalize()), note, state)
    # Upper row chosen: Jitter_*; lower row chosen: Slow_*. (The first item, "Slow", is the upper row.)
    instability_switch("Jitter_Normal.svg", True, "normal")
    instability_switch("Jitter_Hover.svg", True, "hover")
    instability_switch("JItter_Click.svg", True, "click")
    instability_switch("Slow_Normal.svg", False, "normal")
    instability_switch("Slow_Click.svg", False, "click")
    instability_switch("Slow_Click_1.svg", False, "hover")
    name_plate("WARBLE", 136.52, 44.77, "Warble")
    name_plate("FLUTTER", 130.0, 36.93, "Flutter")
    for state in ("normal", "hover", "click"):
        product_logo("Hush_Series_%s.svg" % state.capitalize(), state)
    saturate_icon()
    noise_icon()
    display_fallback()
    tone_cover()
    for name, icon in preset_icons.all_icons():
        save(icon, name)
    for name, icon in bubble_icons.all_icons():
        save(icon, name)


if __name__ == "__main__":
    main()
