"""The preset bar's and preset browser's icons: save, manage, the four arrows in three states, the browser's
close button, folder and preset rows.

They sit on the bar's dark name field and the browser's dimmed backdrop, so they are drawn as flat glyphs in the
greys the program's own text uses, with one cool accent for the save and manage buttons under the mouse. Like
the rest of the art they use paths, circles and rectangles only and begin with an unfilled frame over the view
box, so that every state of a button fits into its bounds the same way.
"""

import math

from common import Svg, f2, polar, rrect_d

SAVE_MANAGE = {"normal": "#585869", "hover": "#3b8699"}
ARROW_GLYPH = {"normal": "#666666", "hover": "#cccccc", "pressed": "#cccccc"}
TAB = "#1a1a1a"
TAB_RIM = "#333333"
CLOSE = {"normal": "#8d8d8d", "hover": "#c6c6c6"}
FOLDER_FILL = "#ebebeb"
FOLDER_LINE = "#8d8d8d"
PRESET = {"normal": "#4d4d4d", "highlight": "#999999"}


def save_icon(colour):
    w, h = 41.44, 42.22
    svg = Svg(w, h)
    cx = w / 2
    # stem and head of a downward arrow
    stem_w, head_w = 6.2, 21.0
    head_top, tip = 15.5, 29.0
    svg.path("M%s %sL%s %sL%s %sL%s %sL%s %sL%s %sL%s %sZ" % (
        f2(cx - stem_w / 2), f2(1.5), f2(cx + stem_w / 2), f2(1.5), f2(cx + stem_w / 2), f2(head_top),
        f2(cx + head_w / 2), f2(head_top), f2(cx), f2(tip), f2(cx - head_w / 2), f2(head_top),
        f2(cx - stem_w / 2), f2(head_top)), fill=colour, extra='stroke-linejoin="round"')
    # the tray it lands on
    svg.path(rrect_d(2.0, 34.5, w - 4.0, 6.2, 3.1), fill=colour)
    return svg


def manage_icon(colour):
    w, h = 42.36, 42.35
    svg = Svg(w, h)
    t = 4.6           # frame thickness
    r = 7.0           # outer corner radius
    x0, y0, x1, y1 = 1.5, 4.5, 37.8, 40.8
    gap = 17.0        # how far the opening reaches from the top right corner along each side
    # rounded frame, open at the top right: an outer and an inner outline joined at the two ends of the opening
    outer = "M%s %sL%s %sA%s %s 0 0 0 %s %sL%s %sA%s %s 0 0 0 %s %sL%s %sA%s %s 0 0 0 %s %sL%s %s" % (
        f2(x1 - gap), f2(y0), f2(x0 + r), f2(y0), f2(r), f2(r), f2(x0), f2(y0 + r),
        f2(x0), f2(y1 - r), f2(r), f2(r), f2(x0 + r), f2(y1),
        f2(x1 - r), f2(y1), f2(r), f2(r), f2(x1), f2(y1 - r), f2(x1), f2(y0 + gap))
    ri = r - t * 0.6
    inner = "L%s %sL%s %sA%s %s 0 0 1 %s %sL%s %sA%s %s 0 0 1 %s %sL%s %sA%s %s 0 0 1 %s %sL%s %sZ" % (
        f2(x1 - t), f2(y0 + gap), f2(x1 - t), f2(y1 - t - ri), f2(ri), f2(ri), f2(x1 - t - ri), f2(y1 - t),
        f2(x0 + t + ri), f2(y1 - t), f2(ri), f2(ri), f2(x0 + t), f2(y1 - t - ri),
        f2(x0 + t), f2(y0 + t + ri), f2(ri), f2(ri), f2(x0 + t + ri), f2(y0 + t), f2(x1 - gap), f2(y0 + t))
    svg.path(outer + inner, fill=colour)
    # the arrow leaving through the open corner towards the upper right
    svg.line(17.0, 25.5, 36.0, 6.5, stroke=colour, width=t)
    head = 14.0
    tx, ty = 40.6, 1.8
    svg.path("M%s %sL%s %sL%s %sZ" % (f2(tx), f2(ty), f2(tx - head), f2(ty + 1.2), f2(tx - 1.2), f2(ty + head)),
             fill=colour)
    return svg


def arrow_tab(svg, rounded_left, state):
    if rounded_left:
        d = "M10 0L40 0L40 40L10 40A10 10 0 0 1 0 30L0 10A10 10 0 0 1 10 0Z"
    else:
        d = "M0 0L30 0A10 10 0 0 1 40 10L40 30A10 10 0 0 1 30 40L0 40Z"
    if state == "hover":
        svg.path(d, fill=TAB, opacity=0.5)
    elif state == "pressed":
        svg.path(d, fill=TAB_RIM)
        inset = "M11 1L39 1L39 39L11 39A9 9 0 0 1 1 30L1 10A9 9 0 0 1 11 1Z" if rounded_left else \
            "M1 1L29 1A9 9 0 0 1 39 10L39 30A9 9 0 0 1 29 39L1 39Z"
        svg.path(inset, fill=TAB)
        # the pressed key's inner shade, darkest under the top edge
        svg.path(inset, fill=svg.linear([(0.0, "#020202", 0.76), (0.45, "#020202", 0.0)]))


def undo_glyph(svg, colour, mirrored):
    """An open ring travelled counter-clockwise, its arrowhead at the upper left; mirrored it turns clockwise."""
    cx, cy, r = 20.0, 21.0, 9.0
    start, end = 200.0, 300.0          # from low on the ring, up over the top, down to the upper left
    x0, y0 = polar(cx, cy, r, start)
    x1, y1 = polar(cx, cy, r, end)
    arc = "M%s %sA%s %s 0 1 0 %s %s" % (f2(x0), f2(y0), f2(r), f2(r), f2(x1), f2(y1))
    # the head points along the way the ring is travelled at its end
    a = math.radians(end)
    dx, dy = -math.cos(a), -math.sin(a)
    nx, ny = -dy, dx
    tip = (x1 + dx * 5.0, y1 + dy * 5.0)
    left = (x1 - dx * 1.5 + nx * 4.6, y1 - dy * 1.5 + ny * 4.6)
    right = (x1 - dx * 1.5 - nx * 4.6, y1 - dy * 1.5 - ny * 4.6)
    head = "M%s %sL%s %sL%s %sZ" % (f2(tip[0]), f2(tip[1]), f2(left[0]), f2(left[1]), f2(right[0]), f2(right[1]))
    if mirrored:
        svg.group("translate(40 0) scale(-1 1)")
    svg.path(arc, stroke=colour, width=2.6, extra='stroke-linecap="round"')
    svg.path(head, fill=colour)
    if mirrored:
        svg.end_group()


def triangle_glyph(svg, colour, left):
    # outlined triangle, pointing left or right, centred in the tab
    if left:
        d = "M14 20L25 13.2L25 26.8Z"
    else:
        d = "M26 20L15 13.2L15 26.8Z"
    svg.path(d, stroke=colour, width=2.2, extra='stroke-linejoin="round"')


def arrow_icon(kind, state):
    svg = Svg(40.0, 40.0)
    rounded_left = kind in ("Undo", "Previous")
    if state != "normal":
        arrow_tab(svg, rounded_left, state)
    colour = ARROW_GLYPH[state]
    if kind in ("Undo", "Redo"):
        undo_glyph(svg, colour, kind == "Redo")
    else:
        triangle_glyph(svg, colour, kind == "Previous")
    return svg


def close_icon(colour):
    s = 38.56
    svg = Svg(s, s)
    c = s / 2
    svg.circle(c, c, c - 1.0, stroke=colour, width=1.4)
    a = 6.3
    svg.line(c - a, c - a, c + a, c + a, stroke=colour, width=1.6)
    svg.line(c - a, c + a, c + a, c - a, stroke=colour, width=1.6)
    return svg


def folder_closed(opacity):
    w, h = 25.67, 22.0
    svg = Svg(w, h)
    # tab, then the body, which overlaps it only along the tab's lower edge
    svg.path("M0.5 3.2A2.2 2.2 0 0 1 2.7 1L9.2 1L11.8 3.8L11.8 5.2L0.5 5.2Z", fill=FOLDER_FILL, opacity=opacity)
    svg.path(rrect_d(0.5, 6.0, w - 1.0, h - 7.0, 2.2), fill=FOLDER_FILL, opacity=opacity)
    return svg


def folder_open(w, h, width):
    svg = Svg(w, h)
    sx, sy = w / 28.0, h / 24.15
    pts_back = [(1.0, 21.0), (1.0, 3.0), (9.0, 3.0), (11.5, 5.6), (22.5, 5.6), (22.5, 9.2)]
    pts_front = [(1.0, 21.0), (5.6, 9.2), (27.0, 9.2), (22.5, 21.0)]
    d = "M" + "L".join("%s %s" % (f2(x * sx), f2(y * sy)) for x, y in pts_back)
    d += "M" + "L".join("%s %s" % (f2(x * sx), f2(y * sy)) for x, y in pts_front) + "Z"
    svg.path(d, stroke=FOLDER_LINE, width=width, extra='stroke-linejoin="round" stroke-linecap="round"')
    return svg


def preset_icon(colour):
    w, h = 164.0, 140.0
    svg = Svg(w, h)
    # three fader lines, each with its knob at a different place: a small mixing desk
    for y, knob_x in ((28.0, 112.0), (70.0, 52.0), (112.0, 92.0)):
        svg.path(rrect_d(8.0, y - 6.0, w - 16.0, 12.0, 6.0), fill=colour)
        svg.circle(knob_x, y, 21.0, fill=colour)
    return svg


def all_icons():
    """Every icon with the file name it is saved under."""
    out = []
    for state in ("normal", "hover"):
        out.append(("PresetBar_Save_%s.svg" % state.capitalize(), save_icon(SAVE_MANAGE[state])))
        out.append(("PresetBar_Manage_%s.svg" % state.capitalize(), manage_icon(SAVE_MANAGE[state])))
        out.append(("PresetBar_Close_%s.svg" % state.capitalize(), close_icon(CLOSE[state])))
    for kind in ("Undo", "Redo", "Previous", "Next"):
        for state in ("normal", "hover", "pressed"):
            out.append(("PresetBar_%s_%s.svg" % (kind, state.capitalize()), arrow_icon(kind, state)))
    out.append(("PresetBrowser_Folder_Closed.svg", folder_closed(0.75)))
    out.append(("PresetBrowser_Folder_Closed_Hover.svg", folder_closed(1.0)))
    out.append(("PresetBrowser_Folder_Open.svg", folder_open(28.0, 24.15, 1.0)))
    out.append(("PresetBrowser_Folder_Open_Hover.svg", folder_open(26.96, 23.26, 0.96)))
    out.append(("PresetBrowser_Preset.svg", preset_icon(PRESET["normal"])))
    out.append(("PresetBrowser_Preset_Highlight.svg", preset_icon(PRESET["highlight"])))
    return out
