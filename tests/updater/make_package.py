#!/usr/bin/env python3
"""Writes a package of the given entries: a gzip tar when the output ends in ".tgz", else a ZIP
archive (a release package, or a model file packed for download).

  make_package.py <out.zip|out.tgz> <entry name>=<source file> ...
"""
import sys
import tarfile
import zipfile

if sys.argv[1].endswith(".tgz"):
    with tarfile.open(sys.argv[1], "w:gz") as package:
        for pair in sys.argv[2:]:
            name, source = pair.split("=", 1)
            package.add(source, arcname=name)
else:
    with zipfile.ZipFile(sys.argv[1], "w", compression=zipfile.ZIP_DEFLATED) as package:
        for pair in sys.argv[2:]:
            name, source = pair.split("=", 1)
            package.write(source, arcname=name)
