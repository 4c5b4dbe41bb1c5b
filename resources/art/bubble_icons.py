"""The notification bubble's two pictures: the blue speech bubble that hangs under the product logo and the bell
drawn on it beside the unread count.

The bubble is one filled path: a rounded body over the lower part of its view box with a short pointer at the top
centre that points up at the logo. The bell is an outline (its shell with the clapper below it) filled in the
light grey the program draws the count in, so bell and number read as one label. Both begin with the unfilled
frame over their view box like the rest of the art, so the program's width-to-height ratio of a picture is the
ratio of its view box.
"""

from common import Svg, f2

BUBBLE_BLUE = "#2F71F1"
BELL_GREY = "#E7E7E7"


def bubble_background():
    w, h = 90.0, 75.0
    svg = Svg(w, h)
    top, bottom = 13.5, 74.3
    left, right = 0.7, w - 0.7
    r = 12.0
    cx = w / 2
    pointer_half, tip = 9.0, 0.4
    # clockwise from the pointer's left foot: pointer, top right corner, right side, bottom, left side
    d = ("M%s %sL%s %sQ%s %s %s %sL%s %s" % (
        f2(cx - pointer_half), f2(top),
        f2(cx - 1.6), f2(tip + 1.4), f2(cx), f2(tip), f2(cx + 1.6), f2(tip + 1.4),
        f2(cx + pointer_half), f2(top)))
    d += "L%s %sA%s %s 0 0 1 %s %s" % (f2(right - r), f2(top), f2(r), f2(r), f2(right), f2(top + r))
    d += "L%s %sA%s %s 0 0 1 %s %s" % (f2(right), f2(bottom - r), f2(r), f2(r), f2(right - r), f2(bottom))
    d += "L%s %sA%s %s 0 0 1 %s %s" % (f2(left + r), f2(bottom), f2(r), f2(r), f2(left), f2(bottom - r))
    d += "L%s %sA%s %s 0 0 1 %s %sZ" % (f2(left), f2(top + r), f2(r), f2(r), f2(left + r), f2(top))
    svg.path(d, fill=BUBBLE_BLUE)
    return svg


def _d(commands):
    """Path data from (letter, x, y, ...) tuples."""
    return "".join(c[0] + " ".join(f2(v) for v in c[1:]) for c in commands) + "Z"


def bell_icon():
    w, h = 27.0, 33.0
    svg = Svg(w, h)
    cx = w / 2
    # The shell's outer outline: the knob on top, the dome, straight sides flaring out to the rim.
    outer = _d([("M", cx - 1.8, 3.4), ("A", 1.8, 1.8, 0, 0, 1, cx + 1.8, 3.4),
                ("C", cx + 6.8, 4.3, cx + 9.2, 7.6, cx + 9.2, 12.0), ("L", cx + 9.2, 19.6),
                ("C", cx + 9.2, 22.4, cx + 12.6, 23.6, cx + 12.6, 25.2), ("L", cx + 12.6, 26.8),
                ("L", cx - 12.6, 26.8), ("L", cx - 12.6, 25.2),
                ("C", cx - 12.6, 23.6, cx - 9.2, 22.4, cx - 9.2, 19.6), ("L", cx - 9.2, 12.0),
                ("C", cx - 9.2, 7.6, cx - 6.8, 4.3, cx - 1.8, 3.4)])
    # The hollow inside, so the shell is an outline of even thickness.
    inner = _d([("M", cx, 5.9), ("C", cx + 4.6, 5.9, cx + 6.6, 8.8, cx + 6.6, 12.0), ("L", cx + 6.6, 20.0),
                ("C", cx + 6.6, 22.0, cx + 8.0, 23.4, cx + 9.0, 24.3), ("L", cx - 9.0, 24.3),
                ("C", cx - 8.0, 23.4, cx - 6.6, 22.0, cx - 6.6, 20.0), ("L", cx - 6.6, 12.0),
                ("C", cx - 6.6, 8.8, cx - 4.6, 5.9, cx, 5.9)])
    svg.path(outer + inner, fill=BELL_GREY, evenodd=True)
    # The clapper: a half disc under the rim.
    svg.path(_d([("M", cx - 4.2, 28.4), ("L", cx + 4.2, 28.4), ("A", 4.2, 4.2, 0, 0, 1, cx - 4.2, 28.4)]),
             fill=BELL_GREY)
    return svg


def all_icons():
    """Both pictures with the file names they are saved under."""
    return [("Notification_Bubble.svg", bubble_background()), ("Notification_Bell.svg", bell_icon())]
