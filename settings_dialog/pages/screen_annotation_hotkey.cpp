#include "settings_dialog/pages/screen_annotation_hotkey.h"

#include "input/editors/hotkey_editor.h"
#include "settings/hotkey_slots.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/kit/setting_cards.h"

namespace velqa {

namespace {

const QString kEditorBase = QStringLiteral("screen_annotation_hotkey_edit");
constexpr int kSlots = 4;

QString capitalised(const QString& part)
{
    return part.isEmpty() ? part : part.left(1).toUpper() + part.mid(1);
}

// The bindings of the key page's editors when any exists, else the stored ones.
QStringList current_bindings(const SettingsDialog* dialog)
{
    QStringList bindings;
    bool any_editor = false;
    for (int i = 0; i < kSlots; ++i) {
        if (auto* editor = qobject_cast<HotkeyEdit*>(dialog->named_control(kEditorBase + hotkey_slot_suffix(i)))) {
            any_editor = true;
            bindings << editor->text();
        }
    }
    return any_editor ? bindings : dialog->settings->global_hotkeys(QStringLiteral("screen_annotation"));
}

} // namespace

QString hotkey_summary(const QStringList& bindings)
{
    QStringList shown;
    for (const QString& binding : bindings) {
        if (binding.trimmed().isEmpty())
            continue;
        QStringList parts = binding.split(QLatin1Char('+'));
        for (QString& part : parts)
            part = capitalised(part);
        shown << parts.join(QStringLiteral(" + "));
    }
    return shown.join(QStringLiteral("  /  "));
}

void refresh_annotation_hotkey_card(SettingsDialog* dialog)
{
    auto* card = qobject_cast<SettingCard*>(dialog->named_control(QStringLiteral("screen_annotation_hotkey_card")));
    if (!card)
        return;
    const QString summary = hotkey_summary(current_bindings(dialog));
    card->setContent(summary.isEmpty()
                         ? settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                         "Not set. Screen annotation also starts from the tray menu."))
                         : settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Currently %1")).arg(summary));
}

AnnotationHotkeyCard::AnnotationHotkeyCard(SettingsDialog* dialog, QWidget* card) : dialog_(dialog), card_(card) {}

const QWidget* AnnotationHotkeyCard::anchor() const
{
    return card_;
}

SaveStep AnnotationHotkeyCard::step() const
{
    return SaveStep::tail;
}

void AnnotationHotkeyCard::load(const ToolSettingsManager&)
{
    if (dialog_)
        refresh_annotation_hotkey_card(dialog_);
}

void AnnotationHotkeyCard::snapshot(QVariantMap&) const {}

void AnnotationHotkeyCard::apply(ToolSettingsManager&, const QSet<QString>&) {}

void AnnotationHotkeyCard::reset(const ToolSettingsManager&) {}

} // namespace velqa
