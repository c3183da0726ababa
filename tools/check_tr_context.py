#!/usr/bin/env python3
"""Fails on an interface text that a QObject's member asks in its class's own context.

Inside a class derived from QObject (or one with Q_OBJECT, Q_GADGET or
Q_DECLARE_TR_FUNCTIONS) an unqualified tr(...) is the class's static QObject::tr, not the
program's velqa::tr(source, context): its second argument is a disambiguation, so
tr("Close", "PinWindow") asks in "velqa::PinClickThroughBar" and finds a text only through the
translator's fallback to whichever context holds the same source, which may be another window's
wording. Such a member writes velqa::tr(source, "Context"). QObject::tr(source, second) is the same
mistake spelled out.

Reads the member functions defined out of line (Class::name(...) { ... }) and the class bodies
written inline, lambdas within them included. Prints one line per call and exits with 1 if any.

    tools/check_tr_context.py [--root DIR]
    tools/check_tr_context.py --self-test
"""
import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from tr_coverage import closing, split_top, strip_comments  # noqa: E402

# The Qt classes a velqa class derives from that are not QObjects and so have no tr of their own.
NOT_QOBJECT = {"QRunnable", "QGraphicsItem", "QTreeWidgetItem", "QListWidgetItem", "QTableWidgetItem",
               "QStandardItem", "QSharedData", "QEvent", "QTextObjectInterface", "QPaintDevice", "QIODeviceBase",
               "QAbstractNativeEventFilter", "QQuickImageProvider", "QTextBlockUserData", "QScopedPointer",
               "QVector", "QList", "QString", "QByteArray", "QImage", "QPixmap", "QIcon"}
CLASS = re.compile(r'\b(?:class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?(:[^{;()]*)?\{')
TR_MACROS = re.compile(r'\b(?:Q_OBJECT|Q_GADGET|Q_DECLARE_TR_FUNCTIONS)\b')
MEMBER = re.compile(r'\b([A-Za-z_]\w*)\s*::\s*(~?[A-Za-z_]\w*)\s*\(')
BARE_TR = re.compile(r'(?<![\w.>:])tr\s*\(')
QOBJECT_TR = re.compile(r'(?<![\w.>])QObject\s*::\s*tr\s*\(')
SPECIFIERS = {"const", "override", "final", "noexcept", "mutable"}


def argument_count(text, open_paren):
    """How many arguments the call whose '(' is at open_paren passes."""
    inner = text[open_paren + 1:closing(text, open_paren) - 1]
    return len(split_top(inner)) if inner.strip() else 0


def base_names(bases):
    names = []
    for base in (bases or ":")[1:].split(","):
        base = re.sub(r'<.*', '', base)
        words = [w for w in re.split(r'\s+', base.strip()) if w not in ("public", "protected", "private", "virtual")]
        if words:
            names.append(words[-1].split("::")[-1])
    return names


def classes_of(texts):
    """Every class of the tree with its bases, and whether its own body declares tr."""
    found = {}
    for text in texts.values():
        for match in CLASS.finditer(text):
            body_start = match.end() - 1
            body = text[body_start:closing(text, body_start)]
            own = bool(TR_MACROS.search(body))
            name = match.group(1)
            entry = found.setdefault(name, [set(), False])
            entry[0].update(base_names(match.group(2)))
            entry[1] = entry[1] or own
    return found


def with_tr(classes):
    """The names of the classes in which an unqualified tr is QObject's."""
    result = {name for name, (_, own) in classes.items() if own}
    changed = True
    while changed:
        changed = False
        for name, (bases, _) in classes.items():
            if name in result:
                continue
            for base in bases:
                qt = re.match(r'Q[A-Z]\w*$', base) and base not in NOT_QOBJECT and base not in classes
                if qt or base in result:
                    result.add(name)
                    changed = True
                    break
    return result


def body_after(text, close_paren):
    """The span of the function body after a parameter list, or None for a declaration or call."""
    i = close_paren
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
            continue
        if c == "{":
            return i, closing(text, i)
        if c == ":" and text[i:i + 2] != "::":
            # A constructor's initializers: name(...) or name{...}, up to the body's brace.
            i += 1
            while i < len(text):
                match = re.compile(r'\s*[A-Za-z_][\w:<>]*\s*([({])').match(text, i)
                if not match:
                    return None
                i = closing(text, match.end() - 1)
                rest = re.compile(r'\s*(,|\{)').match(text, i)
                if not rest:
                    return None
                if rest.group(1) == "{":
                    start = rest.end() - 1
                    return start, closing(text, start)
                i = rest.end()
            return None
        word = re.compile(r'[A-Za-z_]\w*').match(text, i)
        if word and word.group(0) in SPECIFIERS:
            i = word.end()
            if text[i:i + 1] == "(":  # noexcept(...)
                i = closing(text, i)
            continue
        if text.startswith("->", i):  # a trailing return type
            i += 2
            while i < len(text) and text[i] not in "{;":
                i += 1
            continue
        return None
    return None


def spans(text, names):
    """(class, start, end) for every member body and inline class body of a class that has tr."""
    found = []
    for match in MEMBER.finditer(text):
        if match.group(1) not in names:
            continue
        body = body_after(text, closing(text, match.end() - 1))
        if body:
            found.append((match.group(1), body[0], body[1]))
    for match in CLASS.finditer(text):
        if match.group(1) in names:
            start = match.end() - 1
            found.append((match.group(1), start, closing(text, start)))
    return found


def mistakes(root):
    root = pathlib.Path(root)
    files = [p for p in sorted(root.rglob("*")) if p.suffix in (".h", ".cpp") and p.is_file()
             and not any(part in ("build", "third_party", "node_modules") or part.startswith(".")
                         for part in p.relative_to(root).parts)]
    texts = {p: strip_comments(p.read_text(encoding="utf-8", errors="replace")) for p in files}
    names = with_tr(classes_of(texts))
    found = []
    for path, text in texts.items():
        seen = set()
        for name, start, end in spans(text, names):
            for call in BARE_TR.finditer(text, start, end):
                open_paren = call.end() - 1
                if open_paren in seen or argument_count(text, open_paren) < 2:
                    continue
                seen.add(open_paren)
                line = text.count("\n", 0, call.start()) + 1
                found.append(f"{path.relative_to(root)}:{line}: tr(...) in {name} is QObject::tr, whose second "
                             f"argument is no context: write velqa::tr(source, \"Context\")")
        for call in QOBJECT_TR.finditer(text):
            if argument_count(text, call.end() - 1) >= 2:
                line = text.count("\n", 0, call.start()) + 1
                found.append(f"{path.relative_to(root)}:{line}: QObject::tr's second argument is no context: "
                             f"write velqa::tr(source, \"Context\")")
    return found


SELF_TEST_FILES = {
    "ui/bar.h": """
#include <QWidget>
namespace velqa {
class Base : public QWidget {
    Q_OBJECT
  public:
    QString inline_label() const { return tr("Close", "PinWindow"); }      // planted
};
class Bar final : public Base {
  public:
    Bar();
    void refresh();
    QString ok() const { return velqa::tr("Close", "PinWindow"); }
};
struct Row { const char* label; };
QString helper() { return tr("Close", "PinWindow"); }
}
""",
    "ui/bar.cpp": """
#include "ui/bar.h"
namespace velqa {
namespace { QString tr(const char* s) { return velqa::tr(s, "PinWindow"); } }
Bar::Bar() : Base(nullptr), rows_{1, 2}
{
    setToolTip(tr("Pin", "PinWindow"));                                     // planted
    setWindowTitle(velqa::tr("Pin", "PinWindow"));
}
void Bar::refresh()
{
    auto later = [this] { setToolTip(tr("Copy",                           // planted
                                        kContext)); };
    setToolTip(QObject::tr("Copy", "PinWindow"));                           // planted
    setToolTip(tr("Copy"));
    // tr("Commented", "PinWindow") is no call.
}
QString free_function() { return tr("Close", "PinWindow"); }
}
""",
}


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for name, text in SELF_TEST_FILES.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        found = mistakes(root)
        planted = sorted(f"{name}:{i + 1}" for name, text in SELF_TEST_FILES.items()
                         for i, line in enumerate(text.split("\n")) if "// planted" in line)
        reported = sorted(line.split(": ")[0] for line in found)
        if reported != sorted(planted):
            print("self-test failed: planted", sorted(planted), "reported", reported)
            for line in found:
                print("  ", line)
            return 1
    print("self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    found = mistakes(args.root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
