"""Where the editor places its controls on the 1628 x 662 design canvas, read from the editor's own table
(panel/PanelLayout.h), so that the art is drawn around the controls where they really are.

Python's standard library only: the tests read the table too.
"""

import collections
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = os.path.join(os.path.dirname(os.path.dirname(HERE)), "panel")
TABLE = os.path.join(PANEL, "PanelLayout.h")
CANVAS = os.path.join(PANEL, "DesignCanvas.h")

Rect = collections.namedtuple("Rect", "x y w h")

_DECLARATION = re.compile(r"\bDesignRect\s+\w+\s*[{=(]")
_ENTRY = re.compile(r"^\s*inline constexpr DesignRect (\w+) \{ (-?\d+), (-?\d+), (-?\d+), (-?\d+) \};\s*(//.*)?$")


def read(path=TABLE):
    """The table's rectangles by name. An entry in any other form than one line of four whole numbers is refused,
    so that no rectangle of the editor's is silently left out."""
    rects = {}
    with open(path, encoding="utf-8") as fh:
        for number, line in enumerate(fh, 1):
            if not _DECLARATION.search(line):
                continue
            match = _ENTRY.match(line)
            if match is None:
                raise ValueError("%s:%d: not a one-line entry 'inline constexpr DesignRect name { x, y, w, h };'"
                                 % (path, number))
            name = match.group(1)
            if name in rects:
                raise ValueError("%s:%d: '%s' appears twice" % (path, number, name))
            rects[name] = Rect(*(int(v) for v in match.group(2, 3, 4, 5)))
    if not rects:
        raise ValueError("%s: no layout entries" % path)
    return rects


def read_canvas(path=CANVAS):
    """The design canvas's width and height (the size of the panel's background picture)."""
    with open(path, encoding="utf-8") as fh:
        text = fh.read()
    sides = [re.search(r"static constexpr int %s = (\d+);" % side, text) for side in ("width", "height")]
    if None in sides:
        raise ValueError("%s: no 'static constexpr int width = ...;' and 'height = ...;'" % path)
    return tuple(int(side.group(1)) for side in sides)


RECTS = read()
W, H = read_canvas()


def rect(name):
    """A control's rectangle on the design canvas."""
    return RECTS[name]


def in_tone(name):
    """A control's rectangle in the tone section's own coordinates, whose origin is the section's top-left corner
    at design size."""
    r, tone = RECTS[name], RECTS["toneSection"]
    return Rect(r.x - tone.x, r.y - tone.y, r.w, r.h)


def tone_power_switch():
    """The power switch in the tone section's coordinates: the section places it itself, centred, 0.28 of the
    section high, its centre 0.16 of the height below the top (ToneControlSection::resized)."""
    tone = RECTS["toneSection"]
    side = int(0.28 * tone.h)
    y = int(0.02 * tone.h + 0.28 * tone.h * 0.5) - side // 2
    return Rect(tone.w // 2 - side // 2, y, side, side)
