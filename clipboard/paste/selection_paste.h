#pragma once
// What a window whose paste keys type the user's selection (a terminal) is handed: text only,
// since that is all such a window takes. The clipboard's text as it stands; for a list of local
// files, an image copied from its file among them, the files' paths; for anything else (a
// picture alone, a colour's own format) nothing, and the user is told. A terminal acts on the
// control characters it is typed (Ctrl+C interrupts, an escape sequence ends a bracketed paste
// and what follows runs), so none reaches it raw: a path spells them as the shell reads them
// back, a text that holds any but tabs and line ends is not typed at all. Every paste the
// history makes into such a window, whatever item or edit it came from, passes through here.
// GUI thread only.

#include <QString>

#include <optional>

class QMimeData;

namespace velqa::clipboard {

// Why such a window is handed nothing.
enum class SelectionRefusal {
    no_text,
    // A control character other than a tab or a line end in a text, or a NUL in a path (which no
    // file name holds, and a shell word cannot carry).
    control_characters,
};

// The text those keys are to type, or why there is none.
struct SelectionPaste {
    std::optional<QString> text;
    SelectionRefusal refusal = SelectionRefusal::no_text; // when text is none
};

// The text those keys are to type for data, with the "\n" line ends programs here read; the
// paths one space apart, each one shell word (shell_quoted). A text holding a control character
// other than a tab or a line end is refused whole: it is no shell word that could be quoted.
SelectionPaste selection_paste_text(const QMimeData* data);

// A path (no NUL in it) as one shell word that a shell reads back as the path's own bytes: as it
// stands when it holds only characters a shell takes literally; in single quotes when it holds no
// control character; else in $'...' quotes, each control character's bytes (and the quote, the
// backslash and the history mark) written as octal escapes, so no control byte is typed.
QString shell_quoted(const QString& path);

// Puts what the clipboard holds now (read through the platform's clipboard, its text and its
// file list) on the user's selection, as the window's paste keys will
// read it; false (with the user told why) when there is nothing such a window takes or the
// selection could not be taken: the keys must not be pressed then, or they type whatever the
// selection held before.
bool hand_clipboard_to_selection();

// Whether such a window would refuse this text (selection_paste_text's control characters),
// so that a paste can be refused before it writes anything; the user is then told, in the words
// of a refusal at the keys.
bool refused_for_control_characters(const QString& text);

} // namespace velqa::clipboard
