"""Shared pieces of the artwork generators: palette, lettering from the bundled fonts, a small SVG writer
and helpers for drawing with cairo.

Everything is drawn with light from the top: highlights on upper edges, shadows below. Colours that the
program itself draws over the art (names, values, arcs, ticks) are fixed elsewhere; the art is made so
that those stay readable: dark names sit on cream enamel, light values in dark windows.
"""

import math
import os

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
FONTS = os.path.join(RESOURCES, "fonts")

# ------------------------------------------------------------------------------------------------------
# Palette

CHASSIS = "#1c1712"
CHASSIS_DARK = "#110e0b"
CHASSIS_LIGHT = "#2b241d"
CREAM = "#e9dec4"
CREAM_LIGHT = "#f5eedb"
CREAM_SHADE = "#d3c4a1"
CREAM_DEEP = "#bfae88"
ENGRAVE = "#4a443c"         # engraved lettering on cream, close to the program's own name colour
BRASS_LIGHT = "#e2c48a"
BRASS = "#b8945a"
BRASS_DARK = "#7a5a2e"
BAKELITE_LIGHT = "#4b4038"
BAKELITE = "#2a231e"
BAKELITE_DARK = "#120e0b"
AMBER = "#f2b35e"
AMBER_TEXT = "#e0a955"
CREAM_TEXT = "#ecdfc2"
LAMP = "#ff8552"            # scope trace colour 2, also the lamps
LAMP_GLOW = "#ffb070"
RED = "#d16666"             # scope trace colour 1
LAMP_OFF = "#5a3a22"
WINDOW = "#120f0d"
SIGN_LIT = "#edc498"


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    ca, cb = rgb(a), rgb(b)
    c = [ca[i] + (cb[i] - ca[i]) * t for i in range(3)]
    return "#%02x%02x%02x" % tuple(int(round(v * 255)) for v in c)


# ------------------------------------------------------------------------------------------------------
# Lettering: glyph outlines straight from the bundled font files, so the art does not depend on what
# fonts the machine has installed.

NAME_FONT = os.path.join(FONTS, "HushLabel_Regular.ttf")
VALUE_FONT = os.path.join(FONTS, "IBM3270_Regular.ttf")
SANS_FONT = os.path.join(FONTS, "Manrope_Medium.ttf")
ROBOTO_FONT = os.path.join(FONTS, "Roboto_Regular.ttf")
ROBOTO_MEDIUM_FONT = os.path.join(FONTS, "Roboto_Medium.ttf")

_fonts = {}


def _font(path):
    if path not in _fonts:
        _fonts[path] = TTFont(path)
    return _fonts[path]


class _Recorder(BasePen):
    def __init__(self, glyph_set, transform):
        super().__init__(glyph_set)
        self.ops = []
        self.t = transform

    def _p(self, pt):
        return self.t(pt[0], pt[1])

    def _moveTo(self, p):
        self.ops.append(("M", [self._p(p)]))

    def _lineTo(self, p):
        self.ops.append(("L", [self._p(p)]))

    def _curveToOne(self, p1, p2, p3):
        self.ops.append(("C", [self._p(p1), self._p(p2), self._p(p3)]))

    def _qCurveToOne(self, p1, p2):
        # quadratic to cubic
        x0, y0 = self._current_pt()
        q1 = self._p(p1)
        q2 = self._p(p2)
        c1 = (x0 + 2.0 / 3.0 * (q1[0] - x0), y0 + 2.0 / 3.0 * (q1[1] - y0))
        c2 = (q2[0] + 2.0 / 3.0 * (q1[0] - q2[0]), q2[1] + 2.0 / 3.0 * (q1[1] - q2[1]))
        self.ops.append(("C", [c1, c2, q2]))

    def _current_pt(self):
        for op, pts in reversed(self.ops):
            if op != "Z":
                return pts[-1]
        return (0.0, 0.0)

    def _closePath(self):
        self.ops.append(("Z", []))

    def _endPath(self):
        pass


# The editor sets the name face with an extra kerning of -0.25 times its height (the face is spaced for
# it); the art sets it the same way, so "tracking" is always what comes on top of that.
NAME_KERNING = -0.25


def _tracking(font, size, tracking):
    return tracking + (NAME_KERNING * size if font == NAME_FONT else 0.0)


def text_width(text, size, font=NAME_FONT, tracking=0.0):
    tracking = _tracking(font, size, tracking)
    f = _font(font)
    upm = f["head"].unitsPerEm
    cmap = f.getBestCmap()
    hmtx = f["hmtx"]
    w = 0.0
    for i, ch in enumerate(text):
        g = cmap.get(ord(ch))
        if g is None:
            g = cmap.get(ord(ch.upper()), ".notdef")
        w += hmtx[g][0] * size / upm
        if i < len(text) - 1:
            w += tracking
    return w


def cap_height(size, font=NAME_FONT):
    f = _font(font)
    upm = f["head"].unitsPerEm
    os2 = f["OS/2"]
    ch = getattr(os2, "sCapHeight", 0) or int(0.7 * upm)
    return ch * size / upm


def text_ops(text, x, y, size, font=NAME_FONT, tracking=0.0, anchor="start", baseline="alphabetic"):
    """Outline of a line of text as path operations in a y-down space.

    x, y: position of the anchor point; anchor "start", "middle" or "end"; baseline "alphabetic" puts y on
    the baseline, "middle" centres the capitals on y."""
    f = _font(font)
    upm = f["head"].unitsPerEm
    cmap = f.getBestCmap()
    hmtx = f["hmtx"]
    gs = f.getGlyphSet()
    track = _tracking(font, size, tracking)
    s = size / upm
    w = text_width(text, size, font, tracking)
    if anchor == "middle":
        x -= w / 2
    elif anchor == "end":
        x -= w
    if baseline == "middle":
        y += cap_height(size, font) / 2
    ops = []
    pen_x = x
    for ch in text:
        g = cmap.get(ord(ch))
        if g is None:
            g = cmap.get(ord(ch.upper()), ".notdef")
        ox = pen_x
        rec = _Recorder(gs, lambda gx, gy, ox=ox: (ox + gx * s, y - gy * s))
        gs[g].draw(rec)
        ops.extend(rec.ops)
        pen_x += hmtx[g][0] * s + track
    return ops


def ops_to_d(ops, precision=2):
    fmt = "%%.%df" % precision

    def n(v):
        t = fmt % v
        if "." in t:
            t = t.rstrip("0").rstrip(".")
        return "0" if t in ("-0", "") else t

    parts = []
    for op, pts in ops:
        parts.append(op + " ".join("%s %s" % (n(px), n(py)) for px, py in pts))
    return "".join(parts)


def cairo_ops(ctx, ops):
    for op, pts in ops:
        if op == "M":
            ctx.move_to(*pts[0])
        elif op == "L":
            ctx.line_to(*pts[0])
        elif op == "C":
            ctx.curve_to(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1])
        elif op == "Z":
            ctx.close_path()


# ------------------------------------------------------------------------------------------------------
# Geometry helpers that give SVG path data

def f2(v):
    t = "%.3f" % v
    t = t.rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


def circle_d(cx, cy, r, clockwise=True):
    """A full circle as four quarter arcs from the top, so its extreme points are exact; clockwise or not
    decides its winding."""
    sweep = 1 if clockwise else 0
    pts = [(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)]
    if not clockwise:
        pts = [pts[0], pts[3], pts[2], pts[1]]
    d = "M%s %s" % (f2(pts[0][0]), f2(pts[0][1]))
    for x, y in pts[1:] + pts[:1]:
        d += "A%s %s 0 0 %d %s %s" % (f2(r), f2(r), sweep, f2(x), f2(y))
    return d + "Z"


def ring_d(cx, cy, r_outer, r_inner):
    """An annulus: outer circle clockwise, inner one counter-clockwise, so it is a ring for both fill rules."""
    return circle_d(cx, cy, r_outer, True) + circle_d(cx, cy, r_inner, False)


def polar(cx, cy, r, deg):
    """Point at radius r and angle deg, 0 pointing up and growing clockwise."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def sector_d(cx, cy, r_outer, r_inner, deg_from, deg_to):
    """An annular sector from deg_from clockwise to deg_to (degrees, 0 up)."""
    span = (deg_to - deg_from) % 360.0
    large = 1 if span > 180 else 0
    x0, y0 = polar(cx, cy, r_outer, deg_from)
    x1, y1 = polar(cx, cy, r_outer, deg_from + span)
    x2, y2 = polar(cx, cy, r_inner, deg_from + span)
    x3, y3 = polar(cx, cy, r_inner, deg_from)
    return ("M%s %sA%s %s 0 %d 1 %s %sL%s %sA%s %s 0 %d 0 %s %sZ" % (
        f2(x0), f2(y0), f2(r_outer), f2(r_outer), large, f2(x1), f2(y1),
        f2(x2), f2(y2), f2(r_inner), f2(r_inner), large, f2(x3), f2(y3)))


def rrect_d(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s %sH%sA%s %s 0 0 1 %s %sV%sA%s %s 0 0 1 %s %sH%sA%s %s 0 0 1 %s %sV%sA%s %s 0 0 1 %s %sZ" % (
        f2(x + r), f2(y), f2(x + w - r), f2(r), f2(r), f2(x + w), f2(y + r), f2(y + h - r), f2(r), f2(r),
        f2(x + w - r), f2(y + h), f2(x + r), f2(r), f2(r), f2(x), f2(y + h - r), f2(y + r), f2(r), f2(r),
        f2(x + r), f2(y)))


# ------------------------------------------------------------------------------------------------------
# SVG writer
#
# Rules that keep every picture safe for JUCE's SVG parser: no masks, no filters, no text elements;
# gradients always in object-bounding-box units (JUCE does not carry user-space gradients through
# transforms); the first element is an unfilled rectangle over the whole view box, so that the drawable's
# bounds are its view box and pictures that are drawn into the same area line up.

class Svg:
    def __init__(self, w, h, natural_scale=1.0, bounds_rect=True):
        self.w, self.h = w, h
        self.natural_scale = natural_scale
        self.defs = []
        self.body = []
        self._ids = 0
        if bounds_rect:
            self.body.append('<rect x="0" y="0" width="%s" height="%s" fill="none"/>' % (f2(w), f2(h)))

    def _id(self, prefix):
        self._ids += 1
        return "%s%d" % (prefix, self._ids)

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = self._id("g")
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            f2(o), c, (' stop-opacity="%s"' % f2(a)) if a < 1 else "") for o, c, a in _stops(stops))
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (
            gid, f2(x1), f2(y1), f2(x2), f2(y2), s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5):
        gid = self._id("g")
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            f2(o), c, (' stop-opacity="%s"' % f2(a)) if a < 1 else "") for o, c, a in _stops(stops))
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (
            gid, f2(cx), f2(cy), f2(r), s))
        return "url(#%s)" % gid

    def path(self, d, fill="none", stroke=None, width=None, opacity=None, evenodd=False, extra=""):
        a = ['d="%s"' % d, 'fill="%s"' % fill]
        if opacity is not None and opacity < 1:
            a.append('fill-opacity="%s"' % f2(opacity))
        if evenodd:
            a.append('fill-rule="evenodd"')
        if stroke:
            a.append('stroke="%s" stroke-width="%s"' % (stroke, f2(width or 1)))
            if opacity is not None and opacity < 1:
                a.append('stroke-opacity="%s"' % f2(opacity))
        if extra:
            a.append(extra)
        self.body.append("<path %s/>" % " ".join(a))

    def circle(self, cx, cy, r, fill="none", stroke=None, width=None, opacity=None):
        a = ['cx="%s" cy="%s" r="%s"' % (f2(cx), f2(cy), f2(r)), 'fill="%s"' % fill]
        if opacity is not None and opacity < 1:
            a.append('fill-opacity="%s"' % f2(opacity))
        if stroke:
            a.append('stroke="%s" stroke-width="%s"' % (stroke, f2(width or 1)))
            if opacity is not None and opacity < 1:
                a.append('stroke-opacity="%s"' % f2(opacity))
        self.body.append("<circle %s/>" % " ".join(a))

    def rect(self, x, y, w, h, rx=0, fill="none", stroke=None, width=None, opacity=None):
        a = ['x="%s" y="%s" width="%s" height="%s"' % (f2(x), f2(y), f2(w), f2(h))]
        if rx:
            a.append('rx="%s" ry="%s"' % (f2(rx), f2(rx)))
        a.append('fill="%s"' % fill)
        if opacity is not None and opacity < 1:
            a.append('fill-opacity="%s"' % f2(opacity))
        if stroke:
            a.append('stroke="%s" stroke-width="%s"' % (stroke, f2(width or 1)))
            if opacity is not None and opacity < 1:
                a.append('stroke-opacity="%s"' % f2(opacity))
        self.body.append("<rect %s/>" % " ".join(a))

    def line(self, x1, y1, x2, y2, stroke, width, opacity=None, cap="round"):
        a = ['x1="%s" y1="%s" x2="%s" y2="%s"' % (f2(x1), f2(y1), f2(x2), f2(y2)),
             'stroke="%s" stroke-width="%s" stroke-linecap="%s"' % (stroke, f2(width), cap)]
        if opacity is not None and opacity < 1:
            a.append('stroke-opacity="%s"' % f2(opacity))
        self.body.append("<line %s/>" % " ".join(a))

    def text(self, text, x, y, size, fill, font=NAME_FONT, tracking=0.0, anchor="start", baseline="alphabetic",
             opacity=None):
        self.path(ops_to_d(text_ops(text, x, y, size, font, tracking, anchor, baseline)), fill=fill,
                  opacity=opacity)

    def group(self, transform):
        self.body.append('<g transform="%s">' % transform)

    def end_group(self):
        self.body.append("</g>")

    def raw(self, s):
        self.body.append(s)

    def write(self, path):
        w, h = self.w, self.h
        nw, nh = w * self.natural_scale, h * self.natural_scale
        # a natural size other than the view box needs preserveAspectRatio for JUCE to apply it
        fit = ' preserveAspectRatio="xMidYMid meet"' if self.natural_scale != 1.0 else ""
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s"%s>' % (
            f2(nw), f2(nh), f2(w), f2(h), fit)]
        if self.defs:
            out.append("<defs>")
            out.extend(self.defs)
            out.append("</defs>")
        out.extend(self.body)
        out.append("</svg>")
        with open(path, "w") as fh:
            fh.write("\n".join(out) + "\n")


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], 1.0
        else:
            yield s


# ------------------------------------------------------------------------------------------------------
# cairo helpers

def set_hex(ctx, colour, alpha=1.0):
    r, g, b = rgb(colour)
    ctx.set_source_rgba(r, g, b, alpha)


def cairo_linear(x0, y0, x1, y1, stops):
    import cairo
    p = cairo.LinearGradient(x0, y0, x1, y1)
    for s in _stops(stops):
        r, g, b = rgb(s[1])
        p.add_color_stop_rgba(s[0], r, g, b, s[2])
    return p


def cairo_radial(cx, cy, r, stops, cx0=None, cy0=None, r0=0.0):
    import cairo
    p = cairo.RadialGradient(cx if cx0 is None else cx0, cy if cy0 is None else cy0, r0, cx, cy, r)
    for s in _stops(stops):
        rr, g, b = rgb(s[1])
        p.add_color_stop_rgba(s[0], rr, g, b, s[2])
    return p


def cairo_rrect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def cairo_text(ctx, text, x, y, size, font=NAME_FONT, tracking=0.0, anchor="start", baseline="alphabetic"):
    ctx.new_path()
    cairo_ops(ctx, text_ops(text, x, y, size, font, tracking, anchor, baseline))


def surface_to_pil(surface):
    from PIL import Image
    w, h = surface.get_width(), surface.get_height()
    surface.flush()
    return Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa", surface.get_stride(), 1)


def pil_to_surface(img):
    import cairo
    img = img.convert("RGBA")
    w, h = img.size
    data = bytearray(img.tobytes("raw", "BGRa"))
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, w, h, w * 4), data


def save_png(img, path):
    img.save(path, "PNG", optimize=True)
