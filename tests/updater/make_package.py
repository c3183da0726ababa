#!/usr/bin/env python3
"""Writes a release package: a ZIP archive of the given entries.

  make_package.py <out.zip> <entry name>=<source file> ...
"""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1], "w", compression=zipfile.ZIP_DEFLATED) as package:
    for pair in sys.argv[2:]:
        name, source = pair.split("=", 1)
        package.write(source, arcname=name)
