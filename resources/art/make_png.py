#!/usr/bin/python3
"""Draws the bitmaps of the editor into resources/png: the panel background, the tone-section strip, the
oscilloscope screen and its glass, and the four number-box windows.

Positions are in pixels of the 1628 x 662 design canvas, the size of BG.png; the controls the editor places
over the background sit where its layout table puts them (panel/PanelLayout.h, read by panel_layout.py).
"""

import math
import os
import sys

import cairo
import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import *  # noqa: E402,F401,F403
import panel_layout as layout  # noqa: E402
import textures  # noqa: E402

OUT = os.path.join(RESOURCES, "png")
W, H = layout.W, layout.H

# Where the editor puts its controls (x, y, w, h), for drawing around them.
LAYOUT = {
    "warble_knob": layout.rect("warbleKnob"),
    "flutter_knob": layout.rect("flutterKnob"),
    "warble_plate": layout.rect("warblePlate"),
    "flutter_plate": layout.rect("flutterPlate"),
    "flutter_types": layout.rect("flutterTypes"),
    "instability_types": layout.rect("instabilityTypes"),
    "warble_speed": layout.rect("warbleSpeedKnob"),
    "flutter_speed": layout.rect("flutterSpeedKnob"),
    "instability": layout.rect("instabilityBar"),
    "warble_width": layout.rect("warbleWidthBar"),
    "intensity": layout.rect("intensityBar"),
    "warble_mode": layout.rect("warbleModeButton"),
    "flutter_mode": layout.rect("flutterModeButton"),
    "display": layout.rect("scopeDisplay"),
    "tone": layout.rect("toneSection"),
}
PANEL_BOXES = [layout.rect(name) for name in ("instabilityBox", "warbleWidthBox", "intensityBox")]

PLATE_TOP, PLATE_LEFT, PLATE_RIGHT = 72, 28, 1306
PLATE_BOTTOM, NOTCH_X, NOTCH_Y = 425, 291, 336
CHEEK = 14


def new_surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def plate_path(ctx, inset=0.0):
    """Outline of the cream faceplate: a wide plate with a notch at the lower left for the warble speed."""
    r = 16.0
    ri = 14.0
    t, l, rt, b = PLATE_TOP + inset, PLATE_LEFT + inset, PLATE_RIGHT - inset, PLATE_BOTTOM - inset
    nx, ny = NOTCH_X + inset, NOTCH_Y - inset
    ctx.new_path()
    ctx.move_to(l + r, t)
    ctx.line_to(rt - r, t)
    ctx.arc(rt - r, t + r, r, -math.pi / 2, 0)
    ctx.line_to(rt, b - r)
    ctx.arc(rt - r, b - r, r, 0, math.pi / 2)
    ctx.line_to(nx + r, b)
    ctx.arc(nx + r, b - r, r, math.pi / 2, math.pi)
    ctx.line_to(nx, ny + ri)
    ctx.arc_negative(nx - ri, ny + ri, ri, 0, -math.pi / 2)
    ctx.line_to(l + r, ny)
    ctx.arc(l + r, ny - r, r, math.pi / 2, math.pi)
    ctx.line_to(l, t + r)
    ctx.arc(l + r, t + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def engrave_text(ctx, text, x, y, size, colour=ENGRAVE, tracking=1.0, anchor="middle", font=NAME_FONT,
                 light=0.55):
    """Lettering cut into enamel: a light edge below, the dark cut on top."""
    cairo_text(ctx, text, x, y + 1.0, size, font, tracking, anchor, "middle")
    set_hex(ctx, "#ffffff", light)
    ctx.fill()
    cairo_text(ctx, text, x, y, size, font, tracking, anchor, "middle")
    set_hex(ctx, colour)
    ctx.fill()


def painted_text(ctx, text, x, y, size, colour=AMBER_TEXT, tracking=2.0, anchor="middle", font=NAME_FONT):
    """Lettering printed on the dark chassis, with a faint shadow."""
    cairo_text(ctx, text, x, y + 1.2, size, font, tracking, anchor, "middle")
    set_hex(ctx, "#000000", 0.6)
    ctx.fill()
    cairo_text(ctx, text, x, y, size, font, tracking, anchor, "middle")
    set_hex(ctx, colour)
    ctx.fill()


def screw(ctx, x, y, r=5.0, angle=30.0):
    ctx.new_path()
    ctx.arc(x, y + 0.8, r + 1.2, 0, 2 * math.pi)
    set_hex(ctx, "#000000", 0.35)
    ctx.fill()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(cairo_radial(x - r * 0.35, y - r * 0.4, r * 1.6, [(0.0, "#fbe9c0"), (0.45, BRASS),
                                                                    (1.0, BRASS_DARK)]))
    ctx.fill()
    a = math.radians(angle)
    dx, dy = math.cos(a) * r * 0.78, math.sin(a) * r * 0.78
    ctx.set_line_width(r * 0.32)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(x - dx, y - dy)
    ctx.line_to(x + dx, y + dy)
    set_hex(ctx, "#3d2a12", 0.85)
    ctx.stroke()
    ctx.move_to(x - dx, y - dy + 0.7)
    ctx.line_to(x + dx, y + dy + 0.7)
    set_hex(ctx, "#fff0cc", 0.25)
    ctx.set_line_width(r * 0.12)
    ctx.stroke()


def recess(ctx, x, y, w, h, r, depth=1.0, fill=None):
    """A shallow pocket pressed into the enamel: darker top edge, light lower lip."""
    cairo_rrect(ctx, x, y + 1.0, w, h, r)
    set_hex(ctx, "#ffffff", 0.45 * depth)
    ctx.fill()
    cairo_rrect(ctx, x, y, w, h, r)
    if fill is None:
        ctx.set_source(cairo_linear(0, y, 0, y + h, [(0.0, "#a89878"), (0.25, "#cbbd9b"), (1.0, "#ddd1b3")]))
    else:
        set_hex(ctx, fill)
    ctx.fill()
    cairo_rrect(ctx, x, y, w, h, r)
    set_hex(ctx, "#5c5140", 0.55 * depth)
    ctx.set_line_width(1.0)
    ctx.stroke()


def dark_recess(ctx, x, y, w, h, r):
    """A deep opening in the faceplate (scope window, tone bay)."""
    cairo_rrect(ctx, x - 1, y - 1, w + 2, h + 3, r + 1)
    set_hex(ctx, "#ffffff", 0.5)
    ctx.fill()
    cairo_rrect(ctx, x, y, w, h, r)
    ctx.set_source(cairo_linear(0, y, 0, y + h, [(0.0, "#050403"), (0.1, "#0f0c0a"), (1.0, "#1a1511")]))
    ctx.fill()


def soft_shadow_circle(ctx, cx, cy, r, spread=8.0, alpha=0.35, dy=3.0):
    ctx.new_path()
    ctx.arc(cx, cy + dy, r + spread, 0, 2 * math.pi)
    ctx.set_source(cairo_radial(cx, cy + dy, r + spread, [(0.0, "#000000", alpha), (r / (r + spread), "#000000", alpha),
                                                          (1.0, "#000000", 0.0)]))
    ctx.fill()


def soft_shadow_rect(ctx, x, y, w, h, r, spread=6.0, alpha=0.35, dy=2.5):
    for k in range(6):
        s = spread * (k + 1) / 6
        cairo_rrect(ctx, x - s, y - s + dy, w + 2 * s, h + 2 * s, r + s)
        set_hex(ctx, "#000000", alpha / 6)
        ctx.fill()


# ------------------------------------------------------------------------------------------------------
# Panel background

def background():
    # 1. chassis: dark warm crinkle paint
    s, ctx = new_surface(W, H)
    ctx.set_source(cairo_linear(0, 0, 0, H, [(0.0, "#221c16"), (0.5, CHASSIS), (1.0, "#16120e")]))
    ctx.paint()
    img = surface_to_pil(s)
    img = textures.apply(img, textures.grain(H, W, 11), 3.2)
    img = textures.apply(img, textures.speckle(H, W, 12), 1.6)

    # 2. header band, brushed
    s, ctx = new_surface(W, H)
    ctx.rectangle(0, 0, W, 61)
    ctx.set_source(cairo_linear(0, 0, 0, 61, [(0.0, "#2e271f"), (0.8, "#221c16"), (1.0, "#1a1511")]))
    ctx.fill()
    header = surface_to_pil(s)
    mask = np.zeros((H, W), np.float32)
    mask[:61, :] = 1.0
    header = textures.apply(header, textures.brushed(H, W, 21, 90), 4.0, mask)
    img.alpha_composite(header)

    # 3. cream faceplate with enamel mottle
    s, ctx = new_surface(W, H)
    plate_path(ctx)
    ctx.set_source(cairo_linear(0, PLATE_TOP, 0, PLATE_BOTTOM, [(0.0, "#efe6cf"), (0.55, CREAM), (1.0, "#e0d4b6")]))
    ctx.fill()
    plate = surface_to_pil(s)
    plate = textures.apply(plate, textures.speckle(H, W, 31), 2.4)
    # drop shadow of the plate on the chassis
    s, ctx = new_surface(W, H)
    for k in range(8):
        ctx.save()
        ctx.translate(0, 2.5)
        plate_path(ctx, -k * 0.9)
        set_hex(ctx, "#000000", 0.07)
        ctx.fill()
        ctx.restore()
    img.alpha_composite(surface_to_pil(s))
    img.alpha_composite(plate)

    # 4. wood cheeks
    s, ctx = new_surface(W, H)
    for x0 in (0, W - CHEEK):
        ctx.rectangle(x0, 0, CHEEK, H)
        ctx.set_source(cairo_linear(x0, 0, x0 + CHEEK, 0, [(0.0, "#2a170d"), (0.5, "#4a2c18"), (1.0, "#26150c")]))
        ctx.fill()
    cheeks = surface_to_pil(s)
    cmask = np.zeros((H, W), np.float32)
    cmask[:, :CHEEK] = 1.0
    cmask[:, W - CHEEK:] = 1.0
    cheeks = textures.apply(cheeks, textures.wood(H, W, 41), 9.0, cmask)
    img.alpha_composite(cheeks)

    # 5. details drawn straight on the composed picture
    surf, data = pil_to_surface(img)
    ctx = cairo.Context(surf)
    details(ctx)
    surf.flush()
    img = surface_to_pil(surf)
    img = textures.vignette(img, 0.35)
    save_png(img.convert("RGB"), os.path.join(OUT, "BG.png"))


def details(ctx):
    # header: a pair of pinstripes in the scope colours, and a shadow line
    ctx.rectangle(CHEEK, 61, W - 2 * CHEEK, 2)
    set_hex(ctx, "#000000", 0.55)
    ctx.fill()
    for y, col in ((55.0, RED), (58.0, LAMP)):
        ctx.rectangle(CHEEK, y, W - 2 * CHEEK, 1.6)
        set_hex(ctx, col, 0.85)
        ctx.fill()
    ctx.rectangle(CHEEK, 0, W - 2 * CHEEK, 1.0)
    set_hex(ctx, "#ffffff", 0.07)
    ctx.fill()

    # faceplate edge: light on the upper edges, dark hairline all round
    plate_path(ctx)
    ctx.set_line_width(1.2)
    set_hex(ctx, "#4a3f30", 0.9)
    ctx.stroke()
    plate_path(ctx, 1.5)
    ctx.set_line_width(1.0)
    ctx.set_source(cairo_linear(0, PLATE_TOP, 0, PLATE_BOTTOM, [(0.0, "#ffffff", 0.75), (0.4, "#ffffff", 0.12),
                                                                (1.0, "#000000", 0.10)]))
    ctx.stroke()

    # screws in the plate corners
    for x, y, a in ((PLATE_LEFT + 12, PLATE_TOP + 12, 20), (PLATE_RIGHT - 12, PLATE_TOP + 12, 70),
                    (PLATE_LEFT + 12, NOTCH_Y - 12, 110), (PLATE_RIGHT - 12, PLATE_BOTTOM - 12, 160)):
        screw(ctx, x, y, 4.6, a)

    # slider slots
    for key in ("instability", "warble_width", "intensity"):
        x, y, w, h = LAYOUT[key]
        recess(ctx, x - 4, y - 4, w + 8, h + 8, (h + 8) / 2)

    # number-box seats: a faint shadow under each box on the plate
    for x, y, w, h in PANEL_BOXES:
        soft_shadow_rect(ctx, x + 1, y + 1, w - 2, h - 2, 4, spread=3, alpha=0.25, dy=1.5)

    # engraved captions
    x, y, w, h = LAYOUT["intensity"]
    engrave_text(ctx, "INTENSITY", x + w / 2, 92, 19, tracking=2.2)
    rule(ctx, 42, 215, 326)

    # instability type selector: a small engraved frame
    x, y, w, h = LAYOUT["instability_types"]
    cairo_rrect(ctx, x - 5, y - 6, w + 10, h + 12, 8)
    ctx.set_line_width(1.0)
    set_hex(ctx, "#ffffff", 0.5)
    ctx.save()
    ctx.translate(0, 1)
    cairo_rrect(ctx, x - 5, y - 6, w + 10, h + 12, 8)
    ctx.stroke()
    ctx.restore()
    cairo_rrect(ctx, x - 5, y - 6, w + 10, h + 12, 8)
    set_hex(ctx, ENGRAVE, 0.45)
    ctx.stroke()

    # big knobs: seat shadow and the ends of the scale
    for key in ("warble_knob", "flutter_knob"):
        x, y, w, h = LAYOUT[key]
        cx, cy, r = x + w / 2, y + h / 2, w / 2
        soft_shadow_circle(ctx, cx, cy, r - 1, spread=6, alpha=0.30, dy=2.5)
        for value, deg in (("0", math.degrees(3.85)), ("100", math.degrees(8.7))):
            px, py = polar(cx, cy, r * 1.06, deg)
            engrave_text(ctx, value, px, py, 15, tracking=0.5)

    # scope window
    x, y, w, h = LAYOUT["display"]
    dark_recess(ctx, x - 4, y - 4, w + 8, h + 8, 19)

    # the warble name plate rests across the plate edge
    x, y, w, h = LAYOUT["warble_plate"]
    soft_shadow_rect(ctx, x, y, w, h, 6, spread=5, alpha=0.45, dy=2.5)
    x, y, w, h = LAYOUT["flutter_plate"]
    soft_shadow_rect(ctx, x, y, w, h, 6, spread=5, alpha=0.35, dy=2.5)

    # flutter-type key bed on the chassis
    x, y, w, h = LAYOUT["flutter_types"]
    cairo_rrect(ctx, x - 6, y - 2, w + 12, h + 4, 10)
    ctx.set_source(cairo_linear(0, y, 0, y + h, [(0.0, "#070605"), (1.0, "#14100d")]))
    ctx.fill()
    cairo_rrect(ctx, x - 6, y - 2, w + 12, h + 4, 10)
    ctx.set_line_width(1.0)
    set_hex(ctx, "#ffffff", 0.07)
    ctx.stroke()
    painted_text(ctx, "TAPE FLUTTER", x + w / 2, 75, 19, tracking=3.0)

    # speed sections on the chassis
    for key, title in (("warble_speed", "WARBLE SPEED"), ("flutter_speed", "FLUTTER SPEED")):
        x, y, w, h = LAYOUT[key]
        cx, cy, r = x + w / 2, y + h / 2, w / 2
        soft_shadow_circle(ctx, cx, cy, r, spread=7, alpha=0.5, dy=2.5)
        painted_text(ctx, title, cx, 641, 19, tracking=3.0)
        # the short end of the speed range turns fastest
        for text, deg in (("FAST", math.degrees(3.85)), ("SLOW", math.degrees(8.7))):
            px, py = polar(cx, cy, r * 1.17, deg)
            painted_text(ctx, text, px, py, 13, colour=mix(AMBER_TEXT, CHASSIS, 0.25), tracking=1.2)
        mx, my, mw, mh = LAYOUT["warble_mode" if key == "warble_speed" else "flutter_mode"]
        soft_shadow_rect(ctx, mx, my, mw, mh, mh / 2, spread=4, alpha=0.5, dy=2)
    # a thin divider above the flutter speed
    ctx.rectangle(1322, 338, 280, 1)
    set_hex(ctx, "#000000", 0.6)
    ctx.fill()
    ctx.rectangle(1322, 339, 280, 1)
    set_hex(ctx, "#ffffff", 0.06)
    ctx.fill()

    # tone-section bay
    x, y, w, h = LAYOUT["tone"]
    ctx.rectangle(x - 2, y - 1, w + 4, h + 1)
    set_hex(ctx, "#070605")
    ctx.fill()


def rule(ctx, x0, y, x1):
    ctx.rectangle(x0, y + 1, x1 - x0, 1)
    set_hex(ctx, "#ffffff", 0.5)
    ctx.fill()
    ctx.rectangle(x0, y, x1 - x0, 1)
    set_hex(ctx, ENGRAVE, 0.35)
    ctx.fill()


# ------------------------------------------------------------------------------------------------------
# Tone section strip (its own coordinates: the section's top-left is 0, 0)

TONE = {
    "saturate": layout.in_tone("saturateKnob"),
    "noise": layout.in_tone("noiseKnob"),
    "width": layout.in_tone("widthKnob"),
    "volume": layout.in_tone("volumeKnob"),
    "dark": layout.in_tone("darkBar"),
    "bright": layout.in_tone("brightBar"),
    "power": layout.tone_power_switch(),
}
TONE_BOXES = [layout.in_tone(name) for name in ("darkBox", "brightBox", "saturateBox", "noiseBox", "widthBox",
                                                  "volumeBox")]


def tone_background():
    tone = layout.rect("toneSection")
    w, h = tone.w, tone.h
    s, ctx = new_surface(w, h)
    cairo_rrect(ctx, 0, 0, w, h + 20, 12)
    ctx.set_source(cairo_linear(0, 0, 0, h, [(0.0, "#f0e7d0"), (0.5, CREAM), (1.0, "#dccfae")]))
    ctx.fill()
    img = surface_to_pil(s)
    img = textures.apply(img, textures.speckle(h, w, 51), 2.4)
    surf, data = pil_to_surface(img)
    ctx = cairo.Context(surf)
    # bevel
    cairo_rrect(ctx, 1, 1, w - 2, h + 20, 11)
    ctx.set_line_width(1.2)
    ctx.set_source(cairo_linear(0, 0, 0, h, [(0.0, "#ffffff", 0.8), (0.3, "#ffffff", 0.1), (1.0, "#ffffff", 0.0)]))
    ctx.stroke()
    cairo_rrect(ctx, 0.5, 0.5, w - 1, h + 20, 12)
    set_hex(ctx, "#4a3f30", 0.9)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # knob seats
    for key in ("saturate", "noise", "width", "volume"):
        x, y, kw, kh = TONE[key]
        cx, cy, r = x + kw / 2, y + kh / 2, kw / 2
        soft_shadow_circle(ctx, cx, cy, r, spread=4, alpha=0.3, dy=2)
    # bar slots
    for key in ("dark", "bright"):
        x, y, bw, bh = TONE[key]
        recess(ctx, x - 4, y - 4, bw + 8, bh + 8, 13)
    # number-box seats
    for x, y, bw, bh in TONE_BOXES:
        soft_shadow_rect(ctx, x + 1, y + 1, bw - 2, bh - 2, 4, spread=3, alpha=0.25, dy=1.5)
    # power switch seat and its captions
    x, y, pw, ph = TONE["power"]
    cx, cy = x + pw / 2, y + ph / 2
    soft_shadow_circle(ctx, cx, cy, pw / 2, spread=5, alpha=0.4, dy=2)
    engrave_text(ctx, "TONE", cx - 52, cy, 24, tracking=3.0, anchor="end")
    engrave_text(ctx, "ON", cx + 52, cy, 24, tracking=3.0, anchor="start")
    # group dividers
    for x in (268, 777):
        ctx.rectangle(x + 1, 40, 1, 170)
        set_hex(ctx, "#ffffff", 0.5)
        ctx.fill()
        ctx.rectangle(x, 40, 1, 170)
        set_hex(ctx, ENGRAVE, 0.35)
        ctx.fill()
    # screws
    for x, y in ((14, 14), (w - 14, 14)):
        screw(ctx, x, y, 4.6, 45)
    surf.flush()
    save_png(surface_to_pil(surf), os.path.join(OUT, "ToneControl_BG.png"))


# ------------------------------------------------------------------------------------------------------
# Oscilloscope

def display_background():
    screen = layout.rect("scopeDisplay")
    w, h = screen.w, screen.h
    s, ctx = new_surface(w, h)
    cairo_rrect(ctx, 0, 0, w, h, 16)
    set_hex(ctx, "#0a0807")
    ctx.fill()
    cairo_rrect(ctx, 1.5, 1.5, w - 3, h - 3, 14.5)
    ctx.set_source(cairo_linear(0, 0, 0, h, [(0.0, "#2f2821"), (0.5, "#1c1713"), (1.0, "#13100d")]))
    ctx.fill()
    cairo_rrect(ctx, 6, 6, w - 12, h - 12, 11)
    ctx.set_source(cairo_radial(w / 2, h * 0.55, w * 0.6, [(0.0, "#1b1713"), (0.7, "#100d0b"), (1.0, "#070605")]))
    ctx.fill()
    img = surface_to_pil(s)
    m = np.zeros((h, w), np.float32)
    m[6:h - 6, 6:w - 6] = 1.0
    img = textures.apply(img, textures.grain(h, w, 61), 2.0, m)
    surf, data = pil_to_surface(img)
    ctx = cairo.Context(surf)
    # graticule over the trace area
    x0, x1, y0, y1 = 9.12, w - 9.12, 31.92, 31.92 + 208.16
    ctx.set_line_width(1.0)
    for i in range(0, 11):
        x = round(x0 + (x1 - x0) * i / 10) + 0.5
        ctx.move_to(x, y0)
        ctx.line_to(x, y1)
        set_hex(ctx, AMBER, 0.20 if i == 5 else (0.12 if i in (0, 10) else 0.07))
        ctx.stroke()
    for j in range(0, 7):
        y = round(y0 + (y1 - y0) * j / 6) + 0.5
        ctx.move_to(x0, y)
        ctx.line_to(x1, y)
        set_hex(ctx, AMBER, 0.20 if j == 3 else (0.12 if j in (0, 6) else 0.07))
        ctx.stroke()
    # minor ticks on the centre lines
    for i in range(50):
        x = x0 + (x1 - x0) * i / 50
        ctx.move_to(x, (y0 + y1) / 2 - 3)
        ctx.line_to(x, (y0 + y1) / 2 + 3)
    for j in range(30):
        y = y0 + (y1 - y0) * j / 30
        ctx.move_to((x0 + x1) / 2 - 3, y)
        ctx.line_to((x0 + x1) / 2 + 3, y)
    set_hex(ctx, AMBER, 0.16)
    ctx.stroke()
    # legend
    cairo_text(ctx, "WARBLE MODULATION", 22, 19.5, 16, NAME_FONT, 2.0, "start", "middle")
    set_hex(ctx, AMBER_TEXT, 0.9)
    ctx.fill()
    for cx, col, label in ((w - 70, RED, "L"), (w - 38, LAMP, "R")):
        ctx.arc(cx, 19.5, 4.2, 0, 2 * math.pi)
        set_hex(ctx, col)
        ctx.fill()
        cairo_text(ctx, label, cx + 8, 19.5, 16, NAME_FONT, 0, "start", "middle")
        set_hex(ctx, CREAM_TEXT, 0.9)
        ctx.fill()
    cairo_text(ctx, "TIME", w - 22, h - 17.5, 14, NAME_FONT, 2.0, "end", "middle")
    set_hex(ctx, AMBER_TEXT, 0.55)
    ctx.fill()
    ctx.move_to(w - 62, h - 17.5)
    ctx.line_to(w - 110, h - 17.5)
    ctx.move_to(w - 66, h - 20.5)
    ctx.line_to(w - 62, h - 17.5)
    ctx.line_to(w - 66, h - 14.5)
    set_hex(ctx, AMBER_TEXT, 0.55)
    ctx.set_line_width(1.2)
    ctx.stroke()
    for k in range(3):
        ctx.arc(24 + k * 10, h - 17.5, 2.2, 0, 2 * math.pi)
        set_hex(ctx, AMBER, 0.25 + 0.2 * k)
        ctx.fill()
    surf.flush()
    save_png(surface_to_pil(surf), os.path.join(OUT, "Display_BG.png"))


def display_shine():
    screen = layout.rect("scopeDisplay")
    w, h = screen.w, screen.h
    s, ctx = new_surface(w, h)
    # curved glass: a soft diagonal reflection and a bright lip along the top of the window
    ctx.save()
    cairo_rrect(ctx, 6, 6, w - 12, h - 12, 11)
    ctx.clip()
    ctx.move_to(0, 0)
    ctx.line_to(w * 0.55, 0)
    ctx.curve_to(w * 0.42, h * 0.25, w * 0.25, h * 0.42, 0, h * 0.55)
    ctx.close_path()
    ctx.set_source(cairo_linear(0, 0, w * 0.3, h * 0.3, [(0.0, "#ffffff", 0.10), (1.0, "#ffffff", 0.0)]))
    ctx.fill()
    ctx.rectangle(12, 7, w - 24, 2)
    ctx.set_source(cairo_linear(12, 0, w - 12, 0, [(0.0, "#ffffff", 0.0), (0.5, "#ffffff", 0.22),
                                                   (1.0, "#ffffff", 0.0)]))
    ctx.fill()
    # darker corners of a curved screen
    ctx.set_source(cairo_radial(w / 2, h / 2, w * 0.62, [(0.0, "#000000", 0.0), (0.75, "#000000", 0.0),
                                                         (1.0, "#000000", 0.35)]))
    ctx.paint()
    ctx.restore()
    save_png(surface_to_pil(s), os.path.join(OUT, "Display_Shine.png"))


# ------------------------------------------------------------------------------------------------------
# Number boxes: dark windows for the values

def number_box(name, w, h):
    s, ctx = new_surface(w, h)
    cairo_rrect(ctx, 0, 0, w, h, 5)
    ctx.set_source(cairo_linear(0, 0, 0, h, [(0.0, "#050403"), (1.0, "#3b3229")]))
    ctx.fill()
    cairo_rrect(ctx, 1, 1, w - 2, h - 2, 4)
    ctx.set_source(cairo_linear(0, 0, 0, h, [(0.0, "#090706"), (0.35, WINDOW), (1.0, "#1b1612")]))
    ctx.fill()
    ctx.rectangle(4, 2, w - 8, 1)
    set_hex(ctx, "#000000", 0.6)
    ctx.fill()
    ctx.rectangle(5, h - 2.2, w - 10, 1)
    set_hex(ctx, "#ffd9a0", 0.10)
    ctx.fill()
    save_png(surface_to_pil(s), os.path.join(OUT, name))


def main():
    os.makedirs(OUT, exist_ok=True)
    background()
    tone_background()
    display_background()
    display_shine()
    number_box("Numberbox_dB.png", 97, 33)
    number_box("NumberBox_LoHiCut.png", 89, 35)
    number_box("NumberBox_small.png", 59, 33)
    number_box("NumberBox_TimeSync.png", 97, 35)


if __name__ == "__main__":
    main()
