#!/usr/bin/python3
"""Makes "Hush Label", the control-name face, from Bebas Neue Regular (SIL Open Font License 1.1).

The editor draws its control names with an extra kerning of -0.25 times the font height, which suits a
face with the wide, even spacing of embossed label tape. Bebas Neue's letters are right but its spacing is
tight, so every advance width grows by that quarter height plus a little air; the outlines are unchanged
(converted from cubic to quadratic curves so the result is a TrueType font). As a modified version it
carries its own name.

Usage: make_label_font.py  (reads source/BebasNeue_Regular.otf, writes HushLabel_Regular.ttf)
"""

import os

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "source", "BebasNeue_Regular.otf")
TARGET = os.path.join(HERE, "HushLabel_Regular.ttf")

FAMILY = "Hush Label"
KERNING = 0.25      # what the editor takes off every advance, as a fraction of the font height
AIR = 0.045         # the spacing left after that, as a fraction of the em


def main():
    font = TTFont(SOURCE)
    upm = font["head"].unitsPerEm
    height = font["hhea"].ascent - font["hhea"].descent
    delta = int(round(KERNING * height + AIR * upm))

    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyphs[name] = pen.glyph()

    hmtx = font["hmtx"]
    for name in order:
        adv, lsb = hmtx[name]
        if adv > 0:
            hmtx[name] = (adv + delta, lsb)

    del font["CFF "]
    font.sfntVersion = "\x00\x01\x00\x00"
    font["loca"] = newTable("loca")
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = glyphs
    for name in order:
        glyphs[name].recalcBounds(glyf)
        adv, _ = hmtx[name]
        hmtx[name] = (adv, glyphs[name].xMin if hasattr(glyphs[name], "xMin") else 0)
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for attr in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                 "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, attr, 0)
    maxp.maxZones = 1
    font["head"].indexToLocFormat = 0
    font["head"].glyphDataFormat = 0
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order

    # the GPOS kerning was made for the original spacing; the editor reads only the kern table
    for tag in ("GPOS",):
        if tag in font:
            del font[tag]

    name = font["name"]
    for rec in list(name.names):
        if rec.nameID in (16, 17, 21, 22):
            name.removeNames(nameID=rec.nameID)
    ps = FAMILY.replace(" ", "") + "-Regular"
    for nid, text in ((1, FAMILY), (2, "Regular"), (3, ps + " derived from Bebas Neue Regular 001.003"),
                      (4, FAMILY + " Regular"), (6, ps)):
        name.setName(text, nid, 3, 1, 0x409)
        name.setName(text, nid, 1, 0, 0)
    name.setName("Hush Label is a modified version of Bebas Neue Regular: wider letter spacing, "
                 "TrueType outlines. " + (name.getDebugName(0) or ""), 0, 3, 1, 0x409)

    font.save(TARGET)


if __name__ == "__main__":
    main()
