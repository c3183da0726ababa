#pragma once
// What a window whose paste keys type the user's selection (a terminal) is handed: text only,
// since that is all such a window takes. The clipboard's text as it stands; for a list of local
// files, an image copied from its file among them, the files' paths; for anything else (a
// picture alone, a colour's own format) nothing, and the user is told. GUI thread only.

#include <QString>

#include <optional>

class QMimeData;

namespace velqa::clipboard {

// The text those keys are to type for data, with the "\n" line ends programs here read; the
// paths one space apart, each quoted for a shell where it holds more than a shell word's
// characters. None when data holds nothing of the kind.
std::optional<QString> selection_paste_text(const QMimeData* data);

// A path as one shell word: as it stands when it holds only characters a shell takes literally,
// else in single quotes.
QString shell_quoted(const QString& path);

// Puts what the clipboard holds now (read through the platform's clipboard, its text and its
// file list) on the user's selection, as the window's paste keys will
// read it; false (with the user told why) when there is nothing such a window takes or the
// selection could not be taken: the keys must not be pressed then, or they type whatever the
// selection held before.
bool hand_clipboard_to_selection();

} // namespace velqa::clipboard
