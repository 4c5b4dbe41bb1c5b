#!/usr/bin/python3
"""Writes "Factory Presets.zip", the stand-in archive the product store embeds until the build supplies the
real factory presets (HUSH_FACTORY_PRESETS_ZIP, see resources.cmake): an archive holding only the empty
folder "Factory Presets/"."""

import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

with zipfile.ZipFile(os.path.join(HERE, "Factory Presets.zip"), "w") as z:
    info = zipfile.ZipInfo("Factory Presets/", date_time=(2024, 1, 1, 0, 0, 0))
    info.external_attr = (0o40755 << 16) | 0x10
    z.writestr(info, b"")
