#!/usr/bin/python3
"""The artwork scripts and the editor share one layout table (panel/PanelLayout.h): the scripts read all of it,
ask it only for what it holds, and keep no copies of its rectangles.

Python's standard library only; unittest's own options apply.
"""

import glob
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "resources", "art"))
import panel_layout  # noqa: E402

SCRIPTS = sorted(glob.glob(os.path.join(ROOT, "resources", "art", "*.py"))
                 + glob.glob(os.path.join(ROOT, "resources", "manual", "*.py")))
NUMBER = r"(-?\d+)(?:\.0+)?"
FOUR_NUMBERS = re.compile(r"\s*,\s*".join([NUMBER] * 4))


def source(path):
    with open(path, encoding="utf-8") as fh:
        return fh.read()


class PanelLayoutTable(unittest.TestCase):
    def test_every_entry_of_the_table_is_read(self):
        declared = re.findall(r"DesignRect\s+(\w+)\s*[{=(]", source(panel_layout.TABLE))
        self.assertEqual(sorted(declared), sorted(panel_layout.read()))
        self.assertEqual((panel_layout.W, panel_layout.H), (1628, 662))
        self.assertEqual(panel_layout.rect("toneSection"), (291, 427, 1045, 235))

    def test_an_entry_in_another_form_is_refused_with_its_line(self):
        for entry in ("    inline constexpr DesignRect toneSection { 291, 662 - 235, 1045, 235 };\n",
                      "    inline constexpr DesignRect toneSection {\n        291, 427, 1045, 235 };\n",
                      "    constexpr DesignRect toneSection = { 291, 427, 1045, 235 };\n"):
            with tempfile.NamedTemporaryFile("w", suffix=".h", encoding="utf-8") as table:
                table.write("// a comment\ninline constexpr DesignRect scopeDisplay { 586, 148, 456, 272 };\n" + entry)
                table.flush()
                with self.assertRaisesRegex(ValueError, re.escape(table.name) + ":3:"):
                    panel_layout.read(table.name)

    def test_the_scripts_ask_only_for_what_the_table_holds(self):
        asked = set()
        for path in SCRIPTS:
            asked |= set(re.findall(r"layout\.(?:rect|in_tone)\(\"(\w+)\"\)", source(path)))
        self.assertTrue(asked, "no script reads the table")
        self.assertEqual(asked - set(panel_layout.RECTS), set())

    def test_no_script_keeps_a_copy_of_a_rectangle(self):
        # On the panel, and in the tone section's own coordinates as its strip is drawn.
        copies = set(panel_layout.RECTS.values())
        copies |= {r for r in map(panel_layout.in_tone, panel_layout.RECTS) if r.x >= 0 and r.y >= 0}
        copies.add(panel_layout.tone_power_switch())
        found = []
        for path in SCRIPTS:
            for number, line in enumerate(source(path).splitlines(), 1):
                for match in FOUR_NUMBERS.finditer(line):
                    if tuple(int(v) for v in match.groups()) in copies:
                        found.append("%s:%d: %s" % (os.path.relpath(path, ROOT), number, match.group(0)))
        self.assertEqual(found, [], "copies of the layout table's rectangles; read them through panel_layout.py")


if __name__ == "__main__":
    unittest.main()
