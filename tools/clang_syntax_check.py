#!/usr/bin/env python3
"""Parses the engines' and the platform layer's sources with clang, syntax only, using the
flags the build recorded in compile_commands.json, so that they stay standard C++ that more
than one compiler accepts. Prints each failing file with clang's messages; exit code 1 then.

    tools/clang_syntax_check.py <build folder> [clang++]
"""
import concurrent.futures
import hashlib
import json
import os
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


def check(entry, clang, stamps, headers):
    arguments = clang_arguments(entry, clang)
    with open(entry["file"], "rb") as f:
        key = hashlib.sha256(" ".join(arguments).encode() + headers.encode() + f.read()).hexdigest()
    stamp = os.path.join(stamps, key)
    if os.path.exists(stamp):
        return entry["file"], 0, ""
    run = subprocess.run(arguments, cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode == 0:
        open(stamp, "w").close()
    return entry["file"], run.returncode, run.stderr


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    clang = sys.argv[2] if len(sys.argv) > 2 else "clang++"
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    chosen = []
    seen = set()
    for entry in entries:
        rel = os.path.relpath(entry["file"], root)
        if rel.startswith(FOLDERS) and "/tests/" not in rel and rel not in seen:
            seen.add(rel)
            chosen.append(entry)
    # A source that passed with the same flags and headers is not parsed again.
    stamps = os.path.join(build, "clang-syntax-ok")
    os.makedirs(stamps, exist_ok=True)
    headers = headers_digest(root)
    jobs = int(os.environ.get("VELQA_JOBS", os.cpu_count() or 2))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, code, messages in pool.map(lambda e: check(e, clang, stamps, headers), chosen):
            if code != 0:
                failed += 1
                print(f"clang rejects {os.path.relpath(file, root)}:\n{messages}", file=sys.stderr)
    print(f"clang syntax check: {len(chosen) - failed} of {len(chosen)} engine and platform sources accepted")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
