#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above it in the dependency order.

Each file belongs to the module of the longest folder prefix in LAYERS; a module may include its
own headers and those of the modules it uses (transitively). A top-level folder that is not in
the table is a subsystem: it may use everything below the subsystems (not the platform's
backends, doubles or X11 core) and other subsystems, but not the application, which uses them
all. Tests and benchmarks may include anything; nothing of the program includes them.

  tools/check_layering.py            check the tree, print each upward include
"""

import os
import re
import sys

# module -> the modules it uses directly, lowest first (the order of docs/ARCHITECTURE.md).
LAYERS = {
    "platform/base": [],
    "platform/linux/x11": [],
    "engines/common": ["platform/base"],
    "engines": ["engines/common", "platform/base", "platform/linux/x11"],
    "platform": ["platform/base"],
    "platform/linux": ["platform", "platform/linux/x11"],
    "platform/fake": ["platform"],
    "core": ["platform", "engines/common"],
    "settings": ["core"],
    "ui": ["core"],
    "input": ["core"],
    "input/editors": ["input", "ui"],
    "capture": ["core", "engines"],
}
SUBSYSTEM_USES = ["settings", "ui", "input/editors", "capture"]
TOP = {"app"}
FREE = {"tests", "bench", "tools", "cmake", "build", "resources", "docs"}
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def module_of(path):
    """The module a path (relative to the root) belongs to, or None for free folders."""
    top = path.split("/", 1)[0]
    if top in FREE:
        return None
    best = None
    for module in LAYERS:
        if path == module or path.startswith(module + "/"):
            if best is None or len(module) > len(best):
                best = module
    if best is not None:
        return best
    return top


def uses(module, memo):
    """Every module this module may include, itself among them."""
    if module in memo:
        return memo[module]
    memo[module] = {module}  # guards against a cycle while computing
    if module in LAYERS:
        direct = LAYERS[module]
    else:
        direct = SUBSYSTEM_USES + ["*subsystems"]
    seen = {module}
    for used in direct:
        if used.startswith("*"):
            seen.add(used)
            continue
        seen |= uses(used, memo)
    memo[module] = seen
    return seen


def allowed(source_module, target_module, memo, included):
    if included.split("/", 1)[0] in ("tests", "bench"):
        return False  # the program never includes its tests
    if target_module is None or target_module == source_module:
        return True
    reach = uses(source_module, memo)
    if target_module in reach:
        return True
    if "*subsystems" in reach and target_module not in LAYERS and target_module not in TOP:
        return True
    return False


def check(root):
    memo = {}
    faults = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        if rel_folder == ".":
            dirs[:] = [d for d in dirs if not d.startswith(".") and d not in FREE]
            continue
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.join(rel_folder, name).replace(os.sep, "/")
            source_module = module_of(rel)
            if source_module is None:
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                included = match.group(1)
                if "/" not in included:
                    continue  # a header beside the file or of an engine's own include folder
                if not os.path.exists(os.path.join(root, included)):
                    continue  # not a path of this tree
                target_module = module_of(included)
                if not allowed(source_module, target_module, memo, included):
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{rel}:{line}: {source_module} includes {included} ({target_module})")
    return faults


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layering: {len(faults)} include(s) against the dependency order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
