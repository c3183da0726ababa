#pragma once
// The unsaved choice of a reading voice per language ("en=<voice id>" entries, as stored in
// "speech/voices") and the voice combos of the translation page that show it. The dialog loads,
// snapshots and saves it; entries of languages without a combo stay as they are. GUI thread only.

#include <QStringList>

namespace velqa {

class SettingsDialog;

// The selection becomes the list; each live combo shows its language's voice (or "Auto") without
// emitting a change.
void apply_voice_selection(SettingsDialog* dialog, const QStringList& list);
// A sorted copy of the selection.
QStringList selected_voices(const SettingsDialog* dialog);
void remove_voice_choice(QStringList& selection, const QString& language_code);
// The page's reset: every language with a combo loses its choice, so each combo shows its first
// item; the choices of other languages stay.
void reset_voice_selection(SettingsDialog* dialog);
// The language's voice id in the selection (the last entry wins); empty when there is none.
QString voice_choice(const QStringList& selection, const QString& language_code);

} // namespace velqa
