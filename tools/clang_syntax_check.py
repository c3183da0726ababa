#!/usr/bin/env python3
"""Parses the engines' and the platform layer's sources with clang, syntax only, using the
flags the build recorded in compile_commands.json, so that they stay standard C++ that more
than one compiler accepts. Prints each failing file with clang's messages; exit code 1 then.
Where the build compiles sources in batches (a unity unit that includes several), clang parses
the batch the build compiles, which reads the headers they share once; a batch that also holds
sources of other folders has its engine and platform sources parsed one by one instead.

    tools/clang_syntax_check.py <build folder> [clang++]
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

FOLDERS = ("engines/", "platform/")
# Arguments of the build compiler that clang does not take or that only concern the output.
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD", "-fno-fat-lto-objects"}


def clang_arguments(entry, clang):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = [clang]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in DROPPED_WITH_VALUE:
            skip = True
            continue
        if word in DROPPED or word == entry["file"]:
            continue
        kept.append(word)
    return kept + ["-fsyntax-only", "-Wno-unknown-warning-option", entry["file"]]


UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)


def unity_sources(path):
    """The sources a unity unit that CMake made includes; None for an ordinary source."""
    if not re.search(r"/Unity/unity_[^/]*\.(cxx|c)$", path):
        return None
    with open(path) as f:
        return UNITY_INCLUDE.findall(f.read())


def checked(path, root):
    rel = os.path.relpath(path, root)
    return rel.startswith(FOLDERS) and "/tests/" not in rel


def units(entries, root):
    """The units to parse: compile entries whose "file" is one source or a unity unit of checked
    sources only, each with the list of its sources. Every checked source lands in one unit."""
    chosen = []
    seen = set()
    for entry in entries:
        sources = unity_sources(entry["file"])
        if sources is None:
            sources = [entry["file"]]
        wanted = [s for s in sources if checked(s, root) and os.path.relpath(s, root) not in seen]
        if not wanted:
            continue
        seen.update(os.path.relpath(s, root) for s in wanted)
        if len(wanted) == len(sources):
            chosen.append((entry, sources))
        else:
            chosen.extend(({**entry, "file": s}, [s]) for s in wanted)
    return chosen


# Parsing Qt's module headers is most of the time of a Qt unit. The units of one set of flags share
# one precompiled header of the Qt modules they see (clang reads only what a unit uses of it).
QT_MODULES = ("QtCore", "QtGui", "QtDBus")
# C headers that use Qt's keywords (signals, slots) as names: a unit that includes one is parsed
# without the shared header, whose Qt macros would come before them.
QT_KEYWORD_CLASH = re.compile(rb"^\s*#\s*include\s*<(gio|glib|dbus|pulse|gst)/", re.M)


def qt_modules(arguments):
    """The Qt modules whose include folder arguments name, in QT_MODULES order."""
    return [m for m in QT_MODULES if any(a.rstrip("/").endswith("/qt6/" + m) for a in arguments)]


def shared_header_key(arguments):
    """What a shared header must agree on with a unit: every argument but the unit's own
    include folders and the file itself."""
    kept = []
    skip = False
    for word in arguments[1:-1]:
        if skip:
            skip = False
            continue
        if word == "-I":
            skip = True
            continue
        if word.startswith("-I"):
            continue
        kept.append(word)
    return tuple(kept)


def make_shared_header(arguments, folder):
    """The precompiled header of the Qt modules for the flags of arguments; None when clang
    cannot make it (the units are then parsed on their own)."""
    modules = qt_modules(arguments)
    key = hashlib.sha256(" ".join(shared_header_key(arguments)).encode()).hexdigest()[:20]
    pch = os.path.join(folder, key + ".pch")
    if os.path.exists(pch):
        return pch
    header = os.path.join(folder, key + ".h")
    with open(header, "w") as f:
        f.write("".join(f"#include <{m}/{m}>\n" for m in modules))
    words = [w for w in arguments[:-1] if w != "-fsyntax-only"]
    part = f"{pch}.part{os.getpid()}"
    run = subprocess.run(words + ["-x", "c++-header", header, "-o", part], capture_output=True)
    if run.returncode != 0:
        return None
    os.replace(part, pch)
    return pch


def headers_digest(root):
    """One digest over every header of the checked folders: a changed header checks all again."""
    digest = hashlib.sha256()
    for folder in FOLDERS:
        for base, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if name.endswith((".h", ".hpp")):
                    with open(os.path.join(base, name), "rb") as f:
                        digest.update(name.encode() + f.read())
    return digest.hexdigest()


def stamp_of(unit, clang, stamps, headers):
    entry, sources = unit
    digest = hashlib.sha256(" ".join(clang_arguments(entry, clang)).encode() + headers.encode())
    for source in sources:
        with open(source, "rb") as f:
            digest.update(source.encode() + f.read())
    return os.path.join(stamps, digest.hexdigest())


def uses_shared_header(unit):
    entry, sources = unit
    if not qt_modules(clang_arguments(entry, "clang++")):
        return False
    for source in sources:
        with open(source, "rb") as f:
            if QT_KEYWORD_CLASH.search(f.read()):
                return False
    return True


def check(unit, clang, stamp, pch):
    entry, sources = unit
    arguments = clang_arguments(entry, clang)
    if pch:
        run = subprocess.run(arguments[:1] + ["-include-pch", pch] + arguments[1:], cwd=entry["directory"],
                             capture_output=True, text=True)
        if run.returncode == 0:
            open(stamp, "w").close()
            return sources, 0, ""
        # A unit that the shared header does not suit (macros of its own before a Qt header)
        # is judged on its own.
    run = subprocess.run(arguments, cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode == 0:
        open(stamp, "w").close()
    return sources, run.returncode, run.stderr


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    clang = sys.argv[2] if len(sys.argv) > 2 else "clang++"
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    chosen = units(entries, root)
    # A source that passed with the same flags and headers is not parsed again.
    stamps = os.path.join(build, "clang-syntax-ok")
    os.makedirs(stamps, exist_ok=True)
    headers = headers_digest(root)
    jobs = int(os.environ.get("VELQA_JOBS", os.cpu_count() or 2))
    pending = [(u, stamp_of(u, clang, stamps, headers)) for u in chosen]
    pending = [(u, stamp) for u, stamp in pending if not os.path.exists(stamp)]
    shared = os.path.join(stamps, "qt-pch")
    os.makedirs(shared, exist_ok=True)
    groups = {}
    for u, _ in pending:
        if uses_shared_header(u):
            arguments = clang_arguments(u[0], clang)
            groups.setdefault(shared_header_key(arguments), arguments)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        made = dict(zip(groups, pool.map(lambda a: make_shared_header(a, shared), groups.values())))

        def one(item):
            u, stamp = item
            pch = made.get(shared_header_key(clang_arguments(u[0], clang))) if uses_shared_header(u) else None
            return check(u, clang, stamp, pch)

        for sources, code, messages in pool.map(one, pending):
            if code != 0:
                failed += len(sources)
                names = ", ".join(os.path.relpath(s, root) for s in sources)
                print(f"clang rejects {names}:\n{messages}", file=sys.stderr)
    total = sum(len(sources) for _, sources in chosen)
    print(f"clang syntax check: {total - failed} of {total} engine and platform sources accepted")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
