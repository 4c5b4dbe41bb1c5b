#!/usr/bin/python3
"""Turns Manual.md (with style.css and the pictures in images/) into Manual.pdf.

Usage: make_manual.py [PANEL.png]
  PANEL.png  a fresh picture of the editor at 1628 pixels wide (build/tools/editor-snapshot --width 1628
             writes one); it replaces images/panel.jpg and the detail pictures cut from it.

Needs Debian's python3-markdown, python3-pil and weasyprint. The fonts come from resources/fonts, so the
PDF looks the same on every machine.
"""

import os
import sys

import markdown
import weasyprint
from PIL import Image
from weasyprint.text.fonts import FontConfiguration

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "art"))
import panel_layout as layout  # noqa: E402
FONTS = os.path.join(os.path.dirname(HERE), "fonts")
IMAGES = os.path.join(HERE, "images")

# Details of the panel shown beside their sections: (file, x, y, w, h) on the 1628 x 662 panel.
DETAILS = [
    ("warble.jpg", 28, 72, 560, 380),
    ("flutter.jpg", 1040, 62, 588, 380),
    ("speed.jpg", 14, 330, 290, 332),
    ("tone.jpg", *layout.rect("toneSection")),
    ("scope.jpg", 560, 62, 500, 370),
]


def refresh_pictures(panel_png):
    os.makedirs(IMAGES, exist_ok=True)
    panel = Image.open(panel_png).convert("RGB")
    panel.save(os.path.join(IMAGES, "panel.jpg"), quality=86, optimize=True, progressive=True)
    for name, x, y, w, h in DETAILS:
        panel.crop((x, y, x + w, y + h)).save(os.path.join(IMAGES, name), quality=86, optimize=True)


def main():
    if len(sys.argv) > 1:
        refresh_pictures(sys.argv[1])
    with open(os.path.join(HERE, "Manual.md"), encoding="utf-8") as fh:
        body = markdown.markdown(fh.read(), extensions=["tables", "attr_list", "md_in_html"])
    with open(os.path.join(HERE, "style.css"), encoding="utf-8") as fh:
        css = fh.read().replace("@FONTS@", "file://" + FONTS)
    html = ("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<title>Hush - Sway Machine: User Manual</title>"
            "<meta name=\"author\" content=\"Zelk Audio\"></head><body>" + body + "</body></html>")
    fonts = FontConfiguration()
    doc = weasyprint.HTML(string=html, base_url=HERE)
    doc.write_pdf(os.path.join(HERE, "Manual.pdf"), stylesheets=[weasyprint.CSS(string=css, font_config=fonts)],
                  font_config=fonts)


if __name__ == "__main__":
    main()
