#!/usr/bin/env python3
"""Where the settings window's control names are spelled, and how big the dialog class is.

A control name is what a page registers a control under or binds a setting with (the save
cycle compares and reports it). A name is best spelled in its page alone, or in its page and
its key row; every further file that spells it is a place a change has to find. The script
lists, for every name, the source files outside tests/ that spell it as a string literal, and
counts the methods, data members and std::function hooks of SettingsDialog.

    tools/settings_names.py            # the names in more than two files, then the figures
    tools/settings_names.py --all      # every name
    tools/settings_names.py --max 2    # exit 1 when a name is in more than two files
    tools/settings_names.py --root DIR # another checkout
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
if "--root" in sys.argv:
    ROOT = pathlib.Path(sys.argv[sys.argv.index("--root") + 1]).resolve()
SOURCE_DIRS = ["app", "settings_dialog", "settings", "input", "ui", "clipboard", "core", "pin", "editor"]
SOURCE_SUFFIXES = {".cpp", ".h"}
KEY_TABLE = "settings/setting_keys.def"
NAME = r"_?[a-z][a-z0-9]*(?:_[a-z0-9]+)*"
LITERAL = re.compile(r'"(' + NAME + r')"')
# Calls whose first name-like literal (or file constant) is a control name.
REGISTERING = re.compile(
    r"\b(register_named_control|\w*_binding|typed_binding\s*<[^;]*?>|add_named_switch_card|add_color_card|add_combo_card|"
    r"bind_control|bind_combo_box|add_switch_card|clipboard_look_number)\s*\(")
CONSTANT = re.compile(r"\b(k\w+)\s*(?:\[\])?\s*=\s*(?:QStringLiteral\(|QString::fromLatin1\()?\"(" + NAME + r")\"")
TRANSLATED = re.compile(r"(QT_TRANSLATE_NOOP|settings_tr|tr)\s*\((?:[^()]|\([^()]*\))*\)")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def call_arguments(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    return ""


def source_files():
    for folder in SOURCE_DIRS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def registered_names():
    names = set()
    for path in sorted((ROOT / "settings_dialog").rglob("*")):
        if path.suffix not in {".cpp", ".h"} or "transfer" in path.parts or "search" in path.parts:
            continue
        text = strip_comments(path.read_text(encoding="utf-8"))
        constants = dict(CONSTANT.findall(text))
        for match in REGISTERING.finditer(text):
            arguments = TRANSLATED.sub("", call_arguments(text, match.end() - 1))
            found = re.search(r'"(' + NAME + r')"|\b(k[A-Z]\w+)\b', arguments)
            if not found:
                continue
            name = found.group(1) or constants.get(found.group(2))
            # A bare suffix ("_toggle" after a key) is part of a name, not one.
            if name and not re.fullmatch(r"_[a-z0-9]+", name):
                names.add(name)
    # The global-hotkey editors are registered by the names their base name makes.
    for path in source_files():
        for name in LITERAL.findall(strip_comments(path.read_text(encoding="utf-8"))):
            if name.endswith("_hotkey_edit") or name == "hotkey_input":
                names.add(name)
    return names


def setting_keys():
    text = (ROOT / KEY_TABLE).read_text(encoding="utf-8")
    return set(re.findall(r"^VELQA_KEY\(\w+,\s*(\w+),", text, flags=re.M))


def spelling_files(names):
    """A control named by its settings key is spelled in its key row; the key's readers elsewhere
    in the program (a window reading its setting, an effect subscribing to it) use the key, not the
    control, so only the settings window's files count for it."""
    keys = setting_keys()
    spelled = {name: ([KEY_TABLE] if name in keys else []) for name in names}
    for path in source_files():
        relative = str(path.relative_to(ROOT))
        literals = set(LITERAL.findall(strip_comments(path.read_text(encoding="utf-8"))))
        for name in names & literals:
            if name not in keys or relative.startswith("settings_dialog/"):
                spelled[name].append(relative)
    return spelled


def class_body(text, name):
    start = re.search(r"\bclass " + name + r"\b[^;{]*\{", text)
    depth, i = 1, start.end()
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start.end():i - 1]


def dialog_figures():
    text = strip_comments((ROOT / "settings_dialog/settings_dialog.h").read_text(encoding="utf-8"))
    body = class_body(text, "SettingsDialog")
    # Nested types and inline bodies are not members of their own.
    while True:
        flat = re.sub(r"\{[^{}]*\}", "", body)
        if flat == body:
            break
        body = flat
    body = re.sub(r"\b(public|protected|private|signals|public slots|private slots)\s*:", ";", body)
    body = body.replace("Q_OBJECT", ";")
    methods, members, hooks = 0, 0, 0
    for statement in (s.strip() for s in body.split(";")):
        if not statement or re.match(r"(struct|class|using|friend)\b", statement):
            continue
        if statement.startswith("std::function") or statement.endswith("Hooks") or " Hooks " in statement:
            members += 1
            hooks += 1
        elif re.search(r"\w\s*\(", statement.split("=")[0]) and not re.match(r"std::\w+<.*>\s+\w+$", statement):
            methods += 1
        else:
            members += 1
    return methods, members, hooks


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--all", action="store_true", help="list every name, not only the ones in over two files")
    parser.add_argument("--max", type=int, help="fail when a name is spelled in more files than this")
    parser.add_argument("--root", help="the tree to measure (default: this one)")
    args = parser.parse_args()
    spelled = spelling_files(registered_names())
    over = {name: files for name, files in spelled.items() if len(files) > 2}
    for name in sorted(spelled if args.all else over, key=lambda n: (-len(spelled[n]), n)):
        print(f"{len(spelled[name])}  {name}: {', '.join(spelled[name])}")
    methods, members, hooks = dialog_figures()
    print(f"names: {len(spelled)}, in more than two files: {len(over)}")
    print(f"SettingsDialog: {methods} methods, {members} data members, {hooks} hooks")
    if args.max is not None and any(len(files) > args.max for files in spelled.values()):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
