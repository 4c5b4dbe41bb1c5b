#!/usr/bin/env python3
"""Writes the seed inputs of the notification picture fuzzer into picture-corpus/: small PNGs (palette, grey,
RGBA), JPEGs (baseline, progressive, greyscale), GIFs (plain, interlaced, transparent, two frames) and
a PNG whose header claims 1,000,000 x 1,000,000 pixels. Needs Debian's python3-pil. Run it from any folder."""

import io
import pathlib
import struct
import zlib

from PIL import Image

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "picture-corpus"


def picture(mode, size=(12, 9)):
    im = Image.new("RGBA", size)
    for y in range(size[1]):
        for x in range(size[0]):
            im.putpixel((x, y), (x * 20 % 256, y * 28 % 256, (x * y * 7) % 256, 255 if (x + y) % 5 else 90))
    return im.convert(mode)


def encoded(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


def chunk(kind, content):
    return struct.pack(">I", len(content)) + kind + content + struct.pack(">I", zlib.crc32(kind + content))


def png_claiming(width, height):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(4000)))
            + chunk(b"IEND", b""))


def main():
    OUT.mkdir(exist_ok=True)
    seeds = {
        "rgba.png": encoded(picture("RGBA"), "PNG"),
        "palette.png": encoded(picture("P"), "PNG"),
        "grey.png": encoded(picture("L"), "PNG"),
        "baseline.jpg": encoded(picture("RGB"), "JPEG", quality=60),
        "progressive.jpg": encoded(picture("RGB"), "JPEG", quality=60, progressive=True),
        "grey.jpg": encoded(picture("L"), "JPEG", quality=60),
        "plain.gif": encoded(picture("P"), "GIF"),
        "interlaced.gif": encoded(picture("P"), "GIF", interlace=True),
        "transparent.gif": encoded(picture("P"), "GIF", transparency=0),
        "frames.gif": encoded(picture("P"), "GIF", save_all=True, append_images=[picture("P").rotate(90)]),
        "claims-a-million.png": png_claiming(1000000, 1000000),
    }
    for name, data in seeds.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
