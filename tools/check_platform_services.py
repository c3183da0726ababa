#!/usr/bin/env python3
"""Fails when a platform service escapes its one owner, platform::Integration.

Every header at the top of platform/ declares a service: the native integration
(platform/linux/integration_linux.cpp) includes it to make the service, and no code of the
program above platform/ calls the service's own make_* factory (tests and benchmarks may, to
reach a backend itself). Process-wide free functions of the OS live in platform/base/ instead and
are listed by this check, so that the architecture page can name them.

  tools/check_platform_services.py          check the tree, print each fault
  tools/check_platform_services.py --list   print the platform/base headers too
"""

import os
import re
import sys

INTEGRATION = "integration.h"
NATIVE = "platform/linux/integration_linux.cpp"
FREE = {"tests", "bench", "tools", "cmake", "build", "resources", "docs", "platform"}
FACTORY = re.compile(r"std::unique_ptr<\s*\w+\s*>\s+(make_\w+)\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([^"/]+\.h)"', re.MULTILINE)
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".c")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def service_headers(root):
    folder = os.path.join(root, "platform")
    return sorted(n for n in os.listdir(folder) if n.endswith(".h") and n != INTEGRATION)


def check(root):
    faults = []
    headers = service_headers(root)
    made = set(INCLUDE.findall(read(os.path.join(root, NATIVE))))
    # A header a service's own header includes for its types is part of that service (the
    # grabber's region reads, for one).
    pending = list(made)
    while pending:
        path = os.path.join(root, "platform", pending.pop())
        if os.path.exists(path):
            for name in INCLUDE.findall(read(path)):
                if name not in made:
                    made.add(name)
                    pending.append(name)
    factories = {}
    for name in headers:
        if name not in made:
            faults.append(f"platform/{name}: not made by {NATIVE}; a service goes through the integration, "
                          "a free function of the OS belongs in platform/base/")
        for factory in FACTORY.findall(read(os.path.join(root, "platform", name))):
            factories[factory] = name
    call = re.compile(r"\bplatform::(" + "|".join(map(re.escape, factories)) + r")\s*\(") if factories else None
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel_folder == ".":
            dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d not in FREE]
            continue
        for file_name in files:
            if not file_name.endswith(SOURCE_SUFFIXES) or call is None:
                continue
            rel = f"{rel_folder}/{file_name}"
            text = read(os.path.join(folder, file_name))
            for match in call.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{rel}:{line}: makes its own {match.group(1)}; ask platform::integration()")
    return faults


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    for fault in faults:
        print(fault)
    if "--list" in sys.argv[1:]:
        for name in sorted(os.listdir(os.path.join(root, "platform", "base"))):
            if name.endswith(".h"):
                print(f"platform/base/{name}")
    if faults:
        print(f"check_platform_services: {len(faults)} service(s) outside the integration", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
