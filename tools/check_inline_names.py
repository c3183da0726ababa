#!/usr/bin/env python3
"""Fails when two headers define an inline variable of one qualified name.

An inline variable's symbol is named without its type, so the linker keeps one of the two
definitions for every translation unit: code compiled against the other reads storage of another
type, and nothing warns. Both headers compile as long as no file includes the two.

  tools/check_inline_names.py    check the tree, print each name defined twice
"""

import os
import re
import sys
from collections import defaultdict

FREE = {"build", ".cache", ".git"}
DEFINITION = re.compile(r"^\s*inline\s+(?:static\s+)?(?:const|constexpr)\s+[\w:<>, ]+?\s+(\w+)\s*(?:=|\(|\{)", re.M)
SCOPE = re.compile(r"^(?:namespace\s+([\w:]*)\s*\{|\}\s*//\s*namespace\b)", re.M)


def qualified_names(text):
    """(qualified name, line) of each inline variable at namespace scope outside anonymous ones."""
    marks = [(m.start(), m.group(1)) for m in SCOPE.finditer(text)]
    for definition in DEFINITION.finditer(text):
        stack = []
        for at, name in marks:
            if at > definition.start():
                break
            if name is None:
                if stack:
                    stack.pop()
            else:
                stack.append(name or "<anonymous>")
        if "<anonymous>" in stack:
            continue
        yield "::".join(stack + [definition.group(1)]), text.count("\n", 0, definition.start()) + 1


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    places = defaultdict(list)
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in FREE and not d.startswith((".", "build"))]
        for name in files:
            if not name.endswith((".h", ".hpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for qualified, line in qualified_names(f.read()):
                    places[qualified].append(f"{os.path.relpath(path, root)}:{line}")
    twice = {name: where for name, where in places.items() if len({w.rsplit(':', 1)[0] for w in where}) > 1}
    for name, where in sorted(twice.items()):
        print(f"check_inline_names: {name} is defined in {', '.join(where)}", file=sys.stderr)
    return 1 if twice else 0


if __name__ == "__main__":
    sys.exit(main())
