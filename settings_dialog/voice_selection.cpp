#include "settings_dialog/voice_selection.h"

#include "settings_dialog/settings_dialog.h"

#include <QComboBox>

#include <algorithm>

namespace velqa {

namespace {

QString language_of(const QString& entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}

int item_for_voice(const QComboBox* combo, const QString& voice_id)
{
    for (int i = combo->count() - 1; i >= 1; --i) {
        if (combo->itemData(i, Qt::UserRole).toString().compare(voice_id, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

} // namespace

QString voice_choice(const QStringList& selection, const QString& language_code)
{
    QString voice;
    for (const QString& entry : selection) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (language_of(entry) == language_code)
            voice = equals < 0 ? QString() : entry.mid(equals + 1);
    }
    return voice;
}

void apply_voice_selection(SettingsDialog* dialog, const QStringList& list)
{
    dialog->voice_selection = list;
    for (const auto& [code, combo] : dialog->voice_combos) {
        if (!combo)
            continue;
        const QString voice = voice_choice(list, code);
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(voice.isEmpty() ? 0 : item_for_voice(combo, voice));
        combo->blockSignals(blocked);
    }
}

QStringList selected_voices(const SettingsDialog* dialog)
{
    QStringList out = dialog->voice_selection;
    std::sort(out.begin(), out.end());
    return out;
}

void remove_voice_choice(QStringList& selection, const QString& language_code)
{
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [&](const QString& entry) { return language_of(entry) == language_code; }),
                    selection.end());
}

void reset_voice_selection(SettingsDialog* dialog)
{
    QStringList selection = selected_voices(dialog);
    for (const auto& entry : dialog->voice_combos)
        remove_voice_choice(selection, entry.first);
    apply_voice_selection(dialog, selection);
}

} // namespace velqa
