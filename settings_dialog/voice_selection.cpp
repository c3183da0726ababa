/*
 * Holds the pending voice choices as "code=voice id" strings and carries them between the store,
 * the combos and the save. load and reset both end in show, which replaces the selection and then
 * sets the combos from it, while take_from_combo goes the other way for one language. snapshot and
 * apply use the same sorted list under the same name, so what is compared is what gets written. A
 * combo has to be added before show runs for it to display a choice.
 */
#include "settings_dialog/voice_selection.h"

#include "settings/tool_settings_manager.h"

#include <QComboBox>

#include <algorithm>

namespace velqa {

namespace {

const QString kVoiceSelectionName = QStringLiteral("speech_voice_combos");

QString voice_selection_language_of(const QString& entry)
{
    // An entry without "=" comes back whole, so a bare "en" still counts as an entry for "en".
    return entry.section(QLatin1Char('='), 0, 0);
}

int voice_selection_item_for(const QComboBox* combo, const QString& voice_id)
{
    // Item 0 is left out of the search because it is the fallback for an id the combo does not
    // list; going backwards, the last of several equal ids wins.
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
        // Only the first "=" separates: "en=a=b" gives the voice "a=b", and a bare "en" gives an
        // empty one that also overrides earlier entries.
        const int equals = entry.indexOf(QLatin1Char('='));
        if (voice_selection_language_of(entry) == language_code)
            voice = equals < 0 ? QString() : entry.mid(equals + 1);
    }
    return voice;
}

void remove_voice_choice(QStringList& selection, const QString& language_code)
{
    selection.erase(
        std::remove_if(selection.begin(), selection.end(),
                       [&](const QString& entry) { return voice_selection_language_of(entry) == language_code; }),
        selection.end());
}

VoiceChoice::VoiceChoice(QWidget* group) : group_(group) {}

void VoiceChoice::add_combo(const QString& language_code, QComboBox* combo)
{
    combos_.emplace_back(language_code, combo);
}

QComboBox* VoiceChoice::combo(const QString& language_code) const
{
    for (const auto& [code, combo] : combos_) {
        if (code == language_code)
            return combo;
    }
    return nullptr;
}

void VoiceChoice::show(const QStringList& list)
{
    selection_ = list;
    for (const auto& [code, combo] : combos_) {
        // The pointer turns null once its combo is destroyed, while its language stays in the
        // list.
        if (!combo)
            continue;
        const QString voice = voice_choice(list, code);
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(voice.isEmpty() ? 0 : voice_selection_item_for(combo, voice));
        // Restores the earlier state instead of plain false, so a block set by a caller stays in
        // force.
        combo->blockSignals(blocked);
    }
}

void VoiceChoice::take_from_combo(const QString& language_code)
{
    const QComboBox* shown = combo(language_code);
    if (!shown)
        return;
    // Removing first keeps one entry per language at most; an item with empty data then adds none,
    // which is how "no choice" is stored.
    remove_voice_choice(selection_, language_code);
    const QString voice = shown->currentData(Qt::UserRole).toString();
    if (!voice.isEmpty())
        selection_.append(language_code + '=' + voice);
}

QStringList VoiceChoice::sorted() const
{
    QStringList out = selection_;
    // take_from_combo appends at the end, so picking "de=a" again turns {"de=a", "en=b"} into
    // {"en=b", "de=a"}; sorted, both are equal and no change is seen.
    std::sort(out.begin(), out.end());
    return out;
}

const QWidget* VoiceChoice::anchor() const
{
    return group_;
}

QString VoiceChoice::save_name() const
{
    return kVoiceSelectionName;
}

void VoiceChoice::load(const ToolSettingsManager& store)
{
    show(store.speech_voices());
}

void VoiceChoice::snapshot(QVariantMap& values) const
{
    values.insert(kVoiceSelectionName, sorted());
}

QSet<QString> VoiceChoice::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    if (changed.contains(kVoiceSelectionName))
        store.store_value(QStringLiteral("speech/voices"), sorted());
    return {};
}

void VoiceChoice::reset(const ToolSettingsManager&)
{
    QStringList selection = sorted();
    for (const auto& entry : combos_)
        remove_voice_choice(selection, entry.first);
    show(selection);
}

} // namespace velqa
