#!/usr/bin/env python3
"""Fails when the program makes a label that would read its text as markup.

A QLabel left at Qt's default text format shows any text that looks like HTML as HTML: a program,
group or file name such as "<img width=30000 height=30000 src=x>" makes the label allocate a
picture of that size. Every label is a PlainLabel (ui/kit/plain_label.h) or a kit label built on
the same rule; a label class of its own that derives from QLabel sets its text format itself.

  tools/check_plain_labels.py              check the program's sources, print each bare label
  tools/check_plain_labels.py --self-test  check the check on a few lines
"""

import os
import re
import sys

FREE = {"build", ".cache", ".git", "tests", "bench", "tools"}
# The one place a label is made from QLabel directly.
OWN = {os.path.join("ui", "kit", "plain_label.cpp"), os.path.join("ui", "kit", "plain_label.h")}
BARE = re.compile(r"\bnew\s+QLabel\b|^\s*(?:const\s+)?QLabel\s+\w+\s*[({;]|\bstd::make_unique<QLabel>", re.M)
SUBCLASS = re.compile(r"\bclass\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+)?QLabel\b")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def findings(relative, text, sibling_text):
    """(line, message) of every bare label in one source file."""
    code = strip_comments(text)
    for match in BARE.finditer(code):
        yield code.count("\n", 0, match.start()) + 1, "a QLabel made without a text format: make a PlainLabel"
    for match in SUBCLASS.finditer(code):
        if "setTextFormat(" not in code + strip_comments(sibling_text):
            yield code.count("\n", 0, match.start()) + 1, (
                f"{match.group(1)} derives from QLabel and sets no text format: derive from PlainLabel")


def sibling(path):
    stem, ext = os.path.splitext(path)
    other = stem + (".cpp" if ext == ".h" else ".h")
    if not os.path.exists(other):
        return ""
    with open(other, encoding="utf-8", errors="replace") as f:
        return f.read()


def self_test():
    cases = [
        ("auto* l = new QLabel(name, this);", 1),
        ("QLabel label(text);", 1),
        ("auto* l = new PlainLabel(name, this);", 0),
        ("QLabel* label = findChild<QLabel*>();", 0),
        ("// new QLabel(name)", 0),
        ("class Chip : public QLabel {};", 1),
        ("class Chip : public QLabel { Chip() { setTextFormat(Qt::PlainText); } };", 0),
        ("class Chip : public PlainLabel {};", 0),
    ]
    failed = 0
    for text, expected in cases:
        got = len(list(findings("x.cpp", text, "")))
        if got != expected:
            print(f"check_plain_labels self-test: {text!r} gave {got} findings, expected {expected}", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


def main():
    if "--self-test" in sys.argv[1:]:
        return self_test()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    found = 0
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not (folder == root and (d in FREE or d.startswith("build"))) and not d.startswith(".")]
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if relative in OWN:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if "QLabel" not in text:
                continue
            for line, message in findings(relative, text, sibling(path)):
                print(f"check_plain_labels: {relative}:{line}: {message}", file=sys.stderr)
                found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
