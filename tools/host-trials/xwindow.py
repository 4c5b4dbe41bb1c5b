#!/usr/bin/env python3
"""Looks at X windows for the host trials, with Python's standard library and libX11 only.

  xwindow.py grab WINDOW FILE           writes the window's pixels to FILE (a line "width height stride", then rows
                                        of 32-bit pixels, blue first); WINDOW "root" is the whole screen
  xwindow.py differ BEFORE AFTER X Y W H [AX AY AW AH]
                                        prints how many pixels of the box (less the second box) differ visibly
                                        between two grabs of the screen, and how many were compared
  xwindow.py marked BEFORE AFTER ROWS   prints how many pixels of the top ROWS rows changed, between two grabs, to
                                        the orange of the editor's focus mark
  xwindow.py focus-in WINDOW            exits 0 when the keyboard focus is in WINDOW or a window inside it
"""
import ctypes
import sys


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def open_display():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XGetImage.restype = ctypes.POINTER(XImage)
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    return x, ctypes.c_void_p(display)


def window_size(x, display, window):
    root, w, h = ctypes.c_ulong(), ctypes.c_uint(), ctypes.c_uint()
    px, py, border, depth = ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(), ctypes.c_uint()
    if not x.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(px), ctypes.byref(py), ctypes.byref(w),
                          ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
        sys.exit("no such window")
    return w.value, h.value


def grab(window_id, path):
    x, display = open_display()
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    window = ctypes.c_ulong(x.XDefaultRootWindow(display) if window_id == "root" else int(window_id, 16))
    width, height = window_size(x, display, window)
    image = x.XGetImage(display, window, 0, 0, width, height, ctypes.c_ulong(0xffffffff), 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("cannot read the window's pixels")
    picture = image.contents
    with open(path, "wb") as out:
        out.write(b"%d %d %d\n" % (picture.width, picture.height, picture.bytes_per_line))
        out.write(ctypes.string_at(picture.data, picture.bytes_per_line * picture.height))


def load(path):
    with open(path, "rb") as f:
        width, height, stride = map(int, f.readline().split())
        return width, height, stride, f.read()


def marked(before_path, after_path, rows):
    width, height, stride, before = load(before_path)
    if load(after_path)[:3] != (width, height, stride):
        print(0)
        return
    after = load(after_path)[3]
    count = 0
    for y in range(min(height, int(rows))):
        for i in range(y * stride, y * stride + width * 4, 4):
            if before[i:i + 3] != after[i:i + 3]:
                blue, green, red = after[i], after[i + 1], after[i + 2]
                count += red > green + 50 and green > blue
    print(count)


def differ(before_path, after_path, *box):
    width, height, stride, before = load(before_path)
    after = load(after_path)[3]
    bx, by, bw, bh = (int(v) for v in box[:4])
    ax, ay, aw, ah = (int(v) for v in box[4:]) if len(box) == 8 else (0, 0, 0, 0)
    differing = counted = 0
    for py in range(max(by, 0), min(by + bh, height)):
        for px in range(max(bx, 0), min(bx + bw, width)):
            if ax <= px < ax + aw and ay <= py < ay + ah:
                continue
            counted += 1
            i = py * stride + px * 4
            if any(abs(after[i + c] - before[i + c]) > 40 for c in range(3)):
                differing += 1
    print(differing, counted)


def focus_in(window_id):
    x, display = open_display()
    focused, revert = ctypes.c_ulong(), ctypes.c_int()
    x.XGetInputFocus(display, ctypes.byref(focused), ctypes.byref(revert))
    wanted, current = int(window_id, 16), focused.value
    while current > 1:   # None and PointerRoot are 0 and 1
        if current == wanted:
            sys.exit(0)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(display, ctypes.c_ulong(current), ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)) or parent.value == root.value:
            break
        current = parent.value
    sys.exit(1)


if __name__ == "__main__":
    command, arguments = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    commands = {"grab": (grab, (2,)), "differ": (differ, (6, 10)), "marked": (marked, (3,)), "focus-in": (focus_in, (1,))}
    if command not in commands or len(arguments) not in commands[command][1]:
        sys.exit(__doc__)
    commands[command][0](*arguments)
