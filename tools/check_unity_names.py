#!/usr/bin/env python3
"""Fails when two sources of one target declare the same file-local name.

Every library and test executable compiles its sources in unity batches (cmake/VelqaUnity.cmake):
a batch is one translation unit that includes several sources in list order, so what a source
keeps to itself must not be declared by another source that may share its batch. Which sources
share a batch depends on their place in the list, and adding one source moves the others, so
the check takes every pair of sources of a target, not today's batches.

A file-local name is what a source declares at namespace scope for itself alone:
  - anything in an anonymous namespace, and `static` functions and variables;
  - classes, structs, unions, enums (and an unscoped enum's enumerators), aliases (`using X =`,
    typedef) and variables defined in the source, in any namespace;
  - Q_GLOBAL_STATIC and Q_LOGGING_CATEGORY names;
  - macros a source defines and does not #undef: they reach the rest of its batch, so such a
    macro clashes with any name of the target's other sources.
Names count per enclosing named namespace (velqa::clipboard::text and velqa::text differ);
overloads count as a repeat, since a batch would pick among them. A member or a function body's
local is not file-local in this sense and is not looked at.

CMake writes the sources of every batched target to <build>/unity_sources.txt when it configures
(one "target<TAB>source relative to the root" a line).

  tools/check_unity_names.py [build folder]   check the tree, print each name two sources declare
  tools/check_unity_names.py --self-test      plant clashes in a few small sources, show each caught
"""

import os
import re
import sys
import tempfile
from collections import defaultdict

MANIFEST = "unity_sources.txt"
TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\"\"|\S")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*$")
MACRO_CALL = re.compile(r"[A-Z][A-Z0-9_]*$")
# Comments, raw and plain string literals and character literals (not a digit separator).
LEXICAL = re.compile(r"(?=[/\"'uULR])(?://[^\n]*|/\*.*?\*/"
                     r'|(?<!\w)(?:u8|[uUL])?R"(?P<delimiter>[^(\s]{0,16})\(.*?\)(?P=delimiter)"'
                     r'|(?<!\w)(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*"'
                     r"|(?<!\w)'(?:[^'\\\n]|\\.)*')", re.S)
QUOTED_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"')
UNDEF = re.compile(r"^[ \t]*#[ \t]*undef[ \t]+(\w+)", re.M)
DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(\w+)[ \t]*(\w*)")
CLASS_KEYS = {"class", "struct", "union", "enum"}
# Words that lead or decorate a declaration without being its name.
SPECIFIERS = {
    "static", "inline", "constexpr", "consteval", "constinit", "const", "volatile", "thread_local",
    "extern", "mutable", "typename", "unsigned", "signed", "auto", "void", "bool", "char", "int",
    "long", "short", "float", "double", "final", "override", "noexcept", "decltype", "alignas",
}
# Macros that declare a name of their own: the argument at the given place.
NAMING_MACROS = {"Q_GLOBAL_STATIC": 1, "Q_GLOBAL_STATIC_WITH_ARGS": 1, "Q_LOGGING_CATEGORY": 0}


def blank(text):
    """Keeps the line breaks of text and nothing else (a comment's or a literal's place)."""
    return "\n" * text.count("\n")


def strip_code(text, read_included):
    """The source without comments, literals and preprocessor lines, with the macros it defines
    and leaves defined: (code, [(macro, line)])."""

    def replaced(match):
        kept = "" if match.group(0).startswith("/") else ("0" if match.group(0).endswith("'") else '""')
        return kept + blank(match.group(0))

    return strip_directives(LEXICAL.sub(replaced, text), text, read_included)


def strip_directives(code, text, read_included):
    """code: the source without comments and literals, line for line; text: the source itself,
    where an include's name is read."""
    lines = code.split("\n")
    original = text.split("\n")
    defined = {}
    kept = []
    i = 0
    while i < len(lines):
        line = lines[i]
        directive = DIRECTIVE.match(line)
        if not directive:
            kept.append(line)
            i += 1
            continue
        if directive.group(1) == "define" and directive.group(2):
            defined.setdefault(directive.group(2), i + 1)
        elif directive.group(1) == "undef":
            defined.pop(directive.group(2), None)
        elif directive.group(1) == "include" and defined:
            quoted = QUOTED_INCLUDE.match(original[i])
            for name in UNDEF.findall(read_included(quoted.group(1))) if quoted else ():
                defined.pop(name, None)
        # A directive and its continued lines leave their line breaks only.
        while lines[i].rstrip().endswith("\\") and i + 1 < len(lines):
            kept.append("")
            i += 1
        kept.append("")
        i += 1
    return "\n".join(kept), sorted(defined.items(), key=lambda item: item[1])


def tokens(code):
    """(token, line) of the code."""
    return [(token, number) for number, line in enumerate(code.split("\n"), 1) for token in TOKEN.findall(line)]


class Names:
    """Reads the namespace-scope declarations of one source's tokens."""

    def __init__(self, items):
        self.items = items
        self.at = 0
        # Where the group each bracket opens ends, for stepping over bodies at once.
        self.closing = {}
        open_at = []
        for i, (token, _) in enumerate(items):
            if token in "({":
                open_at.append(i)
            elif token in ")}" and open_at:
                self.closing[open_at.pop()] = i
        self.found = []  # (scope, name, line, alias)

    def peek(self, ahead=0):
        i = self.at + ahead
        return self.items[i][0] if i < len(self.items) else None

    def skip_group(self):
        """Steps over a balanced group that starts at the current token; returns its tokens."""
        start = self.at
        self.at = self.closing.get(start, len(self.items) - 1) + 1
        return self.items[start:self.at]

    def read(self):
        self.scope(named=[], local=False)
        return self.found

    def scope(self, named, local):
        """Declarations up to the closing brace of a namespace (or the end)."""
        while self.at < len(self.items):
            token = self.peek()
            if token == "}":
                self.at += 1
                return
            if token == ";":
                self.at += 1
            elif token == "namespace":
                self.namespace(named, local)
            elif token == "extern" and self.peek(1) == '""' and self.peek(2) == "{":
                self.at += 3
                self.scope(named, local)
            elif MACRO_CALL.match(token) and self.peek(1) == "(":
                self.macro_call(named)
            else:
                self.declaration(named, local)

    def namespace(self, named, local):
        self.at += 1
        path = []
        while self.peek() not in ("{", "=", ";", None):
            token = self.peek()
            if IDENTIFIER.match(token) and token != "inline":
                path.append(token)
            self.at += 1
        if self.peek() == "=":
            # An alias is a name of the enclosing namespace.
            line = self.items[self.at][1]
            target = []
            while self.peek() not in (";", None):
                target.append(self.peek())
                self.at += 1
            self.record(named, path[-1] if path else None, line, alias="namespace " + " ".join(target))
            return
        if self.peek() == "{":
            self.at += 1
            self.scope(named + path, local or not path)

    def macro_call(self, named):
        macro, line = self.items[self.at]
        self.at += 1
        group = self.skip_group()
        if macro in NAMING_MACROS:
            arguments = split_top_level([t for t, _ in group[1:-1]], ",")
            place = NAMING_MACROS[macro]
            if place < len(arguments) and arguments[place]:
                self.record(named, arguments[place][-1], line)
        if self.peek() == "{":
            self.skip_group()

    def declaration(self, named, local):
        """One declaration: up to its semicolon, or up to a function body's closing brace."""
        head = []
        bodies = []
        depth = 0
        while self.at < len(self.items):
            token, line = self.items[self.at]
            if token == "{":
                if depth == 0 and looks_like_function(head):
                    self.skip_group()
                    self.judge(head, bodies, named, local, function_body=True)
                    return
                bodies.append((len(head), self.skip_group()))
                head.append(("{}", line))
                continue
            if token == "}" and depth == 0:
                break
            self.at += 1
            if token == ";" and depth == 0:
                break
            if token in ("(", "["):
                depth += 1
            elif token in (")", "]"):
                depth -= 1
            head.append((token, line))
        self.judge(head, bodies, named, local, function_body=False)

    def judge(self, head, bodies, named, local, function_body):
        words = [t for t, _ in head]
        start = skip_template_head(words)
        words, head = words[start:], head[start:]
        if not words or words[0] in ("static_assert", "friend", "template"):
            return
        if words[0] == "using":
            # An alias; a using-directive or using-declaration declares nothing of its own.
            if len(words) > 2 and words[2] == "=":
                self.record(named, words[1], head[1][1], alias=" ".join(words[2:]))
            return
        if words[0] == "typedef":
            name = typedef_name(words)
            self.record(named, name, head[0][1], alias=" ".join(w if w != name else "@" for w in words))
            return
        first_key = next((i for i, w in enumerate(words) if w in CLASS_KEYS), None)
        opening = words.index("{}") if "{}" in words else None
        before_paren = words.index("(") if "(" in words else len(words)
        if first_key is not None and opening is not None and first_key < opening and first_key < before_paren:
            self.class_definition(words, head, bodies, first_key, opening, named)
            return
        if first_key is not None and opening is None and "(" not in words and "=" not in words:
            return  # a forward declaration
        self.function_or_variable(words, head, named, local, function_body)

    def class_definition(self, words, head, bodies, key, opening, named):
        scoped = words[key] == "enum" and key + 1 < len(words) and words[key + 1] in ("class", "struct")
        name_at = class_name_at(words, key + (2 if scoped else 1), opening)
        # Outer::Inner defines a nested class; Name<...> specialises a template.
        qualified_or_special = name_at is not None and words[name_at + 1] in ("::", "<")
        if name_at is not None and not qualified_or_special:
            self.record(named, words[name_at], head[name_at][1])
        if words[key] == "enum" and not scoped:
            body = next(group for at, group in bodies if at == opening)
            for part in split_top_level([t for t, _ in body[1:-1]], ",", angles=False):
                if part and IDENTIFIER.match(part[0]):
                    self.record(named, part[0], body[0][1])
        # Declarators after the body: struct { ... } kTable[] = ...;
        rest = words[opening + 1:]
        for part in split_top_level(rest, ","):
            name = declarator_name(part)
            if name:
                self.record(named, name, head[opening][1])

    def function_or_variable(self, words, head, named, local, function_body):
        if "operator" in words:
            return  # an operator: its operands' types tell its overloads apart
        declarator = words[:top_level_index(words, "=")]
        paren = top_level_index(declarator, "(")
        if paren < len(declarator):
            name_at = paren - 1
            if name_at < 0 or not IDENTIFIER.match(declarator[name_at]) or declarator[name_at] in SPECIFIERS:
                return
            if name_at > 0 and declarator[name_at - 1] in ("::", "operator", "~"):
                return  # a member or a namespace's function defined out of line
            name = declarator[name_at]
            if name == "operator":
                return
            specifiers = declarator[:name_at]
            variable = not function_body and ("const" in specifiers or "constexpr" in specifiers)
            if local or "static" in specifiers or variable:
                self.record(named, name, head[name_at][1])
            return
        if "extern" in words or function_body:
            return
        name = declarator_name(declarator)
        if name:
            at = len(declarator) - 1 - declarator[::-1].index(name)
            self.record(named, name, head[at][1])

    def record(self, named, name, line, alias=None):
        """alias: for an alias, what it stands for; one alias declared alike twice is no clash."""
        if name is None or not IDENTIFIER.match(name) or name in SPECIFIERS:
            return
        self.found.append(("::".join(named), name, line, alias))


def skip_template_head(words):
    """The place after a leading template <...> and [[attributes]]."""
    i = 0
    while i < len(words):
        if words[i] == "template" and i + 1 < len(words) and words[i + 1] == "<":
            depth = 0
            i += 1
            while i < len(words):
                depth += {"<": 1, ">": -1}.get(words[i], 0)
                i += 1
                if depth == 0:
                    break
        elif words[i] == "[" and i + 1 < len(words) and words[i + 1] == "[":
            end = i
            while end + 1 < len(words) and not (words[end] == "]" and words[end + 1] == "]"):
                end += 1
            i = end + 2
        else:
            return i
    return i


def looks_like_function(head):
    """Whether a brace after head opens a function body: a parameter list at the top level,
    before any "=", and no class key ahead of it."""
    words = [t for t, _ in head]
    words = words[skip_template_head(words):]
    depth = 0
    angle = 0
    seen_parameters = False
    for word in words:
        if word in ("=", "{}") and depth == 0:
            return False
        if word in CLASS_KEYS and depth == 0 and not seen_parameters:
            return False
        if word == "<" and depth == 0:
            angle += 1
        elif word == ">" and depth == 0 and angle:
            angle -= 1
        elif word == "(":
            if depth == 0 and angle == 0:
                seen_parameters = True
            depth += 1
        elif word == ")":
            depth -= 1
    return seen_parameters


def top_level_index(words, wanted):
    """The place of the first wanted outside brackets and template arguments (len when none)."""
    depth = 0
    angle = 0
    for i, word in enumerate(words):
        if word in ("(", "["):
            if word == wanted and depth == 0 and angle == 0:
                return i
            depth += 1
        elif word in (")", "]"):
            depth -= 1
        elif word == "<" and depth == 0:
            angle += 1
        elif word == ">" and depth == 0 and angle:
            angle -= 1
        elif word == wanted and depth == 0 and angle == 0:
            return i
    return len(words)


def class_name_at(words, start, opening):
    """The place of a class head's name: the first word outside attributes and alignas."""
    depth = 0
    for i in range(start, opening):
        word = words[i]
        if word in ("(", "["):
            depth += 1
        elif word in (")", "]"):
            depth -= 1
        elif depth == 0 and IDENTIFIER.match(word) and word not in ("alignas", "final"):
            return i
    return None


def split_top_level(words, separator, angles=True):
    """The words between separators outside brackets (and, with angles, template arguments)."""
    opening = ("(", "[", "<") if angles else ("(", "[")
    closing = (")", "]", ">") if angles else (")", "]")
    parts = [[]]
    depth = 0
    for word in words:
        if word in opening:
            depth += 1
        elif word in closing:
            depth = max(0, depth - 1)
        if word == separator and depth == 0:
            parts.append([])
        else:
            parts[-1].append(word)
    return parts


def declarator_name(words):
    """The declared name of a variable's declarator: the last identifier before an array bound,
    a brace initialiser or the end."""
    end = len(words)
    for stop in ("[", "{}", ":"):
        if stop in words:
            end = min(end, words.index(stop))
    for at in range(end - 1, -1, -1):
        word = words[at]
        if IDENTIFIER.match(word) and word not in SPECIFIERS and word not in CLASS_KEYS:
            # Outer::name defines what a class or another namespace declared.
            return None if at > 0 and words[at - 1] == "::" else word
        if word not in ("*", "&", "&&", "const"):
            return None
    return None


def typedef_name(words):
    for i in range(len(words) - 2):
        if words[i] == "(" and words[i + 1] == "*" and IDENTIFIER.match(words[i + 2]):
            return words[i + 2]
    names = [w for w in words[1:] if IDENTIFIER.match(w) and w not in SPECIFIERS]
    return names[-1] if names else None


def file_local_names(text, read_included=lambda name: ""):
    """(scope, name, line, alias) of each file-local name of a source, and its macros as
    (name, line). read_included: a quoted include's name -> its text, for the macros it undefines
    (an X-macro table that ends with #undef)."""
    code, macros = strip_code(text, read_included)
    return Names(tokens(code)).read(), macros


def clashes(sources_of, read, read_included=lambda source, name: ""):
    """(target, name, [(source, line)]) of each name two sources of one target declare.
    sources_of: target -> sources; read: source -> its text; read_included: (source, quoted
    include name) -> the included file's text ("" when it is not in the tree)."""
    cache = {}
    found = []
    for target, sources in sorted(sources_of.items()):
        names = defaultdict(dict)  # (scope, name) -> {source: line}
        aliases = defaultdict(set)  # (scope, name) -> what each declaration stands for (None: no alias)
        macros = defaultdict(dict)  # name -> {source: line}
        for source in sources:
            if source not in cache:
                cache[source] = file_local_names(read(source), lambda name, source=source: read_included(source, name))
            declared, defined = cache[source]
            for scope, name, line, alias in declared:
                names[(scope, name)].setdefault(source, line)
                aliases[(scope, name)].add(alias)
            for name, line in defined:
                macros[name].setdefault(source, line)
        for (scope, name), where in sorted(names.items()):
            same_alias = len(aliases[(scope, name)]) == 1 and None not in aliases[(scope, name)]
            if len(where) > 1 and not same_alias:
                found.append((target, f"{scope}::{name}" if scope else name, sorted(where.items())))
        for name, where in sorted(macros.items()):
            places = dict(where)
            for (scope, other), elsewhere in names.items():
                if other == name:
                    for source, line in elsewhere.items():
                        places.setdefault(source, line)
            if len(places) > 1:
                found.append((target, f"macro {name}", sorted(places.items())))
    return found


def read_manifest(path):
    sources_of = defaultdict(list)
    with open(path, encoding="utf-8") as f:
        for row in f:
            target, _, source = row.rstrip("\n").partition("\t")
            if source and source not in sources_of[target]:
                sources_of[target].append(source)
    return sources_of


def report(found):
    for target, name, where in found:
        places = ", ".join(f"{source}:{line}" for source, line in where)
        print(f"check_unity_names: {target}: {name} is file-local in {places}; rename one "
              f"(the sources may share a unity batch)", file=sys.stderr)


SELF_TEST_CASES = [
    # (what is planted, first source, second source, whether the two clash)
    ("a helper in two anonymous namespaces",
     "namespace velqa::clipboard {\nnamespace {\nQString text(const char* s) { return tr(s); }\n}\n}\n",
     "namespace velqa::clipboard {\nnamespace {\nQString text(const char* s, int n)\n{\n    return {};\n}\n}  // namespace\n}\n",
     True),
    ("a static function against an anonymous-namespace variable",
     "namespace velqa {\nstatic int limit(int a) { return a; }\n}\n",
     "namespace velqa {\nnamespace {\nconstexpr int limit = 4;\n}\n}\n",
     True),
    ("an enum class against a using alias",
     "namespace velqa::clipboard {\nnamespace {\nenum class State { Field, Quoted };\n}\n}\n",
     "namespace velqa::clipboard {\nnamespace {\nusing State = ItemMenuState;\n}\n}\n",
     True),
    ("a test fixture class in both",
     "namespace {\nclass StoreTest : public ::testing::Test {\n  protected:\n    void SetUp() override {}\n};\n}\n"
     "TEST_F(StoreTest, Opens) { EXPECT_TRUE(true); }\n",
     "namespace {\nstruct StoreTest : ::testing::Test {};\n}  // namespace\nTEST_F(StoreTest, Closes) {}\n",
     True),
    ("an unscoped enum's enumerator against a constant",
     "namespace velqa {\nnamespace {\nenum Side { Left, Right };\n}\n}\n",
     "namespace velqa {\nconst int Right = 2;\n}\n",
     True),
    ("a macro against a name of the other source",
     "#define kMargin 4\nint f() { return kMargin; }\n",
     "namespace velqa {\nnamespace {\nconstexpr int kMargin = 2;\n}\n}\n",
     True),
    ("a constant table of structs",
     "namespace velqa {\nnamespace {\nconst Row kRows[] = {{1, 2}, {3, 4}};\n}\n}\n",
     "namespace velqa {\nnamespace {\nconstexpr std::array<Row, 1> kRows{{{1, 2}}};\n}\n}\n",
     True),
    ("a lambda variable and a global static",
     "namespace {\nconst auto pick = [](int a) { return a; };\n}\n",
     "Q_GLOBAL_STATIC(QMutex, pick)\n",
     True),
    ("a template helper against a plain one",
     "namespace velqa::ui {\nnamespace {\ntemplate <typename T = int>\nT clamp_to(T v) { return v; }\n}\n}\n",
     "namespace velqa::ui {\nstatic double clamp_to(double v) noexcept\n{\n    return v;\n}\n}\n",
     True),
    ("helpers of their own names",
     "namespace velqa::toolbar {\nnamespace {\nQString picker_text(const char* s) { return tr(s); }\n}\n}\n",
     "namespace velqa::toolbar {\nnamespace {\nQString panel_text(const char* s) { return tr(s); }\n}\n}\n",
     False),
    ("one name in two named namespaces",
     "namespace velqa::clipboard {\nnamespace {\nint text() { return 1; }\n}\n}\n",
     "namespace velqa::toolbar {\nnamespace {\nint text() { return 2; }\n}\n}\n",
     False),
    ("members, locals, parameters and out-of-line definitions",
     "namespace velqa {\nvoid Window::text(int width)\n{\n    int count = 0;\n    auto text = [] { return 1; };\n}\n"
     "class Pane {\n    int count = 0;\n    static int text();\n};\n}\n",
     "namespace velqa {\nint Pane::text()\n{\n    static int count = 2;\n    return count;\n}\n"
     "QString describe(int count, int width) { return {}; }\n}\n",
     False),
    ("declarations, forward declarations and a namespace's own functions",
     "namespace velqa {\nclass Pane;\nstruct Row;\nQString describe(int n);\nusing namespace std::chrono_literals;\n}\n",
     "namespace velqa {\nclass Pane;\nQString describe(int n) { return {}; }\nusing std::swap;\n}\n",
     False),
    ("names inside comments, literals and an undefined macro",
     "// static int shared = 1;\n#define LOCAL_MAX 3\nconst char* kHelp = \"namespace { int shared; }\";\n#undef LOCAL_MAX\n",
     "/* namespace { int shared; } */\nnamespace velqa {\nconst char* kHint = R\"(static int LOCAL_MAX;)\";\n}\n",
     False),
    ("test macros and a registration",
     "TEST(PaneTest, Opens) { EXPECT_EQ(1, 1); }\nQ_DECLARE_METATYPE(velqa::Row)\n",
     "TEST(PaneTest, Closes) { EXPECT_EQ(2, 2); }\nQ_DECLARE_METATYPE(velqa::Row)\n",
     False),
]


def self_test():
    failed = 0
    for what, first, second, clash in SELF_TEST_CASES:
        texts = {"a/first.cpp": first, "a/second.cpp": second}
        found = clashes({"velqa_a": list(texts)}, texts.__getitem__)
        if bool(found) != clash:
            print(f"check_unity_names self-test: {what}: {'no clash found' if clash else found}", file=sys.stderr)
            failed += 1
        # In two targets the same sources never share a batch.
        apart = clashes({"velqa_a": ["a/first.cpp"], "velqa_b": ["a/second.cpp"]}, texts.__getitem__)
        if apart:
            print(f"check_unity_names self-test: {what}: two targets reported: {apart}", file=sys.stderr)
            failed += 1
    # The manifest CMake writes, read from a build folder.
    with tempfile.TemporaryDirectory() as build:
        with open(os.path.join(build, MANIFEST), "w", encoding="utf-8") as f:
            f.write("velqa_a\ta/first.cpp\nvelqa_a\ta/second.cpp\nvelqa_b\ta/first.cpp\n")
        if dict(read_manifest(os.path.join(build, MANIFEST))) != {"velqa_a": ["a/first.cpp", "a/second.cpp"],
                                                                  "velqa_b": ["a/first.cpp"]}:
            print("check_unity_names self-test: the manifest reads wrong", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


def main():
    if "--self-test" in sys.argv[1:]:
        return self_test()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    manifest = os.path.join(build, MANIFEST)
    if not os.path.exists(manifest):
        print(f"check_unity_names: no {manifest}: configure the build first", file=sys.stderr)
        return 2

    def read(source):
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            return f.read()

    def read_included(source, name):
        for folder in (os.path.dirname(os.path.join(root, source)), root):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    return f.read()
        return ""

    sources_of = read_manifest(manifest)
    found = clashes(sources_of, read, read_included)
    report(found)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
