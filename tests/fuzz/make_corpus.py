#!/usr/bin/env python3
"""Writes the seed inputs of the state fuzzer into corpus/: sessions as the plug-in saves them, a factory preset's
bare parameter tree, every kind of value the stream can hold, text that is not UTF-8, and the hostile chunks that once hung or crashed the
state restore. Run it from any folder; it replaces the files it writes and leaves others alone."""

import math
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# Host parameter IDs and values other than the defaults.
VALUES = [
    ("instabilitytype", 1), ("tapefluttertype", 3), ("bright", 37), ("dark", 12), ("flutterspeedsync", 3),
    ("flutterspeedtime", 250), ("flutter", 64), ("instability", 5), ("intensity", 71), ("noise", 9),
    ("saturate", 88), ("volume", -0.8), ("warblespeedsync", 20), ("warblespeedtime", 4321), ("warblewidth", 42),
    ("warble", 77), ("width", 150), ("fluttertimemode", 1), ("tonecontrol", 0), ("warbletimemode", 1),
]


def count(n):
    """JUCE's compressed integer: a byte holding the sign and the byte count, then the bytes, lowest first."""
    if n == 0:
        return b"\0"
    magnitude = abs(n)
    data = magnitude.to_bytes((magnitude.bit_length() + 7) // 8, "little")
    return bytes([len(data) | (0x80 if n < 0 else 0)]) + data


def text(s):
    """A name or text; bytes are taken as they stand, for text that is not UTF-8."""
    return (s if isinstance(s, bytes) else s.encode("utf-8")) + b"\0"


class Binary(bytes):
    pass


def value(v):
    if v is None:
        return b"\0"
    if isinstance(v, bool):
        return count(1) + (b"\x02" if v else b"\x03")
    if isinstance(v, int) and -2**31 <= v < 2**31:
        return count(5) + b"\x01" + struct.pack("<i", v)
    if isinstance(v, int):
        return count(9) + b"\x06" + struct.pack("<q", v)
    if isinstance(v, float):
        return count(9) + b"\x04" + struct.pack("<d", v)
    if isinstance(v, str):
        return count(len(text(v)) + 1) + b"\x05" + text(v)
    if isinstance(v, Binary):
        return count(len(v) + 1) + b"\x08" + bytes(v)
    if isinstance(v, bytes):
        return count(len(text(v)) + 1) + b"\x05" + text(v)
    if isinstance(v, list):
        body = count(len(v)) + b"".join(value(e) for e in v)
        return count(len(body) + 1) + b"\x07" + body
    raise TypeError(v)


def tree(type_name, properties=(), children=()):
    out = text(type_name) + count(len(properties))
    for name, v in properties:
        out += text(name) + value(v)
    out += count(len(children))
    for child in children:
        out += child
    return out


def params(values=VALUES, value_of=float):
    # The parameter state keeps its children sorted by ID.
    return tree("PARAMS", (), [tree("PARAM", [("id", i), ("value", value_of(v))]) for i, v in sorted(values)])


def session(parameter_tree, preset="", modified=False, extra=()):
    properties = tree("ZelkyProperties", [("currentlySelectedPreset", preset),
                                          ("currentlySelectedPresetModified", modified)])
    return tree("ZelkyParamTree", (), [properties, parameter_tree, *extra])


def nested(levels):
    out = b""
    for _ in range(levels):
        out += text("A") + count(0) + count(1)
    return out + text("A") + count(0) + count(0)


SEEDS = {
    "session.bin": session(params(), modified=True),
    "session-with-preset.bin": session(params(), "/tmp/hush-fuzz/Missing.hushswaymachinepreset", True),
    "session-with-internals.bin": session(params(), extra=[tree("PluginSpecificInternals", (), [
        tree("drift", [("paramIndex", 9), ("value", 0.5)])])]),
    "factory-params.bin": params(),
    "foreign-root.bin": tree("SomethingElse", (), [tree("PARAM", [("id", "volume"), ("value", 3.0)])]),
    "nan-values.bin": session(params(value_of=lambda v: math.nan)),
    "nan-texts.bin": params(value_of=lambda v: "nan"),
    "infinite-values.bin": session(params([(i, math.inf if k % 2 else -math.inf) for k, (i, _) in enumerate(VALUES)])),
    "nan-ids.bin": session(tree("PARAMS", (), [tree("PARAM", [("id", math.nan), ("value", 1.0)]),
                                               tree("PARAM", [("id", "volume"), ("value", math.inf)])]),
                           preset=math.nan),
    "two-properties.bin": session(params(), extra=[tree("ZelkyProperties", [("currentlySelectedPreset", "/tmp/x")])]),
    "every-kind.bin": tree("Kinds", [("int", 42), ("int64", 1 << 40), ("yes", True), ("no", False), ("double", 0.25),
                                     ("text", "\u00e9t\u00e9 \u221e"), ("binary", Binary(b"\0\1\2\3")),
                                     ("void", None), ("array", [1, "two", [3.0, None]])],
                           [tree("Child")]),
    "preset-path-not-utf8.bin": session(params(), b"/tmp/hush-fuzz/\xc1\x81c \xed\xa0\x80.hushswaymachinepreset", True),
    "texts-not-utf8.bin": session(
        tree("PARAMS", (), [tree("PARAM", [("id", b"vol\xf4\x90\x80\x80"), ("value", 1.0)]),
                            tree("PARAM", [("id", "width"), ("value", b"\xe2\x82")]),
                            tree(b"\x80PARAM", [("id", "noise"), ("value", 5.0)])]),
        preset=b"\xff", extra=[tree("Kinds", [(b"\xc0\xaf", 1), ("array", [1, b"\xed\xbf\xbf", [b"\xbf"]])])]),
    "twice-named-empty-binaries.bin": tree("A", [("p", Binary(b"")), ("p", Binary(b""))]),
    "count-bomb.bin": b"A\0" + bytes([4, 255, 255, 255, 127]),
    "children-bomb.bin": b"A\0\0" + bytes([4, 255, 255, 255, 127]),
    "binary-bomb.bin": b"A\0" + count(1) + text("p") + bytes([4, 255, 255, 255, 127, 8]),
    "depth-bomb.bin": nested(200),
}


def main():
    corpus = HERE / "corpus"
    corpus.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (corpus / name).write_bytes(data)
    print(f"wrote {len(SEEDS)} seeds to {corpus}")


if __name__ == "__main__":
    main()
