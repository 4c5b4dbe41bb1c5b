#!/usr/bin/env python3
"""Writes the seed inputs of the preset reader fuzzer into preset-corpus/ and of the archive installer fuzzer into
archive-corpus/: presets in both forms the plug-in reads, the damaged files that once hung or crashed the reader,
and small archives holding good, linked and badly named entries. Run it from any folder; it replaces the files it
writes and leaves others alone."""

import pathlib
import struct
import zipfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent

VALUES = [("bright", "57.0"), ("dark", "0.0"), ("noise", "9.0"), ("volume", "-0.8"), ("warble", "48.0")]
PARAMS = "".join('    <PARAM id="%s" value="%s"/>\r\n' % v for v in VALUES)

PRESETS = {
    "saved.xml": '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<ZelkyParamTree>\r\n  <PARAMS>\r\n' + PARAMS
                 + "  </PARAMS>\r\n</ZelkyParamTree>\r\n",
    "legacy.xml": '<?xml version="1.0" encoding="UTF-8"?>\n\n<PARAMS>\n'
                  + PARAMS.replace("\r\n", "\n").replace("    ", "  ") + "</PARAMS>\n",
    "with-internals.xml": "<ZelkyParamTree><ZelkyProperties currentlySelectedPreset=\"/x\"/><PARAMS>"
                          + PARAMS + "</PARAMS><PluginSpecificInternals><v value=\"1\"/></PluginSpecificInternals>"
                          "</ZelkyParamTree>",
    "hanging.xml": '<?xml version="1.0" encoding="UTF-8"?>\n\n<PARAMS>\n  <PARAM id="noise" value="1.0"/>\n'
                   '  <PARAM id="dark" value="<?xml version="1.0" encoding="UTF-8"?>"/>\n'
                   '  <?xml version="1.0" encoding="UTF-8"?>x\n  <PARAM id="warble" value="2.0"',
    "hidden-depth.xml": '<PARAMS <!--"-->>' + "<a>" * 2000,
    "twice.xml": '<PARAMS><PARAM id="noise" value="90.0" value="1.0"/></PARAMS>',
    "exponent.xml": '<PARAMS><PARAM id="noise" value="1e0006148914691"/></PARAMS>',
    "entities.xml": '<!DOCTYPE PARAMS [<!ENTITY a "aaaa">]><PARAMS><PARAM id="noise" value="&a;"/></PARAMS>',
}


def raw_zip(entries):
    """A stored zip archive from (name bytes, contents bytes, unix mode) triples, names taken as they are."""
    local, directory = b"", b""
    for name, contents, mode in entries:
        crc = zlib.crc32(contents)
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, crc, len(contents), len(contents),
                             len(name), 0) + name + contents
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 20, 20, 0, 0, 0, 0, crc,
                                 len(contents), len(contents), len(name), 0, 0, 0, 0, mode << 16, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(local), 0)
    return local + directory + end


def main():
    presets = HERE / "preset-corpus"
    presets.mkdir(exist_ok=True)
    for name, text in PRESETS.items():
        (presets / name).write_bytes(text.encode("utf-8"))

    archives = HERE / "archive-corpus"
    archives.mkdir(exist_ok=True)
    good = PRESETS["legacy.xml"].encode()

    deflated = archives / "deflated.zip"
    with zipfile.ZipFile(deflated, "w", zipfile.ZIP_DEFLATED) as z:
        for name, contents in [("Factory Presets/", b""), ("Factory Presets/One.hushswaymachinepreset", good),
                               ("Factory Presets/Sub/Two.hushswaymachinepreset", good),
                               ("__MACOSX/Factory Presets/._One.hushswaymachinepreset", b"fork")]:
            # A fixed time, so that writing the seeds again changes no byte.
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), contents, zipfile.ZIP_DEFLATED)

    (archives / "names.zip").write_bytes(raw_zip([
        (b"Factory Presets/Good.hushswaymachinepreset", good, 0o100644),
        (b"Factory Presets/Link.hushswaymachinepreset", b"/etc/passwd", 0o120777),
        (b"Factory Presets/\xc3.hushswaymachinepreset", good, 0o100644),
        (b"Factory Presets/../Out.hushswaymachinepreset", good, 0o100644),
        (b"/Absolute.hushswaymachinepreset", good, 0o100644),
        (b"Factory Presets/Empty.hushswaymachinepreset", b"", 0o100644),
    ]))

    # Folders named like the installer's temporary files: installed as any folder, and no leftover.
    (archives / "installing-folders.zip").write_bytes(raw_zip([
        (b"Factory Presets/.Warm.hushswaymachinepreset.installing-1f/Warm.hushswaymachinepreset", good, 0o100644),
        (b"Factory Presets/Tape.installing-zz/Tape.hushswaymachinepreset", good, 0o100644),
    ]))


if __name__ == "__main__":
    main()
