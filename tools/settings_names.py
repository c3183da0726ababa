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
    tools/settings_names.py --self-test

A name may come from a row of a table (a struct array, a list a function returns, a braced row
handed to a parameter), from a local variable or from a function parameter: the script follows
each back, within its file, to the literals that make it.
"""

import argparse
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
# The bracket and literal aware scanning of C++ the translation check already does.
from tr_coverage import closing as matching_close  # noqa: E402
from tr_coverage import split_top  # noqa: E402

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


WRAPPER = re.compile(r"^(?:QStringLiteral|QString::fromLatin1|QString::fromUtf8|QLatin1String|QString)\s*\((.*)\)$", re.S)
FUNCTION = re.compile(r"^(?!namespace\b|struct\b|class\b|enum\b|using\b|template\b|return\b|if\b|for\b|while\b|switch\b)"
                      r"([A-Za-z_][^\n;{}()=]*?)\b(\w+)\s*\(", re.M)


class SourceFile:
    """What one file says about where its names come from: its constants, row structs, row
    tables and functions, so that a name bound from a table row, a local variable or a function
    parameter is followed back to the literals that make it."""

    def __init__(self, text):
        self.text = text
        self.constants = dict(CONSTANT.findall(text))
        self.structs = {}
        for match in re.finditer(r"\bstruct\s+(\w+)\s*\{", text):
            body = text[match.end():matching_close(text, match.end() - 1) - 1]
            fields = []
            for declaration in body.split(";"):
                declaration = re.sub(r"\s*(=[^;]*|\{[^;]*\})$", "", declaration.strip())
                found = re.search(r"(\w+)\s*(?:\[\w*\])?$", declaration)
                if found and "(" not in declaration:
                    fields.append(found.group(1))
            self.structs[match.group(1)] = fields
        self.functions = []
        for match in FUNCTION.finditer(text):
            open_paren = match.end() - 1
            close = matching_close(text, open_paren)
            after = re.match(r"\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?\{", text[close:])
            if not after:
                continue
            body_start = close + after.end() - 1
            params = []
            for param in split_top(text[open_paren + 1:close - 1]):
                param = param.split("=")[0].strip()
                found = re.search(r"(\w+)$", param)
                if found:
                    params.append((param[:found.start()].strip(), found.group(1)))
            self.functions.append({"name": match.group(2), "returns": match.group(1), "params": params,
                                   "start": match.start(), "body": (body_start, matching_close(text, body_start))})

    def enclosing(self, pos):
        for function in self.functions:
            if function["body"][0] <= pos < function["body"][1]:
                return function
        return None

    def rows_of(self, type_name):
        """The element lists of every brace row of the struct type: the tables of it, what a
        function returning a list of it returns, and the rows handed to a parameter of it."""
        rows = []

        def add_list(start):
            for element in split_top(self.text[start + 1:matching_close(self.text, start) - 1]):
                if element.startswith("{"):
                    rows.append(split_top(element[1:-1]))

        table = re.compile(r"\b(?:std::vector<" + type_name + r">|std::array<" + type_name + r",[^>]*>|" + type_name
                           + r")\s+\w+\s*(?:\[\w*\])?\s*=?\s*\{")
        for match in table.finditer(self.text):
            add_list(match.end() - 1)
        for function in self.functions:
            if re.search(r"\bstd::vector<" + type_name + r">", function["returns"]):
                begin, end = function["body"]
                for match in re.finditer(r"\breturn\s*\{", self.text[begin:end]):
                    add_list(begin + match.end() - 1)
            for index, (param_type, _) in enumerate(function["params"]):
                if re.search(r"\b" + type_name + r"\b", param_type) and "vector" not in param_type:
                    for arguments in self.call_arguments(function):
                        if index < len(arguments[1]) and arguments[1][index].startswith("{"):
                            rows.append(split_top(arguments[1][index][1:-1]))
        return rows

    def call_arguments(self, function):
        """(position, arguments) of every call of the function in this file."""
        calls = []
        pattern = re.compile(r"\b" + function["name"] + r"\s*(?:<[^;()]*?>)?\s*\(")
        for match in pattern.finditer(self.text):
            if match.start() < function["body"][0] and match.start() >= function["start"]:
                continue
            close = matching_close(self.text, match.end() - 1)
            calls.append((match.start(), split_top(self.text[match.end():close - 1])))
        return calls

    def type_of(self, variable, pos):
        """The struct type of a loop variable or a parameter seen at pos."""
        function = self.enclosing(pos)
        begin = function["body"][0] if function else 0
        loops = list(re.finditer(r"\bfor\s*\(\s*(?:const\s+)?(\w+)\s*&?\s*" + variable + r"\s*:", self.text[begin:pos]))
        if loops:
            return loops[-1].group(1)
        for param_type, name in function["params"] if function else []:
            if name == variable:
                found = re.search(r"(\w+)\s*[&*]?$", param_type)
                return found.group(1) if found else None
        return None

    def names(self, expression, pos, depth=0):
        """The names an expression at pos can take, as far as this file tells."""
        expression = TRANSLATED.sub("", expression).strip()
        if depth > 4 or not expression:
            return set()
        wrapped = WRAPPER.match(expression)
        if wrapped and matching_close(expression, wrapped.start(1) - 1) == len(expression):
            return self.names(wrapped.group(1), pos, depth)
        parts = split_top(expression, "+")
        if len(parts) > 1:
            joined = {""}
            for part in parts:
                values = self.names(part, pos, depth)
                joined = {a + b for a in joined for b in values}
            return joined
        literal = re.fullmatch(r'"([a-z0-9_]*)"', expression)
        if literal:
            return {literal.group(1)}
        if expression in self.constants:
            return {self.constants[expression]}
        member = re.fullmatch(r"(\w+)\s*(?:\.|->)\s*(\w+)", expression)
        if member:
            return self.field_names(self.type_of(member.group(1), pos), member.group(2), depth)
        if re.fullmatch(r"\w+", expression):
            return self.variable_names(expression, pos, depth)
        return set()

    def field_names(self, type_name, field, depth):
        fields = self.structs.get(type_name, [])
        if field not in fields:
            return set()
        index = fields.index(field)
        found = set()
        for row in self.rows_of(type_name):
            if index < len(row):
                found |= self.names(row[index], 0, depth + 1)
        return found

    def variable_names(self, variable, pos, depth):
        function = self.enclosing(pos)
        if not function:
            return set()
        begin = function["body"][0]
        definitions = list(re.finditer(r"\b(?:QString|auto|const char\s*\*)\s+" + variable + r"\s*=\s*([^;]+);",
                                       self.text[begin:pos]))
        if definitions:
            return self.names(definitions[-1].group(1), begin + definitions[-1].start(), depth + 1)
        names = [name for _, name in function["params"]]
        if variable not in names:
            return set()
        index = names.index(variable)
        found = set()
        for call_pos, arguments in self.call_arguments(function):
            if index < len(arguments):
                found |= self.names(arguments[index], call_pos, depth + 1)
        return found


def names_in_file(text):
    """The control names a settings window source registers or binds, literal or from rows."""
    source = SourceFile(strip_comments(text))
    names = set()
    for match in REGISTERING.finditer(source.text):
        arguments = split_top(call_arguments(source.text, match.end() - 1))
        for argument in arguments:
            found = {name for name in source.names(argument, match.start()) if re.fullmatch(NAME, name)}
            # A bare suffix ("_toggle" after a key) is part of a name, not one.
            found = {name for name in found if not re.fullmatch(r"_[a-z0-9]+", name)}
            if found:
                names |= found
                break
    return names


def registered_names():
    names = set()
    for path in sorted((ROOT / "settings_dialog").rglob("*")):
        if path.suffix not in {".cpp", ".h"} or "transfer" in path.parts or "search" in path.parts:
            continue
        names |= names_in_file(path.read_text(encoding="utf-8"))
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


# Each way a page binds or registers a control through its PageContext, as the pages do today,
# with the names the script must find in it.
SELF_TEST_CASES = [
    ("a literal and a file constant",
     """const QString kName = QStringLiteral("plain_combo");
        void build(PageContext* context) {
            context->register_named_control(QStringLiteral("literal_btn"), button);
            context->bind_setting(key_binding(kName, "plain", ControlAdapter::combo_data), combo);
            context->register_named_control(kName + QStringLiteral("_label"), label);
        }""",
     {"literal_btn", "plain_combo", "plain_combo_label"}),
    ("a table inside the function, its name field bound in a loop",
     """void add_group(PageContext* context) {
            struct SwitchRow {
                FluentIcon icon;
                const char* title;
                const char* name;
                const char* key;
            };
            const SwitchRow rows[] = {
                {FluentIcon::Search, QT_TRANSLATE_NOOP("SettingsDialog", "Show, then hide"), "grid_toggle", "grid"},
                {FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Hint"), "hint_toggle", "hint"},
            };
            for (const SwitchRow& row : rows)
                add_setting_switch_card(context, group, row.icon, row.title, nullptr,
                                        key_binding(QString::fromLatin1(row.name), QString::fromLatin1(row.key),
                                                    ControlAdapter::toggle));
        }""",
     {"grid_toggle", "hint_toggle"}),
    ("a file-scope table, a key made from a prefix and a field, a suffix after a key",
     """struct Tool {
            const char* id;
            const char* label;
        };
        const Tool kTools[] = {{"rect", QT_TRANSLATE_NOOP("SettingsDialog", "Rectangle")}, {"arrow", "Arrow"}};
        void add_tools(PageContext* context) {
            for (const Tool& tool : kTools) {
                const QString key = QStringLiteral("auto_") + QString::fromLatin1(tool.id);
                context->bind_control(key, card);
                context->register_named_control(key + QStringLiteral("_toggle"), card);
            }
        }""",
     {"auto_rect", "auto_rect_toggle", "auto_arrow", "auto_arrow_toggle"}),
    ("rows a function returns, handed on as a parameter",
     """struct Card {
            FluentIcon icon;
            const char* title;
            const char* key;
            std::vector<Choice> choices;
        };
        const std::vector<Card>& cards() {
            static const std::vector<Card> list{{FluentIcon::Sync, QT_TRANSLATE_NOOP("SettingsDialog", "A"), "first_key", {}},
                                                {FluentIcon::Save, "B", "second_key", {{"x", "y"}}}};
            return list;
        }
        std::vector<Card> more() {
            return {{FluentIcon::Sync, "C", "third_key", {}}};
        }
        void add_cards(PageContext* context, const std::vector<Card>& list) {
            for (const Card& row : list) {
                const QString key = QString::fromLatin1(row.key);
                context->add_switch_card(group, row.icon, row.title, nullptr, key);
            }
        }""",
     {"first_key", "second_key", "third_key"}),
    ("a name passed to a helper, and a section handed over in braces",
     """struct Section {
            QString title;
            bool middle_click;
            QString registered_as;
        };
        QComboBox* make_combo(PageContext* context, const QString& name, const char* key) {
            SettingBinding binding = key_binding(name, QString::fromLatin1(key), ControlAdapter::combo_data);
            context->bind_setting(std::move(binding), combo);
        }
        void add_section(PageContext* context, const Section& section) {
            if (!section.registered_as.isEmpty())
                context->register_named_control(section.registered_as, group);
        }
        void add_all(PageContext* context) {
            make_combo<&ToolSettingsManager::mode>(context, kModeCombo, "mode", {{QStringLiteral("A, B"), 1}});
            add_section(context, {velqa::tr("Pinned", "Tabs"), true, QStringLiteral("pin_group")});
            add_section(context, {velqa::tr("Other", "Tabs"), false, {}});
        }
        const QString kModeCombo = QStringLiteral("mode_combo");""",
     {"mode_combo", "pin_group"}),
]


def self_test():
    failures = 0
    for title, text, expected in SELF_TEST_CASES:
        # As the tree is formatted: definitions at the start of their line.
        found = names_in_file("\n".join(line.strip() for line in text.splitlines()))
        if found != expected:
            failures += 1
            print(f"FAIL {title}: found {sorted(found)}, expected {sorted(expected)}")
    print("self-test passed" if not failures else f"self-test: {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--all", action="store_true", help="list every name, not only the ones in over two files")
    parser.add_argument("--max", type=int, help="fail when a name is spelled in more files than this")
    parser.add_argument("--root", help="the tree to measure (default: this one)")
    parser.add_argument("--self-test", action="store_true", help="check the name finder on planted sources")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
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
