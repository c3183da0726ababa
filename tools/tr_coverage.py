#!/usr/bin/env python3
"""Lists every interface text of the code that a translation file lacks.

An interface text is what reaches velqa::tr(source, context), tr_n, Qt's
QCoreApplication::translate(context, source) or QObject::tr(source): a literal (also u8"...",
concatenated lines and both sides of a ?:), a named constant, or a text that travels there
through a table row field, a pair's .first/.second, a function parameter, a local or a function
that returns it. Helpers that only forward to tr (QString text(const char* s) { return tr(s,
kContext); }) count as tr, in their own file and, written inline in a header, in the files that
include it; QT_TRANSLATE_NOOP("Context", "source") marks text tables too.
A command row's texts are VELQA_COMMAND_TEXT("Context", "source") (input/command.h), each with
the context it is translated in; one written otherwise (a context or text that is not a literal,
a CommandText made without the macro) is reported, so a new command's label cannot slip past.
Every such (context, source) must have a <message> in each resources/translations/app_<code>.xml,
and a translated one: an English source given back unchanged by the Chinese, Japanese or Korean
file, or Chinese left in the English file, is a placeholder and reported (names, formats and units
that read the same in every language are listed in SAME_IN_EVERY_LANGUAGE).
A call whose text cannot be traced is reported as well, so no window slips through untranslated.

Prints one line per missing (file, context, source), and per malformed or repeated entry, and
exits with 1 when anything is missing.

    tools/tr_coverage.py [--root DIR] [--translations DIR] [--folders ui input ...]
    tools/tr_coverage.py --self-test      plants untranslated and unmarked command texts

Adding an entry: put a <message> into the <context> of that name (make the <context> if the file
has none yet) in all five files, the same source text in each:

    <message>
        <source>Save as</source>
        <translation>另存为</translation>
    </message>

The source is the text as the code writes it (escape & < > as &amp; &lt; &gt;), the translation
keeps its %1, {name}, & accelerators and HTML. app_en.xml carries the English: the source
itself, or the English wording where the source is Chinese.
A text the script cannot trace (built at run time from data): mark its rows with
QT_TRANSLATE_NOOP("Context", "text") beside the table, or pass tr a literal.
"""
import argparse
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

LITERAL = r'(?:u8)?"(?:[^"\\]|\\.)*"'
STRING = r'(?:u8)?"((?:[^"\\]|\\.)*)"'
# One text the compiler joins from adjacent literals, also over several lines: "First part "
# "second part". Read its value with joined().
LITERALS = r'(' + LITERAL + r'(?:\s*' + LITERAL + r')*)'
CONTEXT = r'(?:' + STRING + r'|([A-Za-z_]\w*))'
# Named contexts: const char kContext[] = "StandardDialog"; constexpr auto X = "..."; #define X "..."
CONSTANT = re.compile(r'(?:#define\s+([A-Za-z_]\w*)\s+' + LITERALS + r')|(?:\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*=\s*'
                      r'(?:QStringLiteral\()?' + LITERALS + r')')
MARKED_CONSTANT = re.compile(r'\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*=\s*QT_TRANSLATE_NOOP\(\s*' + STRING + r'\s*,\s*' + LITERALS + r'\s*\)')
CONSTANT_NAME = re.compile(r'k[A-Z]|[A-Z][A-Z0-9_]*$')  # kContext, TRAY_CONTEXT: not a local's name
NOOP = re.compile(r'QT_TRANSLATE_NOOP\(\s*' + STRING + r'\s*,\s*' + LITERALS + r'\s*\)')
# A command's text (input/command.h): its context and source, both literals.
COMMAND_TEXT = re.compile(r'VELQA_COMMAND_TEXT\(\s*' + STRING + r'\s*,\s*' + STRING + r'\s*\)')
COMMAND_TEXT_USE = re.compile(r'(?<!#define )\bVELQA_COMMAND_TEXT\s*\(')
# The macro's own definition, continued lines and all; the one place that may spell the mark.
COMMAND_TEXT_DEFINITION = re.compile(r'#define\s+VELQA_COMMAND_TEXT\b(?:[^\n]*\\\n)*[^\n]*')
COMMAND_TEXT_MARK = re.compile(r'\bCommandText\s*::\s*Marked\b')
# tr(source, context) and tr_n(source, context, count), whose count picks the numerus form.
TR_OPEN = re.compile(r'(?<![\w.>:])(?:velqa::)?tr(_n)?\s*\(')
# Qt's own calls, which the interface uses where velqa::tr is not at hand: translate(context,
# source[, disambiguation[, count]]) and QObject::tr(source), whose context is "QObject".
QT_TRANSLATE_OPEN = re.compile(r'(?<![\w.>])(?:QCoreApplication|QGuiApplication|QApplication)\s*::\s*translate\s*\(')
QT_TR_OPEN = re.compile(r'(?<![\w.>])QObject\s*::\s*tr\s*\(')
# QString text(const char* source) { return tr(source, kContext); } and its members' form.
HELPER = re.compile(r'\b(?:[A-Za-z_]\w*::)?([A-Za-z_]\w*)\s*\(\s*const\s+(?:char\s*\*|QString\s*&)\s*([A-Za-z_]\w*)\s*\)'
                    r'\s*(?:const\s*)?\{\s*return\s+(?:velqa::)?tr\(\s*\2\s*,\s*([^;]+?)\s*\)\s*;\s*\}')
FUNCTION = re.compile(r'\b(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*\(((?:[^;{}()]|\([^;{}()]*\))*)\)\s*(?:const\s*)?(?:override\s*)?'
                      r'(?:noexcept\s*)?(?::[^;{}]*)?\{')
STRUCT = re.compile(r'\bstruct\s+([A-Za-z_]\w*)\s*(?::[^{;]*)?\{')
TABLE = re.compile(r'(?<![\w:])([A-Za-z_][\w:]*(?:<[^;{}=()<>]*(?:<[^;{}=()<>]*>)?[^;{}=()<>]*>)?)(?:\s+|\s*[*&]\s*)'
                   r'([A-Za-z_]\w*)\s*(?:\[[^\]\n]*\])?\s*=?\s*\{')
KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "sizeof", "decltype", "static_assert"}
# The interface's context names, for translate functions that take (context, source).
RETRANSLATED = "\0"  # stands for texts traced where they were first given
KNOWN_CONTEXTS = set("""
ActionTools ArrowSettingsPanel BarcodeResultWindow BorderShadowPopup ClipboardPreview ClipboardQuickEdit
ClipboardWindow CloudUpload ColorFormatDialog ColorPickerDialog EmojiPage ExplorerMenu FileNameDialog
FloatingToolbar GifDrawingToolbar GifPlaybackToolbar GifRecordToolbar GifRecordWindow GifRecorder GroupBar
HotkeyEdit InAppShortcut KeyChip MagnifierOverlay MainApp ManageDialog ModelUpdaterProcess OverlayTranslation
PinClickThroughBar PinTranslationHelper PinWindow PpocrModelDialog SaveImageDialog ScreenshotWindow
ScrollCaptureWindow SelectionInfoPanel SettingsDialog ShortcutTabs SpecialPasteDialog StandardDialog StartupTask
SystemTray TextEditContextMenu TextRecognitionWindow TextSettingsPanel Toolbar ToolbarLayoutDialog
TranslationDialog TranslationLoadingDialog TranslationPanel UndoCommands UpdateController UpdateDialog
UpdaterProcess UploadTargetDialog VideoRecorder WatermarkInputDialog WatermarkPanel WelcomeWizard
""".split())
SOURCE_DIRS = ("app", "settings", "ui", "input", "capture", "screenshot", "canvas", "toolbar", "save", "pin",
               "ocr", "recognition", "translation", "translation_ui", "longshot", "gif", "video", "clipboard",
               "settings_dialog", "welcome", "update")
# Panels that share one translating base class name their context through panel_name().
PANEL_NAME = re.compile(r'panel_name\(\)\s*const\s*(?:override\s*)?\{\s*return\s+(?:QStringLiteral\()?' + STRING)


def joined(literals):
    """The text of adjacent literals, as the compiler joins them."""
    return "".join(re.findall(STRING, literals))


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def strip_comments(text):
    """Blanks // and /* */ comments, leaving string literals and line numbers alone."""
    out = []
    i = 0
    pattern = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/',
                         re.S)
    for match in pattern.finditer(text):
        out.append(text[i:match.start()])
        piece = match.group(0)
        if piece[0] == '"':
            out.append(piece)
        else:  # comments, character and raw literals hold no interface text and may hold quotes
            out.append(re.sub(r'[^\n]', ' ', piece))
        i = match.end()
    out.append(text[i:])
    return "".join(out)


def closing(text, start):
    """The index just past the bracket that closes the one at start."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == '\\' else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(text)


def split_top(text, separators=","):
    """Splits at separators outside brackets and literals."""
    parts, depth, current, i = [], 0, "", 0
    while i < len(text):
        c = text[i]
        if c == '"':
            end = i + 1
            while end < len(text) and text[end] != '"':
                end += 2 if text[end] == '\\' else 1
            current += text[i:end + 1]
            i = end + 1
            continue
        if c in "([{<" and not (c == "<" and depth == 0 and separators == ","):
            depth += 1
        elif c in ")]}>" and not (c == ">" and depth == 0):
            depth -= 1
        if c in separators and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += c
        i += 1
    parts.append(current.strip())
    return parts


def literal_value(expr):
    """The text of a literal or of adjacent literals, else None."""
    expr = expr.strip()
    if expr.startswith("QStringLiteral(") and expr.endswith(")"):
        expr = expr[len("QStringLiteral("):-1]
    marked = NOOP.fullmatch(expr)
    if marked:
        return joined(marked.group(2))
    if not re.fullmatch(r'\s*' + LITERALS + r'\s*', expr):
        return None
    return joined(expr)


class Tree:
    """What the scan needs to know of every source file at once."""

    def __init__(self, files):
        self.texts = files
        self.constants = {}
        self.functions = {}  # name -> [(params, body, file, offset of the body)]
        self.fields = {}  # field -> [(struct, index)]
        self.tables = {}  # name -> [(type, rows text)]
        self.helpers = {}  # (file, name) -> context expression
        self.member_helpers = {}  # (class, name) -> context expression, for the class's other files
        self.panel_contexts = set()
        self.spans = {}  # file -> [(start, end, function, params)]
        self.struct_files = {}  # struct -> files that define it
        self.includes = {path: re.findall(r'#include\s+"([^"]+)"', text) for path, text in files.items()}
        self.by_name = {str(path).replace("\\", "/"): path for path in files}
        self.passed_cache = {}
        self.file_constants = {}
        self.visible_cache = {}
        for path, text in files.items():
            self.index(path, text)

    def index(self, path, text):
        own = self.file_constants.setdefault(path, {})
        for name, _, value in MARKED_CONSTANT.findall(text):
            own.setdefault(name, joined(value))
        for define_name, define_value, name, value in CONSTANT.findall(text):
            own.setdefault(define_name or name, joined(define_value or value))
            self.constants.setdefault(define_name or name, joined(define_value or value))
        for match in FUNCTION.finditer(text):
            if match.group(1) in KEYWORDS:
                continue
            end = closing(text, match.end() - 1)
            params = [p for p in split_top(match.group(2)) if p]
            self.functions.setdefault(match.group(1), []).append((params, text[match.end():end], path, match.end()))
            self.spans.setdefault(path, []).append((match.start(), end, match.group(1), params))
        for match in STRUCT.finditer(text):
            body = text[match.end():closing(text, match.end() - 1) - 1]
            index = 0
            for declaration in split_top(body, ";"):
                declaration = declaration.split("=")[0].split("{")[0].strip()
                if not declaration or "(" in declaration or declaration.startswith(("using", "static", "enum")):
                    continue
                for name in re.findall(r'([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$', declaration):
                    self.fields.setdefault(name, []).append((match.group(1), index))
                    self.struct_files.setdefault(match.group(1), set()).add(path)
                index += 1
        for match in TABLE.finditer(text):
            if match.group(2) in KEYWORDS or match.group(1) in KEYWORDS | {"struct", "class", "enum", "namespace"}:
                continue
            end = closing(text, match.end() - 1)
            self.tables.setdefault(match.group(2), []).append((match.group(1), text[match.end() - 1:end], path))
        for match in HELPER.finditer(text):
            self.helpers[(path, match.group(1))] = match.group(3)
            owner = re.match(r'\s*([A-Za-z_]\w*)::', text[match.start():])
            if owner:
                self.member_helpers[(owner.group(1), match.group(1))] = match.group(3)
        self.panel_contexts.update(PANEL_NAME.findall(text))

    def rows_of(self, struct):
        for tables in self.tables.values():
            for type_name, body, _ in tables:
                if re.search(r'\b' + struct + r'\b', type_name):
                    yield from rows(body)

    def column(self, table_name, index, path=None):
        found = set()
        tables = self.tables.get(table_name, [])
        own = [t for t in tables if t[2] == path]
        for _, body, _ in own or tables:
            for row in rows(body):
                if index < len(row):
                    found |= self.resolve(row[index], None, 0)
        return found

    def resolve(self, expr, where, depth):
        """Every text expr can hold; where is (path, offset) of the call."""
        expr = expr.strip()
        if depth > 6 or not expr:
            return set()
        value = literal_value(expr)
        if value is not None:
            return {value}
        if expr.startswith("(") and closing(expr, 0) == len(expr):
            return self.resolve(expr[1:-1], where, depth)
        branches = split_top(expr, "?")
        if len(branches) > 1:
            found = set()
            for branch in split_top("?".join(branches[1:]), ":"):
                found |= self.resolve(branch, where, depth + 1)
            return found
        expr = re.sub(r'^\*|\.constData\(\)$|\.toUtf8\(\)$', '', expr).strip()
        if re.fullmatch(r'[A-Za-z_]\w*', expr):
            return self.resolve_name(expr, where, depth)
        field = re.fullmatch(r'(.*?)(?:\.|->)([A-Za-z_]\w*)', expr)
        if field and field.group(2) in ("first", "second"):
            return self.resolve_pair(field.group(1), 0 if field.group(2) == "first" else 1, depth, where)
        if field and field.group(2) in self.fields:
            return self.resolve_field(field.group(2), depth, where)
        call = re.fullmatch(r'(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*\(.*\)', expr, re.S)
        if call:
            return self.returned(call.group(1), depth)
        return set()

    def constant(self, name, path):
        """A named text as the file sees it: its own, its headers', else the one of that name."""
        if not CONSTANT_NAME.match(name):
            return None
        if path is not None:
            for file in [path] + sorted(self.visible(path) - {path}):
                if name in self.file_constants.get(file, {}):
                    return self.file_constants[file][name]
        return self.constants.get(name)

    def resolve_name(self, name, where, depth):
        value = self.constant(name, where and where[0])
        if value is not None:
            return {value}
        if name in self.tables and where is None:
            return set()
        if where is not None:
            path, offset = where
            text = self.texts[path]
            # A local: const char* label = arrow_style_label(id);
            local = None
            scope = self.enclosing_start(path, offset)
            window = max(scope, offset - 600)
            for match in re.finditer(r'\b' + name + r'\s*=(?!=)\s*([^;\n]+)', text[window:offset]):
                local = match
            loop = None
            loop_window = max(scope, offset - 2000)
            loops = r'for\s*\(\s*(?:const\s+)?auto\s*&?\s*\[([^\]]*)\]\s*:\s*([A-Za-z_]\w*)'
            for match in re.finditer(loops, text[loop_window:offset]):
                if name in [n.strip() for n in match.group(1).split(",")]:
                    loop = match
            if loop and (not local or loop_window + loop.start() > window + local.start()):
                names = [n.strip() for n in loop.group(1).split(",")]
                if loop.group(2).endswith("_"):
                    return {RETRANSLATED}  # a member that keeps texts given (and traced) where they were stored
                return self.column(loop.group(2), names.index(name), path)
            if local:
                local_start = window + local.start()
                value = local.group(1).strip()
                while value.count(")") > value.count("(") and value.endswith(")"):
                    value = value[:-1].strip()  # if (const char* label = find(id))
                return self.resolve(value, (path, local_start), depth + 1)
            # A parameter of the enclosing function: what its callers pass.
            enclosing = self.enclosing(path, offset)
            if enclosing:
                function_name, params = enclosing
                for index, param in enumerate(params):
                    if re.search(r'\b' + name + r'$', param.split("=")[0].strip()):
                        return self.passed(function_name, index, depth, path)
        return set()

    def resolve_pair(self, owner, index, depth, where=None):
        owner = owner.strip()
        name = re.match(r'(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)', owner)
        if not name:
            return set()
        if name.group(1) in self.tables:
            return self.column(name.group(1), index, where and where[0])
        found = set()
        for _, body, file, _ in self.functions.get(name.group(1), []):
            for table in re.findall(r'\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*=?\s*\{', body):
                found |= self.column(table, index, file)
            for row in rows(body):
                if index < len(row):
                    found |= self.resolve(row[index], None, depth + 1)
        return found

    def visible(self, path):
        """The file, its other half (.h/.cpp) and the headers it includes, two levels deep."""
        if path in self.visible_cache:
            return self.visible_cache[path]
        seen = {path, path.with_suffix(".h"), path.with_suffix(".cpp")}
        frontier = [p for p in seen if p in self.texts]
        for _ in range(2):
            step = []
            for file in frontier:
                for include in self.includes.get(file, []):
                    for name, candidate in self.by_name.items():
                        if name.endswith("/" + include) and candidate not in seen:
                            seen.add(candidate)
                            step.append(candidate)
            frontier = step
        self.visible_cache[path] = seen
        return seen

    def resolve_field(self, field, depth, where=None):
        found = set()
        structs = self.fields[field]
        if where is not None:
            near = self.visible(where[0])
            structs = [(s, i) for s, i in structs if self.struct_files.get(s, set()) & near]
        for struct, index in structs:
            found |= self.appended(struct, index, depth)
            for row in self.rows_of(struct):
                designated = [r for r in row if r.startswith("." + field)]
                if designated:
                    found |= self.resolve(designated[0].split("=", 1)[1], None, depth + 1)
                elif index < len(row) and not any(r.startswith(".") for r in row):
                    found |= self.resolve(row[index], None, depth + 1)
        return found

    def appended(self, struct, index, depth):
        """Rows added to a list of the struct where it is defined: errors.append({field, message})."""
        found = set()
        for header in self.struct_files.get(struct, set()):
            source = header.with_suffix(".cpp")
            text = self.texts.get(source, "")
            for match in re.finditer(r'(?:append|push_back|emplace_back)\s*\(\s*\{', text):
                end = closing(text, match.end() - 1)
                row = split_top(text[match.end():end - 1])
                if index < len(row):
                    item = re.sub(r'^(?:QString::fromLatin1|QString::fromUtf8|QStringLiteral)\((.*)\)$', r'\1', row[index])
                    found |= self.resolve(item, (source, match.start()), depth + 1)
        return found

    def returned(self, function_name, depth):
        found = set()
        for _, body, path, start in self.functions.get(function_name, []):
            for match in re.finditer(r'\breturn\s+([^;]+);', body):
                found |= self.resolve(match.group(1), (path, start + match.start()), depth + 1)
            # A lookup the function fills from a table: map.insert(key, row.label)
            for match in re.finditer(r'\.insert\s*\(', body):
                args = split_top(body[match.end():closing(body, match.end() - 1) - 1])
                if len(args) == 2:
                    found |= self.resolve(args[1], (path, start + match.start()), depth + 1)
            for value in re.findall(r'\{([^{}]*)\}', body):
                for item in split_top(value):
                    literal = literal_value(item)
                    if literal is not None:
                        found.add(literal)
            for source in re.findall(r'\b([A-Za-z_]\w*)\s*\)\s*$|:\s*([A-Za-z_]\w*)\s*\)', body):
                table = source[0] or source[1]
                if table in self.tables:
                    found |= self.column_all(table)
        return found

    def column_all(self, table_name):
        return set()

    def passed(self, function_name, index, depth, path):
        key = (function_name, index, path)
        if key in self.passed_cache:
            return self.passed_cache[key]
        self.passed_cache[key] = set()  # a function that passes its own parameter on stops here
        found = set()
        pattern = re.compile(r'(?<![\w])' + function_name + r'\s*\(')
        near = {path, path.with_suffix(".h"), path.with_suffix(".cpp")}
        # A member defined in a file of its own is declared in its class's header.
        declared = re.compile(r'\b' + function_name + r'\s*\(')
        headers = {path.with_suffix(".h")} | {
            header for header in self.visible(path)
            if header.suffix == ".h" and header in self.texts and declared.search(self.texts[header])}
        for caller, text in self.texts.items():
            includes_it = bool(headers & self.visible(caller))
            if function_name not in text or (caller not in near and not includes_it):
                continue
            for match in pattern.finditer(text):
                args = split_top(text[match.end():closing(text, match.end() - 1) - 1])
                if index < len(args) and not re.match(r'const\b|[A-Za-z_][\w:<>]*\s*[*&]\s*\w+$', args[index]):
                    found |= self.resolve(args[index], (caller, match.start()), depth + 1)
        self.passed_cache[key] = found
        return found

    def forwards(self, path, offset, name):
        enclosing = self.enclosing(path, offset)
        return bool(enclosing) and (path, enclosing[0]) in self.helpers and \
            any(re.search(r'\b' + name + r'$', p) for p in enclosing[1])

    def enclosing_start(self, path, offset):
        starts = [start for start, end, _, _ in self.spans.get(path, []) if start < offset <= end]
        return max(starts, default=0)

    def enclosing(self, path, offset):
        best = None
        for start, end, name, params in self.spans.get(path, []):
            if start < offset <= end and (best is None or start > best[0]):
                best = (start, name, params)
        return best and best[1:]


def rows(body):
    """The rows of a brace-initialised table: each a list of its top-level items."""
    inner = body.strip()
    if inner.startswith("{") and inner.endswith("}"):
        inner = inner[1:-1]
    result = []
    for item in split_top(inner):
        item = item.strip()
        while item.startswith("{{") and item.endswith("}}"):
            item = item[1:-1]
        if item.startswith("{") and item.endswith("}"):
            result.append(split_top(item[1:-1]))
    return result


def source_files(root, folders):
    for folder in folders:
        base = root / folder
        if base.is_dir():
            yield from (p for p in sorted(base.rglob("*")) if p.suffix in (".cpp", ".h", ".hpp"))


def calls(tree, path, text):
    """(argument expressions, call offset) of each tr call or forwarding helper in the file."""
    # A file's own helpers, and those of the headers it includes (an inline helper a room shares).
    visible = tree.visible(path)
    helpers = {name: context for (file, name), context in tree.helpers.items() if file == path}
    for (file, name), context in tree.helpers.items():
        if file in visible and file.suffix == ".h":
            helpers.setdefault(name, context)
    # A member helper also serves the class's members defined in other files.
    for (owner, name), context in tree.member_helpers.items():
        if re.search(r'(?m)^[^\s#/].*\b' + owner + r'::~?\w+\s*\(', text):
            helpers.setdefault(name, context)
    opens = [(m.end() - 1, None, bool(m.group(1))) for m in TR_OPEN.finditer(text)]
    for name, context in helpers.items():
        opens += [(m.end() - 1, context, False) for m in re.finditer(r'(?<![\w.>:])' + name + r'\s*\(', text)]
    for start, context, counted in opens:
        args = split_top(text[start + 1:closing(text, start) - 1])
        if counted and len(args) == 3:
            args = args[:2]
        if context is not None:
            args = args[:1] + [context]
        if len(args) == 2:
            yield args, start
    for match in QT_TRANSLATE_OPEN.finditer(text):
        start = match.end() - 1
        args = split_top(text[start + 1:closing(text, start) - 1])
        if 2 <= len(args) <= 4:
            yield [args[1], args[0]], start
    for match in QT_TR_OPEN.finditer(text):
        start = match.end() - 1
        args = split_top(text[start + 1:closing(text, start) - 1])
        if 1 <= len(args) <= 3:
            yield [args[0], '"QObject"'], start


def forwards_both(tree, path, offset, source, context):
    """A wrapper that hands its own (context, source) parameters to Qt's translate, as a
    TranslateFunction does: its texts are traced where its callers give them."""
    enclosing = tree.enclosing(path, offset)
    if not enclosing:
        return False
    names = [re.search(r'(\w+)\s*$', p.split("=")[0].strip()) for p in enclosing[1]]
    names = {n.group(1) for n in names if n}
    return source.strip() in names and context.strip() in names


def contexts_of(tree, expression, path, offset):
    literal = literal_value(expression)
    if literal is not None:
        return {literal}
    if tree.constant(expression, path) is not None:
        return {tree.constant(expression, path)}
    if "panel_name()" in expression:
        return set(tree.panel_contexts)
    return tree.resolve(expression, (path, offset), 0)


def marked_contexts(tree, path):
    """The context names of the file's QT_TRANSLATE_NOOP markers, as named in the file's calls."""
    contexts = {context for context, _ in NOOP.findall(tree.texts[path])}
    return {name for name, value in tree.file_constants.get(path, {}).items() if value in contexts} | \
        {'"' + c + '"' for c in contexts}


def command_texts(path, text, root, unresolved):
    """The (context, source) of the file's command texts; those the check cannot read go to
    unresolved: a command text must be VELQA_COMMAND_TEXT with two literals."""
    found = set(COMMAND_TEXT.findall(text))
    definitions = [m.span() for m in COMMAND_TEXT_DEFINITION.finditer(text)]

    def where(offset):
        return f"{path.relative_to(root)}:{text.count(chr(10), 0, offset) + 1}"

    for match in COMMAND_TEXT_USE.finditer(text):
        if any(start <= match.start() < end for start, end in definitions):
            continue
        call = text[match.start():closing(text, match.end() - 1)]
        if not COMMAND_TEXT.fullmatch(call) and unresolved is not None:
            unresolved.append(f"{where(match.start())}: {' '.join(call.split())} (a command text takes two literals)")
    for match in COMMAND_TEXT_MARK.finditer(text):
        if not any(start <= match.start() < end for start, end in definitions) and unresolved is not None:
            unresolved.append(f"{where(match.start())}: a command text made without VELQA_COMMAND_TEXT")
    return found


def translates_command_text(tree, path, offset, source, context):
    """CommandText::translated hands its own source and context to tr; its texts are the
    VELQA_COMMAND_TEXT markers, traced where the rows write them."""
    enclosing = tree.enclosing(path, offset)
    return bool(enclosing) and enclosing[0] == "translated" and (source, context) == ("source_", "context_")


def code_texts(root, folders=SOURCE_DIRS, unresolved=None):
    root = root.resolve()  # includes are matched against whole paths: "--root ." must find them too
    files = {path: strip_comments(path.read_text(encoding="utf-8", errors="replace"))
             for path in source_files(root, folders)}
    tree = Tree(files)
    found = set()
    for path, text in files.items():
        for (source, context), offset in calls(tree, path, text):
            if re.match(r'const\b|[A-Za-z_][\w:<>]*\s*[*&]\s*\w+$', source):
                continue  # a declaration of tr or of a helper
            if re.fullmatch(r'[A-Za-z_]\w*', source) and tree.forwards(path, offset, source):
                continue  # the body of a helper that hands its parameter to tr
            if literal_value(source) in KNOWN_CONTEXTS and literal_value(context) not in KNOWN_CONTEXTS:
                source, context = context, source  # a translate function of (context, source)
            contexts = contexts_of(tree, context, path, offset)
            sources = tree.resolve(source, (path, offset), 0)
            if not sources and context in marked_contexts(tree, path):
                continue  # the file marks the rows it feeds to tr with QT_TRANSLATE_NOOP
            if tree.enclosing(path, offset) and tree.enclosing(path, offset)[0] == "tr":
                continue  # velqa::tr itself
            if translates_command_text(tree, path, offset, source, context):
                continue
            if forwards_both(tree, path, offset, source, context):
                continue
            if not sources or not contexts:
                if unresolved is not None:
                    line = text.count("\n", 0, offset) + 1
                    unresolved.append(f"{path.relative_to(root)}:{line}: tr({source}, {context})")
                continue
            found |= {(c, unescape(s)) for c in contexts for s in sources if s and s != RETRANSLATED}
        for context, source in NOOP.findall(text):
            found.add((context, unescape(joined(source))))
        for context, source in command_texts(path, text, root, unresolved):
            found.add((context, unescape(source)))
    return found


def file_texts(path):
    entries = set()
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", default="")
        for message in context.iter("message"):
            source = message.findtext("source")
            if source is not None and message.find("translation") is not None:
                entries.add((name, source))
    return entries


def malformed(path):
    """A <message> must hold one <source> and one <translation>, and a source comes once in a
    context: a second pair inside one message (what a careless merge leaves) is read as the first
    pair only, and a repeated source makes the translation depend on which one the loader keeps."""
    problems = []
    seen = set()
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", default="")
        for message in context.iter("message"):
            sources = message.findall("source")
            if len(sources) != 1 or len(message.findall("translation")) != 1:
                problems.append(f"{name}\ta message with {len(sources)} sources: "
                                + " | ".join(source.text or "" for source in sources))
                continue
            if (name, sources[0].text) in seen:
                problems.append(f"{name}\t{sources[0].text}\tgiven twice")
            seen.add((name, sources[0].text))
    return problems


# Texts that read the same in every language: names of the program, of services and formats, and
# units. A translation file may give one of these as its own source; any other text of an English
# source that a Chinese, Japanese or Korean file gives unchanged is an English placeholder.
SAME_IN_EVERY_LANGUAGE = {
    "velqa", "GIF", "MP4", "AWS S3", "Alibaba Cloud OSS", "Cloudflare R2", "Tencent Cloud COS", "Amazon", "Azure",
    "Baidu", "Baidu APPID", "DeepL API", "DeepSeek", "Google", "Tencent", "Volcengine", "Youdao",
    "Snipping Tool OCR", "%1 MB", "%1 MB/s", "%1 MiB", "%1 MiB/s",
}
# What one language writes as English: Japanese dialogs say "OK".
SAME_IN_LANGUAGE = {"ja": {"OK"}}
CJK = re.compile("[\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\u3040-\u30ff]")
ENGLISH_WORD = re.compile(r"[A-Za-z]{2,}")


def placeholders(path):
    """Entries that stand in for a translation: in app_en.xml a Chinese source kept as it is (or
    any Chinese left in the English), elsewhere an English source given back unchanged. Each would
    pass the coverage above while the user reads a language they did not choose."""
    code = path.stem[len("app_"):]
    problems = []
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", default="")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.findtext("translation") or ""
            if code == "en":
                if CJK.search(translation):
                    problems.append(f"{name}\t{source}\tis not English: {translation}")
            elif (translation == source and ENGLISH_WORD.search(source) and not CJK.search(source)
                  and source not in SAME_IN_EVERY_LANGUAGE and source not in SAME_IN_LANGUAGE.get(code, ())):
                problems.append(f"{name}\t{source}\tis the English source, not a translation")
    return problems


def report(root, folders, translations):
    """One line per missing, malformed or untraceable text; empty when all is well."""
    unresolved = []
    wanted = code_texts(root, folders, unresolved)
    files = sorted(translations.glob("app_*.xml"))
    if not files:
        return [f"no translation files in {translations}"]
    lines = [f"cannot trace the text of {line}" for line in unresolved]
    for path in files:
        lines += [f"{path.name}\t{problem}" for problem in malformed(path) + placeholders(path)]
        have = file_texts(path)
        lines += [f"{path.name}\t{context}\t{source}" for context, source in sorted(wanted - have)]
    return lines


PLANTED_ROWS = """
#include "input/command.h"
const char* const kPlantedContext = "SettingsDialog";
const PlantedCommand kPlantedRows[] = {
    {.id = "known", .label = VELQA_COMMAND_TEXT("SettingsDialog", "Known Label")},
    {.id = "split",
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog",
                                      "Known Page Label")},
    %s
};
QString CommandText::translated() const
{
    return velqa::tr(source_, context_);
}
"""
PLANTED_FILE = """<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1" language="%s">
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Known Label</source>
        <translation>Known</translation>
    </message>
    <message>
        <source>Known Page Label</source>
        <translation>Known page</translation>
    </message>
</context>
</TS>
"""


PLANTED_HEADER = 'inline QString planted_text(const char* source) { return velqa::tr(source, "SettingsDialog"); }\n'


def self_test():
    """Plants command rows in a scratch tree: a row whose label has no translation, one whose
    context is not a literal, one whose text bypasses the macro, a translate call outside
    CommandText::translated, and an untranslated text in each form of translation call; each
    must be reported, and the tree of translated rows must pass."""
    import tempfile
    cases = [
        ("", []),
        ('{.id = "new", .label = VELQA_COMMAND_TEXT("SettingsDialog", "Planted Label")},',
         ["SettingsDialog\tPlanted Label"]),
        ('{.id = "named", .label = VELQA_COMMAND_TEXT(kPlantedContext, "Named")},',
         ["VELQA_COMMAND_TEXT(kPlantedContext,"]),
        ('{.id = "bypass", .label = CommandText(CommandText::Marked(), "SettingsDialog", "Bypass")},',
         ["made without VELQA_COMMAND_TEXT"]),
        ('};\nQString other(const CommandText& t) { return velqa::tr(t.source(), t.context()); }\nint x[] = {',
         ["cannot trace the text of screenshot/planted_commands.cpp"]),
        # Each way a text reaches the translator: velqa::tr, tr_n, Qt's translate (with and
        # without a count), QObject::tr and a helper of the project that forwards to tr.
        ('};\nQString a() { return velqa::tr("Planted tr", "SettingsDialog"); }\nint x[] = {',
         ["SettingsDialog\tPlanted tr"]),
        ('};\nQString a(int n) { return velqa::tr_n("Planted %n", "SettingsDialog", n); }\nint x[] = {',
         ["SettingsDialog\tPlanted %n"]),
        ('};\nQString a() { return QCoreApplication::translate("ExplorerMenu", "Planted Qt"); }\nint x[] = {',
         ["ExplorerMenu\tPlanted Qt"]),
        ('};\nQString a(int n) { return QCoreApplication::translate("SettingsDialog", "Planted %n line", nullptr, n); }'
         '\nint x[] = {', ["SettingsDialog\tPlanted %n line"]),
        ('};\nQString a() { return QObject::tr("Planted object"); }\nint x[] = {', ["QObject\tPlanted object"]),
        ('};\nQString text(const char* source) { return velqa::tr(source, "SettingsDialog"); }\n'
         'QString a() { return text("Planted helper"); }\nint x[] = {', ["SettingsDialog\tPlanted helper"]),
        # Such a helper written inline in a header serves the files that include it.
        ('};\n#include "screenshot/planted_text.h"\nQString a() { return planted_text("Planted shared"); }\n'
         'int x[] = {', ["SettingsDialog\tPlanted shared"]),
        # A wrapper that hands on its own parameters is not a text of its own.
        ('};\nQString forward(const char* context, const char* source) '
         '{ return QCoreApplication::translate(context, source); }\nint x[] = {', []),
    ]
    failed = 0
    for row, expected in cases:
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch)
            (root / "screenshot").mkdir()
            (root / "screenshot" / "planted_commands.cpp").write_text(PLANTED_ROWS % row, encoding="utf-8")
            (root / "screenshot" / "planted_text.h").write_text(PLANTED_HEADER, encoding="utf-8")
            translations = root / "translations"
            translations.mkdir()
            for code in ("en", "zh"):
                (translations / f"app_{code}.xml").write_text(PLANTED_FILE % code, encoding="utf-8")
            lines = report(root, ["screenshot"], translations)
        unmatched = [want for want in expected if not any(want in line for line in lines)]
        if unmatched or (not expected and lines) or (expected and len(lines) < len(expected)):
            print(f"tr_coverage self-test: planting {row or 'nothing'!r} reported {lines}, expected {expected}",
                  file=sys.stderr)
            failed += 1
    # An English placeholder in a Chinese file and Chinese left in the English one are reported;
    # a name that reads the same in every language is not.
    placeholder_cases = [
        ("zh", "<translation>Known</translation>", "<translation>Known Label</translation>",
         "Known Label\tis the English source"),
        ("en", "<translation>Known</translation>", "<translation>已知</translation>", "is not English"),
        ("zh", "<source>Known Label</source>\n        <translation>Known</translation>",
         "<source>velqa</source>\n        <translation>velqa</translation>", None),
    ]
    for code, before, after, expected in placeholder_cases:
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / f"app_{code}.xml"
            path.write_text((PLANTED_FILE % code).replace(before, after, 1), encoding="utf-8")
            found = placeholders(path)
        if (expected is None and found) or (expected is not None and not any(expected in line for line in found)):
            print(f"tr_coverage self-test: planting {after!r} in app_{code}.xml reported {found}, expected {expected}",
                  file=sys.stderr)
            failed += 1
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = pathlib.Path(__file__).resolve().parent.parent
    parser.add_argument("--root", type=pathlib.Path, default=here)
    parser.add_argument("--translations", type=pathlib.Path)
    parser.add_argument("--folders", nargs="+", default=list(SOURCE_DIRS), help="source folders to scan")
    parser.add_argument("--list", action="store_true", help="print every interface text found and stop")
    parser.add_argument("--self-test", action="store_true", help="check the check on planted command rows")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    folder = args.translations or args.root / "resources" / "translations"
    if args.list:
        for context, source in sorted(code_texts(args.root, args.folders, [])):
            print(f"{context}\t{source}")
        return 0
    lines = report(args.root, args.folders, folder)
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main())
