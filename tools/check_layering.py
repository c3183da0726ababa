#!/usr/bin/env python3
"""Fails when code uses a folder that the dependency order does not let it use.

The order is the table cmake/layers.txt, lowest first: code in a folder may include the headers
of, and link the libraries of, its own folder and the folders before it (a folder marked "only"
just by the folders named there). Tests, benchmarks and developer tools may use anything;
nothing of the program uses them. Two kinds of use are checked against the order:
  - every #include "..." of a program source that names a file of this tree (a bare name is
    looked up beside the file, then among the engines' flat headers), and every #include <...>
    that spells a path of this tree ("<screenshot/...>");
  - every library a program CMakeLists.txt links (target_link_libraries, and the DEPENDS and
    PRIVATE_DEPENDS of velqa_add_library), each target standing for the folder it is built from;
    a ${VARIABLE} there stands for what set() and list(APPEND) put in it, in that file or in
    the CMakeLists.txt of a folder above it.
A top-level folder of program code that the table does not list is a fault of its own.
And two rules keep a window that is a frame over its parts so. Every class of the program named
"...Frame" that a class of the program derives from is the little a window's parts may ask of it:
a source that reaches the frame's header (directly or through the tree's headers, other than
through the window's own header) is one of its parts, and never includes the window's header; the
frames and their windows are read from the tree, so a new one is kept so from its first commit.
And inside its folder, the header of a window of WINDOW_HEADERS is included only by the window's
own files, those that define its members, and by the few owners named there; a part asks the
window through its host.

  tools/check_layering.py              check the tree, print each use against the order
  tools/check_layering.py --self-test  plant faults in a copy of the tree's texts and show each caught
"""

import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
TABLE = "cmake/layers.txt"
# Folders that are not program code: anything goes there, and the program never uses them.
FREE = {"tests", "bench", "tools"}
NOT_CODE = {"cmake", "build", "resources", "docs"}
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".c", ".inc")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
CMAKE_SET = re.compile(r"\b(set\s*\(|list\s*\(\s*APPEND\s)\s*([A-Za-z0-9_]+)([^)]*)\)")
VARIABLE = re.compile(r"^\$\{([A-Za-z0-9_]+)\}$")
CMAKE_COMMAND = re.compile(r"\b(velqa_add_library|add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)")
VELQA_ADD_LIBRARY_KEYS = {"SOURCES", "FOLDERS", "EXCEPT", "PRIVATE_FOLDERS", "DEPENDS", "PRIVATE_DEPENDS"}
LINK_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}
# The windows whose parts get a host or a context instead of the window: (its header, its class,
# the folder its parts live in, the files there that legitimately hold a window). The window's own
# files are found by what they define: a line at the left margin that defines one of its members.
WINDOW_HEADERS = (
    ("settings_dialog/settings_dialog.h", "SettingsDialog", "settings_dialog", ()),
    # The manager keeps the pins, saving all of them renders each, and the shortcut controller
    # finds the pin a key is meant for.
    ("pin/pin_window.h", "PinWindow", "pin",
     ("pin/pin_manager.cpp", "pin/pin_manager_files.cpp", "pin/output/pin_save_all.cpp", "pin/pin_shortcut_controller.cpp")),
    ("clipboard/history/clipboard_window.h", "ClipboardWindow", "clipboard", ()),
)


class Tree:
    """The texts of the tree's files, with planted files laid over them (the self-test's). Trees
    made over another share its reads, so that each planted case reads the tree once in all."""

    def __init__(self, root, planted=None, over=None):
        self.root = root
        self.planted = dict(planted or {})
        self.texts = over.texts if over else {}
        self.walked = over.walked if over else []

    def exists(self, rel):
        return rel in self.planted or rel in self.texts or os.path.isfile(os.path.join(self.root, rel))

    def read(self, rel):
        if rel in self.planted:
            return self.planted[rel]
        if rel not in self.texts:
            with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
                self.texts[rel] = f.read()
        return self.texts[rel]

    def files(self):
        """Every file below the root that is not hidden or built, relative, in a stable order."""
        if not self.walked:
            self.walked.extend(self.walk())
        return sorted(set(self.walked) | set(self.planted))

    def walk(self):
        found = []
        for folder, dirs, names in os.walk(self.root):
            rel_folder = os.path.relpath(folder, self.root)
            if rel_folder == ".":
                dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
                rel_folder = ""
            for name in names:
                found.append(os.path.join(rel_folder, name).replace(os.sep, "/"))
        return found


def read_table(text):
    """[(folder, users or None)] in order, from the text of cmake/layers.txt."""
    rows = []
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        folder, rest = words[0], words[1:]
        users = None
        if rest:
            if rest[0] != "only" or len(rest) < 2:
                raise ValueError(f"{TABLE}: cannot read the row of {folder}: {line.strip()}")
            users = rest[1:]
        rows.append((folder, users))
    return rows


class Order:
    def __init__(self, rows):
        self.rank = {folder: at for at, (folder, _) in enumerate(rows)}
        self.users = {folder: users for folder, users in rows}
        self.tops = {folder.split("/", 1)[0] for folder, _ in rows}
        self.modules = {}

    def module_of(self, path):
        """The table folder a path belongs to; "" for free folders; None for an unlisted folder."""
        if path not in self.modules:
            self.modules[path] = self.find_module(path)
        return self.modules[path]

    def find_module(self, path):
        top = path.split("/", 1)[0]
        if top in FREE or top in NOT_CODE or top.startswith("build") or "/" not in path:
            return ""
        best = None
        for folder in self.rank:
            if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
                best = folder
        return best

    def may_use(self, user, used):
        if used == user:
            return True
        if self.rank[used] > self.rank[user]:
            return False
        allowed = self.users[used]
        if allowed is None:
            return True
        return any(user == a or user.startswith(a + "/") for a in allowed)


def engine_headers(tree, files):
    """Bare header name -> its file, for the engines' flat headers that only one engine has."""
    by_name = {}
    for rel in files:
        parts = rel.split("/")
        if len(parts) == 4 and parts[0] == "engines" and parts[2] == "include":
            by_name.setdefault(parts[3], []).append(rel)
    return {name: paths[0] for name, paths in by_name.items() if len(paths) == 1}


def resolve_include(tree, source, included, flat, angled=False):
    """The tree file an include names, or None when it names none of this tree."""
    if "/" in included and tree.exists(included):
        return included
    if angled:
        return None  # <name.h> is the system's or a package's; only a tree path counts
    beside = os.path.normpath(os.path.join(os.path.dirname(source), included)).replace(os.sep, "/")
    if tree.exists(beside):
        return beside
    return flat.get(included)


def check_includes(tree, order, files, faults):
    flat = engine_headers(tree, files)
    for rel in files:
        if not rel.endswith(SOURCE_SUFFIXES):
            continue
        user = order.module_of(rel)
        if user == "":
            continue
        if user is None:
            faults.append(f"{rel}: the folder {rel.split('/', 1)[0]}/ has no row in {TABLE}")
            continue
        text = tree.read(rel)
        for match in INCLUDE.finditer(text):
            included = match.group(1) or match.group(2)
            target = resolve_include(tree, rel, included, flat, angled=match.group(1) is None)
            if target is None:
                continue
            used = order.module_of(target)
            line = text.count("\n", 0, match.start()) + 1
            if used == "":
                if target.split("/", 1)[0] in FREE:
                    faults.append(f"{rel}:{line}: {user} includes {included}, which only tests and tools may")
                continue
            if used is not None and not order.may_use(user, used):
                faults.append(f"{rel}:{line}: {user} includes {included} ({used})")


def defines_members_of(text, window):
    """Whether a source defines a member of the class (its own file, not a part)."""
    return re.search(r"^[^\s#/][^\n;{}()]*?\b" + window + r"::~?[A-Za-z_]\w*\s*\(", text, re.MULTILINE) is not None


def includes_header(tree, rel, header, flat):
    text = tree.read(rel)
    return any(resolve_include(tree, rel, match.group(1) or match.group(2), flat, angled=match.group(1) is None) == header
               for match in INCLUDE.finditer(text))


def check_window_headers(tree, files, faults, reported, window_headers=WINDOW_HEADERS):
    flat = engine_headers(tree, files)
    for header, window, folder, owners in window_headers:
        # An owner that no longer holds the window would keep a door open for whoever takes its
        # name next: the list names only files that still include the header.
        for owner in owners:
            if owner not in files or not includes_header(tree, owner, header, flat):
                faults.append(f"{owner}: named as an owner of {header} but does not include it; "
                              f"take it off WINDOW_HEADERS in {os.path.basename(__file__)}")
        for rel in files:
            if not rel.startswith(folder + "/") or not rel.endswith(SOURCE_SUFFIXES) or rel in (header, *owners):
                continue
            text = tree.read(rel)
            for match in INCLUDE.finditer(text):
                included = match.group(1) or match.group(2)
                if resolve_include(tree, rel, included, flat, angled=match.group(1) is None) != header:
                    continue
                if defines_members_of(text, window):
                    break
                line = text.count("\n", 0, match.start()) + 1
                reported.add((rel, line))
                faults.append(f"{rel}:{line}: a part of {window} includes its window's header {header}; "
                              f"it asks its host instead (WINDOW_HEADERS in {os.path.basename(__file__)} "
                              "names who may)")


# A class (or struct) named "...Frame" (the frame), and one that derives from one (its window).
FRAME_CLASS = re.compile(r"^[ \t]*(?:class|struct)[ \t]+(\w+Frame)\b[^;{]*\{", re.MULTILINE)
DERIVED_CLASS = re.compile(r"^[ \t]*(?:class|struct)[ \t]+(\w+)(?:[ \t]+final)?[ \t]*:([^;{]*)\{", re.MULTILINE)


def program_sources(order, files):
    return [rel for rel in files if rel.endswith(SOURCE_SUFFIXES) and order.module_of(rel) not in ("", None)]


def find_frames(tree, order, files):
    """[(frame, its header, window, its header)] for every frame of the program and its window."""
    headers = [rel for rel in program_sources(order, files) if rel.endswith((".h", ".hpp"))]
    declared = {}
    for rel in headers:
        for match in FRAME_CLASS.finditer(tree.read(rel)):
            declared.setdefault(match.group(1), rel)
    frames = []
    for rel in headers:
        for match in DERIVED_CLASS.finditer(tree.read(rel)):
            for base in match.group(2).split(","):
                name = base.split()[-1].split("::")[-1] if base.split() else ""
                if name in declared:
                    frames.append((name, declared[name], match.group(1), rel))
    return sorted(frames)


def include_graph(tree, order, files, flat):
    """Program source -> [(the tree file it includes, the line of the include)]."""
    graph = {}
    for rel in program_sources(order, files):
        text = tree.read(rel)
        for match in INCLUDE.finditer(text):
            target = resolve_include(tree, rel, match.group(1) or match.group(2), flat, angled=match.group(1) is None)
            if target is not None:
                graph.setdefault(rel, []).append((target, text.count("\n", 0, match.start()) + 1))
    return graph


def parts_of(graph, frame_header, window_header):
    """The sources that reach the frame's header other than through the window's header."""
    users = {}
    for rel, targets in graph.items():
        for target, _ in targets:
            users.setdefault(target, set()).add(rel)
    reached = {frame_header}
    waiting = [frame_header]
    while waiting:
        for user in users.get(waiting.pop(), ()):
            if user not in reached and user != window_header:
                reached.add(user)
                waiting.append(user)
    return reached


def check_frame_parts(tree, order, files, faults, reported):
    flat = engine_headers(tree, files)
    graph = include_graph(tree, order, files, flat)
    for frame, frame_header, window, window_header in find_frames(tree, order, files):
        for rel in sorted(parts_of(graph, frame_header, window_header)):
            lines = [line for target, line in graph.get(rel, ()) if target == window_header]
            if not lines or defines_members_of(tree.read(rel), window):
                continue
            if (rel, lines[0]) in reported:
                continue
            reported.add((rel, lines[0]))
            faults.append(f"{rel}:{lines[0]}: a part of {window} includes its window's header {window_header}; "
                          f"it asks through {frame} ({frame_header})")


def cmake_variables(text):
    """Name -> the words set() and list(APPEND) put in it, in the order the text gives them."""
    found = {}
    for match in CMAKE_SET.finditer(text):
        appended, name, words = not match.group(1).startswith("set"), match.group(2), match.group(3).split()
        found[name] = (found.get(name, []) if appended else []) + words
    return found


def cmake_words(arguments, variables, depth=0):
    """The words of a command, each ${VARIABLE} replaced by what it holds; unknown ones dropped."""
    words = []
    for word in arguments.split():
        named = VARIABLE.match(word)
        if named and named.group(1) in variables and depth < 8:
            words += cmake_words(" ".join(variables[named.group(1)]), variables, depth + 1)
        elif not word.startswith("$"):
            words.append(word)
    return words


def visible_variables(rel, texts):
    """The variables a CMake file sees: those of the CMakeLists.txt above it, then its own."""
    chain = []
    folder = os.path.dirname(rel)
    while folder:
        folder = os.path.dirname(folder)
        above = (folder + "/" if folder else "") + "CMakeLists.txt"
        if above in texts:
            chain.append(above)
    variables = {}
    for above in reversed(chain):
        variables.update(cmake_variables(texts[above]))
    variables.update(cmake_variables(texts[rel]))
    return variables


def read_cmake(tree, order, files):
    """The targets the CMake files define (name -> folder) and the links they make."""
    targets = {}
    links = []  # (file, line, target, dependency)
    texts = {rel: re.sub(r"#[^\n]*", "", tree.read(rel)) for rel in files
             if rel.endswith("/CMakeLists.txt") or rel == "CMakeLists.txt" or rel.endswith(".cmake")}
    for rel, text in texts.items():
        folder = os.path.dirname(rel)
        variables = visible_variables(rel, texts)
        for match in CMAKE_COMMAND.finditer(text):
            command, words = match.group(1), cmake_words(match.group(2), variables)
            if not words:
                continue
            line = text.count("\n", 0, match.start()) + 1
            name = words[0]
            if command == "target_link_libraries":
                links += [(rel, line, name, dep) for dep in words[1:] if dep not in LINK_SCOPES]
                continue
            home = folder
            key = None
            for word in words[1:]:
                if command == "velqa_add_library" and word in VELQA_ADD_LIBRARY_KEYS:
                    key = word
                elif key == "FOLDERS" and home == folder:
                    home = word
                elif key in ("DEPENDS", "PRIVATE_DEPENDS"):
                    links.append((rel, line, name, word))
            targets[name] = home
    return targets, links


def check_links(tree, order, files, faults):
    targets, links = read_cmake(tree, order, files)
    for rel, line, name, dep in links:
        if name not in targets or dep not in targets:
            continue  # a system or Qt library, or a name made at configure time
        user = order.module_of(targets[name] + "/")
        used = order.module_of(targets[dep] + "/")
        if user == "" or user is None:
            continue  # tests, benchmarks and tools link anything; an unlisted folder is reported once
        if used == "":
            faults.append(f"{rel}:{line}: {name} ({user}) links {dep}, which only tests and tools may")
        elif used is not None and not order.may_use(user, used):
            faults.append(f"{rel}:{line}: {name} ({user}) links {dep} ({used})")


def check(tree):
    order = Order(read_table(tree.read(TABLE)))
    files = tree.files()
    faults = []
    check_includes(tree, order, files, faults)
    check_links(tree, order, files, faults)
    reported = set()
    check_window_headers(tree, files, faults, reported)
    check_frame_parts(tree, order, files, faults, reported)
    return faults


# Faults planted in the tree's texts, each with a text its one report must hold; the tree itself
# and the allowed uses must stay quiet.
def self_test_cases(tree):
    def appended(rel, text):
        return {rel: tree.read(rel) + "\n" + text + "\n"}

    def source(rel, *includes):
        return {rel: "".join(f'#include "{name}"\n' for name in includes)}

    core = tree.read("core/CMakeLists.txt")
    order = Order(read_table(tree.read(TABLE)))
    frames = find_frames(tree, order, tree.files())
    if not frames:
        raise ValueError("self-test: no class of the program derives from a ...Frame; the frames are not read")
    # For every frame of the tree, a part in its window's folder that includes the window's header
    # (each kind of window declared differently: public or private bases, one or two of them).
    frame_cases = []
    for frame, frame_header, window, window_header in frames:
        folder = os.path.dirname(window_header)
        frame_cases.append(
            (f"a part of {window} including its window's header",
             source(f"{folder}/planted_part.cpp", frame_header, window_header),
             f"{folder}/planted_part.cpp:2: a part of {window} includes its window's header {window_header}"))
    frame, frame_header, window, window_header = next(f for f in frames if not f[1].startswith("app/"))
    folder = os.path.dirname(window_header)
    frame_cases += [
        (f"a part of {window} that reaches {frame} through a header of its own",
         {f"{folder}/planted_part.h": f'#pragma once\n#include "{frame_header}"\n',
          **source(f"{folder}/planted_part.cpp", f"{folder}/planted_part.h", window_header)},
         f"{folder}/planted_part.cpp:2: a part of {window} includes its window's header {window_header}"),
        (f"a part of {window} in the program above its folder",
         source("app/planted_part.cpp", frame_header, window_header),
         f"app/planted_part.cpp:2: a part of {window} includes its window's header {window_header}"),
        ("a new frame and its window, then one of its parts including the window's header",
         {"gif/planted_frame.h": "#pragma once\n\nnamespace velqa {\n\nclass PlantedFrame {\n  public:\n"
                                 "    virtual ~PlantedFrame() = default;\n    virtual void close_planted() = 0;\n};\n\n"
                                 "} // namespace velqa\n",
          "gif/planted_window.h": '#pragma once\n#include "gif/planted_frame.h"\n\n#include <QWidget>\n\n'
                                  "class PlantedWindow final : public QWidget,\n"
                                  "                            private velqa::PlantedFrame {\n};\n",
          **source("gif/planted_part.cpp", "gif/planted_frame.h", "gif/planted_window.h")},
         "gif/planted_part.cpp:2: a part of PlantedWindow includes its window's header gif/planted_window.h"),
    ]
    # A window's own files (they define its members) and whoever only holds the window include its
    # header freely, even where they also reach the frame.
    own_files = {}
    for frame, frame_header, window, window_header in frames:
        own_files.update(
            {f"{os.path.dirname(window_header)}/{window.lower()}_planted.cpp":
             f'#include "{window_header}"\n#include "{frame_header}"\n\nvoid {window}::planted()\n{{\n}}\n'})
    return [
        ("the tree as it stands", {}, None),
        ("an include of a higher folder", source("core/planted.cpp", "app/main_app.h"),
         "core/planted.cpp:1: core includes app/main_app.h"),
        ("an include of the folder just above, on its line",
         {"canvas/planted.h": '#pragma once\n\n#include "toolbar/toolbar.h"\n'},
         "canvas/planted.h:3: canvas includes toolbar/toolbar.h (toolbar)"),
        ("an include of the X11 core above the platform",
         source("ui/planted.cpp", "platform/linux/x11/connection.h"),
         "ui includes platform/linux/x11/connection.h"),
        ("an engine reaching the X11 core",
         source("engines/gifrecorder/src/planted.cpp", "platform/linux/x11/connection.h"),
         "engines/gifrecorder includes platform/linux/x11/connection.h"),
        ("an include of the test doubles", source("pin/planted.cpp", "platform/fake/fake_integration.h"),
         "pin includes platform/fake/fake_integration.h (platform/fake)"),
        ("an include of a test helper", source("pin/planted.cpp", "tests/support/wait_until.h"),
         "which only tests and tools may"),
        ("a bare include of a higher engine's header", source("engines/common/src/planted.cpp", "ppocr.h"),
         "engines/common includes ppocr.h (engines/ocr)"),
        ("an angle-bracket include of a higher folder",
         {"canvas/planted.cpp": "#include <QObject>\n#include <screenshot/capture_hand_over.h>\n"},
         "canvas/planted.cpp:2: canvas includes screenshot/capture_hand_over.h (screenshot)"),
        ("a program folder the table does not list", {"newfolder/planted.cpp": "int planted;\n"},
         "the folder newfolder/ has no row"),
        ("a link that closes a cycle (canvas, pin, canvas)",
         appended("canvas/CMakeLists.txt", "target_link_libraries(velqa_canvas PRIVATE velqa_pin)"),
         "velqa_canvas (canvas) links velqa_pin (pin)"),
        ("a DEPENDS of a higher library",
         {"core/CMakeLists.txt": core.replace("DEPENDS velqa_platform", "DEPENDS velqa_settings velqa_platform", 1)},
         "velqa_core (core) links velqa_settings (settings)"),
        ("an engine linking a library above the engines",
         appended("engines/smart_erase/CMakeLists.txt", "target_link_libraries(velqa_smart_erase PRIVATE velqa_core)"),
         "velqa_smart_erase (engines/smart_erase) links velqa_core (core)"),
        ("a link through a variable that holds a higher library",
         appended("canvas/CMakeLists.txt",
                  "set(planted_libs velqa_ui)\nlist(APPEND planted_libs velqa_pin)\n"
                  "target_link_libraries(velqa_canvas PRIVATE ${planted_libs})"),
         "velqa_canvas (canvas) links velqa_pin (pin)"),
        ("a DEPENDS through a variable set in the folder above",
         {**appended("CMakeLists.txt", "set(planted_deps velqa_clipboard)"),
          "core/CMakeLists.txt": core.replace("DEPENDS velqa_platform", "DEPENDS ${planted_deps} velqa_platform", 1)},
         "velqa_core (core) links velqa_clipboard (clipboard)"),
        ("a room of a library including a later room of the same library",
         source("clipboard/manage/planted.cpp", "clipboard/history/history_commands.h"),
         "clipboard/manage/planted.cpp:1: clipboard/manage includes clipboard/history/history_commands.h "
         "(clipboard/history)"),
        ("the top of a folder including one of its rooms above it",
         source("clipboard/planted.cpp", "clipboard/theme/clipboard_theme.h"),
         "clipboard includes clipboard/theme/clipboard_theme.h (clipboard/theme)"),
        ("a settings page including the settings dialog's header",
         source("settings_dialog/pages/planted.cpp", "settings_dialog/page_context.h",
                "settings_dialog/settings_dialog.h"),
         "settings_dialog/pages/planted.cpp:2: a part of SettingsDialog includes its window's header "
         "settings_dialog/settings_dialog.h"),
        ("a part of the settings dialog including its header, by a name beside it",
         {"settings_dialog/planted_part.h": '#pragma once\n#include "settings_dialog.h"\n'},
         "settings_dialog/planted_part.h:2: a part of SettingsDialog"),
        ("a pin part including the pin window's header",
         source("pin/planted.cpp", "pin/pin_part_hosts.h", "pin/pin_window.h"),
         "pin/planted.cpp:2: a part of PinWindow includes its window's header pin/pin_window.h"),
        ("a pin part in a room of the folder including the pin window's header",
         source("pin/content/planted.cpp", "pin/content/pin_content_frame.h", "pin/pin_window.h"),
         "pin/content/planted.cpp:2: a part of PinWindow includes its window's header pin/pin_window.h"),
        ("a pin part that only uses the window's members, not defines them",
         {"pin/planted.cpp": '#include "pin/pin_window.h"\n\nvoid planted(PinWindow& w)\n{\n'
                             '    PinWindow::planted_helper(w);\n}\n'},
         "pin/planted.cpp:1: a part of PinWindow"),
        ("a history part including its window's header",
         source("clipboard/history/planted.cpp", "clipboard/history/history_part_hosts.h",
                "clipboard/history/clipboard_window.h"),
         "clipboard/history/planted.cpp:2: a part of ClipboardWindow includes its window's header "
         "clipboard/history/clipboard_window.h"),
        ("the storage above the history window reaching for it",
         source("clipboard/storage/planted.cpp", "clipboard/history/clipboard_window.h"),
         "clipboard/storage/planted.cpp:1: a part of ClipboardWindow"),
        ("an owner of a window's header that no longer includes it",
         {"pin/output/pin_save_all.cpp": tree.read("pin/output/pin_save_all.cpp").replace('#include "pin/pin_window.h"', "")},
         "pin/output/pin_save_all.cpp: named as an owner of pin/pin_window.h but does not include it"),
        ("a link to a test library",
         appended("ui/CMakeLists.txt", "target_link_libraries(velqa_ui PRIVATE velqa_test_support)"),
         "velqa_ui (ui) links velqa_test_support"),
        ("allowed uses",
         {**source("app/planted.cpp", "core/logger.h", "annotation/screen_annotation.h"),
          **source("tests/planted.cpp", "app/main_app.h"),
          **source("engines/gifrecorder/src/planted.cpp", "hdrcapture.h"),
          **source("platform/linux/planted.cpp", "platform/linux/x11/connection.h"),
          **source("clipboard/history/planted.cpp", "clipboard/manage/manage_dialog.h", "clipboard/clipboard_item.h"),
          "pin/planted_angled.cpp": "#include <canvas/canvas_scene.h>\n#include <zstd.h>\n#include <QObject>\n",
          **appended("pin/CMakeLists.txt", "set(planted_libs velqa_canvas)\ntarget_link_libraries(velqa_pin PRIVATE ${planted_libs})")},
         None),
        ("a window's own new file, an owner and the program above including a window's header",
         {"pin/pin_window_planted.cpp": '#include "pin/pin_window.h"\n\nvoid PinWindow::planted()\n{\n}\n',
          "clipboard/history/clipboard_window_planted.cpp":
              '#include "clipboard/history/clipboard_window.h"\n\n'
              'std::optional<int> ClipboardWindow::planted(int row) const\n{\n    return row;\n}\n',
          "settings_dialog/settings_dialog_planted.cpp":
              '#include "settings_dialog/settings_dialog.h"\n\nSettingsDialog::~SettingsDialog() = default;\n'
              'void SettingsDialog::planted() {}\n',
          **appended("pin/output/pin_save_all.cpp", '#include "pin/pin_window.h"'),
          **source("app/planted.cpp", "pin/pin_window.h", "clipboard/history/clipboard_window.h",
                   "settings_dialog/settings_dialog.h")},
         None),
        *frame_cases,
        ("a window's own new files and its holders including its header", {
            **own_files,
            **source("app/planted_holder.cpp", *sorted({f[3] for f in frames}))}, None),
    ]


def self_test(root):
    failed = 0
    base = Tree(root)
    # What the tree reports itself fails its own case alone: each planted fault is judged by what
    # it adds, so that a fault of the tree does not hide whether the check still catches others.
    own = check(base)
    for name, planted, expected in self_test_cases(base):
        for rel, text in planted.items():
            if base.exists(rel) and expected and base.read(rel) == text:
                raise ValueError(f"self-test: planting {rel} changes nothing")
        faults = check(Tree(root, planted, over=base))
        if not planted:
            ok = not faults
        else:
            faults = [fault for fault in faults if fault not in own]
            if expected is None:
                ok = not faults
            else:
                ok = len(faults) == 1 and expected in faults[0]
        print(f"{'ok  ' if ok else 'FAIL'} {name}")
        if not ok:
            failed += 1
            for fault in faults or ["(nothing reported)"]:
                print(f"       {fault}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test(ROOT)
    if argv[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(Tree(ROOT))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layering: {len(faults)} use(s) against the order of {TABLE} or a window's parts", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
