#!/usr/bin/env python3
"""Lists every interface text of the code that a translation file lacks.

Scans the C++ sources for velqa::tr("source", "Context") calls (also tr(u8"...") and the
QT_TRANSLATE_NOOP("Context", "source") markers of text tables) and compares them with the
<context>/<message> entries of each resources/translations/app_<code>.xml. Prints one line per
missing (file, context, source) and exits with 1 when anything is missing.

    tools/tr_coverage.py [--root DIR] [--translations DIR] [--folders ui input ...]
"""
import argparse
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

STRING = r'(?:u8)?"((?:[^"\\]|\\.)*)"'
CONTEXT = r'(?:' + STRING + r'|([A-Za-z_]\w*))'
TR_CALL = re.compile(r'(?<![\w.>:])(?:velqa::)?tr\(\s*' + STRING + r'\s*,\s*' + CONTEXT + r'\s*\)')
# Named contexts: const char kContext[] = "StandardDialog"; constexpr auto X = "..."; #define X "..."
CONSTANT = re.compile(r'(?:#define\s+([A-Za-z_]\w*)\s+' + STRING + r')|(?:\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*=\s*(?:QStringLiteral\()?' + STRING + r')')
NOOP = re.compile(r'QT_TRANSLATE_NOOP\(\s*' + STRING + r'\s*,\s*' + STRING + r'\s*\)')
SOURCE_DIRS = ("app", "settings", "ui", "input", "capture", "screenshot", "canvas", "toolbar", "save", "pin",
               "ocr", "recognition", "translation", "translation_ui", "longshot", "gif", "video", "clipboard",
               "settings_dialog", "welcome", "update")


# The interface's context names. A call whose first text is one of them and whose second is
# not passes (context, source), in the order of QCoreApplication::translate.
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


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def source_files(root, folders):
    for folder in folders:
        base = root / folder
        if base.is_dir():
            yield from (p for p in sorted(base.rglob("*")) if p.suffix in (".cpp", ".h", ".hpp"))


def constants_of(text):
    named = {}
    for define_name, define_value, name, value in CONSTANT.findall(text):
        if define_name:
            named[define_name] = define_value
        else:
            named[name] = value
    return named


def code_texts(root, folders=SOURCE_DIRS):
    found = set()
    texts = {path: path.read_text(encoding="utf-8", errors="replace") for path in source_files(root, folders)}
    everywhere = {}
    for text in texts.values():
        everywhere.update(constants_of(text))
    for path, text in texts.items():
        local = dict(everywhere)
        local.update(constants_of(text))
        for source, literal, name in TR_CALL.findall(text):
            context = literal or local.get(name)
            if context is None:
                continue
            if source in KNOWN_CONTEXTS and context not in KNOWN_CONTEXTS:
                source, context = context, source
            found.add((context, unescape(source)))
        for context, source in NOOP.findall(text):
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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = pathlib.Path(__file__).resolve().parent.parent
    parser.add_argument("--root", type=pathlib.Path, default=here)
    parser.add_argument("--translations", type=pathlib.Path)
    parser.add_argument("--folders", nargs="+", default=list(SOURCE_DIRS), help="source folders to scan")
    args = parser.parse_args()
    folder = args.translations or args.root / "resources" / "translations"
    wanted = code_texts(args.root, args.folders)
    files = sorted(folder.glob("app_*.xml"))
    if not files:
        print(f"no translation files in {folder}", file=sys.stderr)
        return 1
    missing = 0
    for path in files:
        have = file_texts(path)
        for context, source in sorted(wanted - have):
            print(f"{path.name}\t{context}\t{source}")
            missing += 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
