"""The notification panel's and rows' art: the card's rounded ends and its divider, the close, "Open Manual",
"Clear All" and "Dismiss" buttons in their three states, the up-to-date face, the unread counter's frame, the
row backgrounds, the unread dot and the 48 x 48 default picture of a notification without one of its own.

The panel is a dark page over the editor with one cool blue accent, so unlike the chassis art these are flat
shapes in greys and blues. Labels are glyph outlines of the bundled Roboto Medium, fitted to the width the
button keeps for them. Every picture keeps its canvas as its bounds (the layout reads only the aspect ratios),
so each begins with the usual unfilled frame; the divider's stroke reaches one pixel past its view box on the
left and above, which makes it measure 696 x 2 as the layout expects.
"""

import math
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from common import ROBOTO_MEDIUM_FONT, Svg, cap_height, circle_d, f2, ops_to_d, rgb, rrect_d, text_ops, \
    text_width  # noqa: E402

OUT = os.path.join(os.path.dirname(HERE), "notifications")

CARD = "#161617"
DIVIDER = "#3D3D3D"
WHITE = "#FEFEFF"
BLUE = "#366FF5"
BLUE_DEEP = "#4645F3"
BLUE_LIGHT = "#7BA3FF"


def label(svg, text, x0, x1, cy, fill):
    """Text as outlines, scaled so that it spans x0 to x1, capitals centred on cy."""
    size = (x1 - x0) / text_width(text, 1.0, ROBOTO_MEDIUM_FONT)
    y = cy + cap_height(size, ROBOTO_MEDIUM_FONT) / 2
    svg.path(ops_to_d(text_ops(text, x0, y, size, ROBOTO_MEDIUM_FONT)), fill=fill)


def cap(mirrored):
    w, h, r = 22.0, 501.0, 13.0
    svg = Svg(w, h)
    if mirrored:
        d = "M0 0H%s A%s %s 0 0 1 %s %sV%s A%s %s 0 0 1 %s %sH0Z" % (
            f2(w - r), f2(r), f2(r), f2(w), f2(r), f2(h - r), f2(r), f2(r), f2(w - r), f2(h))
    else:
        d = "M%s 0H%s V%s H%s A%s %s 0 0 1 0 %sV%s A%s %s 0 0 1 %s 0Z" % (
            f2(r), f2(w), f2(h), f2(r), f2(r), f2(r), f2(h - r), f2(r), f2(r), f2(r), f2(r))
    svg.path(d, fill=CARD)
    return svg


def divider():
    svg = Svg(695.0, 1.0)
    svg.line(695.0, 0.0, -1.0, 0.0, stroke=DIVIDER, width=2.0, cap="butt")
    return svg


def close_button(frame, cross):
    svg = Svg(30.0, 30.0)
    svg.path(rrect_d(0.5, 0.5, 29.0, 29.0, 5.5), stroke=frame, width=1.0)
    # Two bars with round ends from (8, 8) to (22, 22): the ends' rounding reaches exactly to those corners.
    t = 2.4
    a, b = 8.0 + t / 2 / math.sqrt(2), 22.0 - t / 2 / math.sqrt(2)
    svg.line(a, a, b, b, stroke=cross, width=t)
    svg.line(a, b, b, a, stroke=cross, width=t)
    return svg


def book_icon(svg, colour):
    # An open book between x 13 and 32: two pages meeting at the spine.
    width = 2.02105
    attrs = 'stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (colour, f2(width))
    svg.raw('<path d="M22.5 15.5C20 13.8 16.8 13.2 14 13.6V27.6C16.8 27.2 20 27.8 22.5 29.5Z" fill="none" %s/>' % attrs)
    svg.raw('<path d="M22.5 15.5C25 13.8 28.2 13.2 31 13.6V27.6C28.2 27.2 25 27.8 22.5 29.5" fill="none" %s/>' % attrs)


def manual_button(state):
    svg = Svg(172.0, 43.0)
    if state == "down":
        svg.path(rrect_d(0.0, 0.0, 172.0, 43.0, 9.0), fill=BLUE)
    else:
        fill = svg.linear([(0.0, "#4645F3"), (1.0, "#2E34E1")])
        top, bottom = ("#5B5AF5", "#2B32E3") if state == "normal" else ("#7BA3FF", "#366FF5")
        outline = svg.linear([(0.0, top), (1.0, bottom)])
        svg.path(rrect_d(0.5, 0.5, 171.0, 42.0, 8.5), fill=fill, stroke=outline, width=1.0)
    book_icon(svg, WHITE)
    label(svg, "Open Manual", 44.0, 160.0, 21.5, WHITE)
    return svg


def clear_all_button(state):
    svg = Svg(129.0, 43.0)
    outline = {"normal": BLUE_DEEP, "over": BLUE, "down": BLUE_LIGHT}[state]
    ink = BLUE_LIGHT if state == "down" else BLUE
    svg.path(rrect_d(1.0, 1.0, 127.0, 41.0, 8.0), stroke=outline, width=2.0)
    # Three list lines growing shorter, as if being swept away: x 17 to 30, y 16 to 27.
    svg.path(rrect_d(17.0, 16.0, 13.0, 2.6, 1.3) + rrect_d(17.0, 20.2, 9.5, 2.6, 1.3)
             + rrect_d(17.0, 24.4, 6.0, 2.6, 1.3), fill=ink)
    label(svg, "Clear All", 40.0, 110.0, 21.5, ink)
    return svg


def dismiss_button(state):
    svg = Svg(98.0, 39.0)
    outline = {"normal": "#383838", "over": "#9E9999", "down": "#D9D9D9"}[state]
    ink = "#A5A5A5" if state == "down" else "#7E7E7E"
    svg.path(rrect_d(1.0, 1.0, 96.0, 37.0, 8.0), stroke=outline, width=2.0)
    label(svg, "Dismiss", 15.0, 84.0, 19.5, ink)
    return svg


def up_to_date_face():
    svg = Svg(98.0, 89.0)
    face = "#2F71F1"
    svg.path(circle_d(18.3, 14.3, 14.3) + circle_d(78.5, 14.3, 14.3), fill=face)
    # The smile: a thick band between two arcs, its ends rounded.
    t = 11.0
    x0, x1, top = 12.0, 86.0, 44.0
    r = (x1 - x0) / 2
    outer = "M%s %sA%s %s 0 0 0 %s %s" % (f2(x0), f2(top), f2(r), f2(r * 0.9), f2(x1), f2(top))
    svg.raw('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (outer, face, f2(t)))
    return svg


def counter_badge():
    svg = Svg(48.0, 36.0)
    svg.path(rrect_d(0.5, 0.5, 47.0, 35.0, 5.5), stroke="#505056", width=1.0)
    return svg


def row_background(hovered):
    svg = Svg(644.0, 152.0)
    if hovered:
        outline = svg.linear([(0.0, BLUE), (1.0, "#3E40F5")])
        svg.path(rrect_d(1.0, 1.0, 642.0, 150.0, 11.0), fill="#202022", stroke=outline, width=2.0)
    else:
        svg.path(rrect_d(0.5, 0.5, 643.0, 151.0, 11.5), fill="#212123", stroke="#2F2F33", width=1.0)
    return svg


def unread_dot():
    svg = Svg(12.0, 12.0)
    svg.path(circle_d(6.0, 6.0, 6.0), fill=svg.linear([(0.0, "#5354F6"), (1.0, "#3E40F5")]))
    return svg


def default_picture(path):
    """A blue emblem on a dark rounded square: a ring with a swaying line through it."""
    size = 48
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(s)

    def rounded(x, y, w, h, r):
        ctx.new_sub_path()
        ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
        ctx.close_path()

    rounded(0, 0, size, size, 9)
    ctx.set_source_rgb(*rgb("#1B1B1E"))
    ctx.fill()
    ctx.set_source_rgb(*rgb("#2F71F1"))
    ctx.set_line_width(3.0)
    ctx.arc(24, 24, 14, 0, 2 * math.pi)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(3.2)
    for i in range(41):
        x = 13 + i * 22 / 40.0
        y = 24 - 5.5 * math.sin((x - 13) / 22.0 * 2 * math.pi)
        (ctx.move_to if i == 0 else ctx.line_to)(x, y)
    ctx.stroke()
    s.write_to_png(path)


def all_pictures():
    yield "Notifications_LeftCap.svg", cap(False)
    yield "Notifications_RightCap.svg", cap(True)
    yield "Notifications_Divider.svg", divider()
    for state, frame, cross in (("Normal", "#2F2F32", "#414453"), ("Over", "#9E9999", "#9E9E9E"),
                                ("Down", "#535353", "#7E7E7E")):
        yield "Notifications_Close_%s.svg" % state, close_button(frame, cross)
    for state in ("normal", "over", "down"):
        yield "Notifications_Manual_%s.svg" % state.capitalize(), manual_button(state)
        yield "Notifications_ClearAll_%s.svg" % state.capitalize(), clear_all_button(state)
        yield "Notifications_Dismiss_%s.svg" % state.capitalize(), dismiss_button(state)
    yield "Notifications_UpToDate.svg", up_to_date_face()
    yield "Notifications_Badge.svg", counter_badge()
    yield "Notifications_Row.svg", row_background(False)
    yield "Notifications_Row_Hover.svg", row_background(True)
    yield "Notifications_UnreadDot.svg", unread_dot()


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, svg in all_pictures():
        svg.write(os.path.join(OUT, name))
    default_picture(os.path.join(OUT, "Notifications_DefaultPicture.png"))


if __name__ == "__main__":
    main()
