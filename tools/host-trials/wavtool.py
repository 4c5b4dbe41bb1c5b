#!/usr/bin/env python3
"""Small WAV helpers for the host trials (standard library only).

  wavtool.py sine OUT.wav SECONDS FREQ DBFS      write a mono 48 kHz 16-bit sine
  wavtool.py rms FILE.wav                        print the RMS level in dBFS over all channels
  wavtool.py place SESSION.ardour WAV TRACK      put WAV (already in the session's audiofiles folder) on TRACK at 0
"""
import math
import struct
import sys
import wave
import xml.etree.ElementTree as ET

RATE = 48000
SUPERCLOCK_PER_SECOND = 282240000  # Ardour 7's time unit in session files


def write_sine(path, seconds, freq, dbfs):
    amp = 10.0 ** (float(dbfs) / 20.0)
    n = int(float(seconds) * RATE)
    frames = b"".join(struct.pack("<h", int(round(32767 * amp * math.sin(2 * math.pi * float(freq) * i / RATE))))
                      for i in range(n))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def read_samples(path):
    """Returns (channels, rate, list of floats) for PCM 16/24/32-bit or float 32-bit WAV files."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a RIFF WAVE file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = list(struct.unpack("<HHIIHH", chunk[:16]))
            if fmt[0] == 0xFFFE and len(chunk) >= 26:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's tag
                fmt[0] = struct.unpack("<H", chunk[24:26])[0]
        elif cid == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise SystemExit(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        vals = struct.unpack(f"<{len(body) // 4}f", body[:len(body) // 4 * 4])
    elif tag == 1 and bits == 16:
        vals = [v / 32768.0 for v in struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])]
    elif tag == 1 and bits == 24:
        vals = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(body) - 2, 3)]
    elif tag == 1 and bits == 32:
        vals = [v / 2147483648.0 for v in struct.unpack(f"<{len(body) // 4}i", body[:len(body) // 4 * 4])]
    else:
        raise SystemExit(f"{path}: unsupported format tag {tag} with {bits} bits")
    return channels, rate, vals


def rms_dbfs(path):
    _, _, vals = read_samples(path)
    if not vals:
        raise SystemExit(f"{path}: no samples")
    ms = sum(v * v for v in vals) / len(vals)
    return -200.0 if ms <= 0 else 10.0 * math.log10(ms)


def place(session_file, wav_path, track_name):
    """Adds WAV as a source, a whole-file region and a playlist region at 0 on TRACK's playlist,
    as Ardour's own import would record them."""
    with wave.open(wav_path, "rb") as w:
        frames = w.getnframes()
        if w.getnchannels() != 1 or w.getframerate() != RATE:
            raise SystemExit("place expects a mono 48 kHz file")
    length = frames * (SUPERCLOCK_PER_SECOND // RATE)
    tree = ET.parse(session_file)
    root = tree.getroot()
    next_id = int(root.get("id-counter"))
    source_id, whole_id, region_id = (str(next_id + i) for i in range(3))
    root.set("id-counter", str(next_id + 3))

    route = next((r for r in root.iter("Route") if r.get("name") == track_name), None)
    if route is None:
        raise SystemExit(f"no route {track_name}")
    playlist = next((p for p in root.iter("Playlist") if p.get("id") == route.get("audio-playlist")), None)
    if playlist is None:
        raise SystemExit(f"no playlist for {track_name}")

    name = wav_path.rsplit("/", 1)[-1]
    sources = root.find("Sources")
    ET.SubElement(sources, "Source", {
        "name": name, "type": "audio", "flags": "", "id": source_id, "natural-position": "a0",
        "channel": "0", "origin": "", "gain": "1"})

    def region(rid, rname, whole):
        return {"name": rname, "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0",
                "automatic": "1" if whole else "0", "whole-file": "1" if whole else "0", "import": "1",
                "external": "0", "sync-marked": "0", "left-of-split": "0", "right-of-split": "0", "hidden": "0",
                "position-locked": "0", "valid-transients": "0", "start": "a0", "length": f"a{length}@a0",
                "sync-position": "a0", "ancestral-start": "a0", "ancestral-length": "a0@a0", "stretch": "1",
                "shift": "1", "layering-index": "0", "tags": "", "contents": "0", "envelope-active": "0",
                "default-fade-in": "1", "default-fade-out": "1", "fade-in-active": "1", "fade-out-active": "1",
                "scale-amplitude": "1", "id": rid, "type": "audio", "first-edit": "nothing",
                "source-0": source_id, "master-source-0": source_id, "channels": "1"}

    stem = name.rsplit(".", 1)[0]
    ET.SubElement(root.find("Regions"), "Region", region(whole_id, stem, True))
    ET.SubElement(playlist, "Region", region(region_id, stem + ".1", False))

    locations = root.find("Locations")
    if not any(l.get("flags") == "IsSessionRange" for l in locations):
        ET.SubElement(locations, "Location", {"id": str(next_id + 3), "name": "session", "start": "a0",
                                              "end": f"a{length}", "flags": "IsSessionRange", "locked": "0",
                                              "cue": "0"})
        root.set("id-counter", str(next_id + 4))
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)
    print(frames)


def main(argv):
    if len(argv) >= 2 and argv[1] == "sine" and len(argv) == 6:
        write_sine(*argv[2:])
    elif len(argv) == 3 and argv[1] == "rms":
        print(f"{rms_dbfs(argv[2]):.2f}")
    elif len(argv) == 5 and argv[1] == "place":
        place(*argv[2:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
