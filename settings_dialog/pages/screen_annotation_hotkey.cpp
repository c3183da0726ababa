#include "settings_dialog/pages/screen_annotation_hotkey.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/kit/setting_cards.h"

namespace velqa {

namespace {

QString capitalised(const QString& part)
{
    return part.isEmpty() ? part : part.left(1).toUpper() + part.mid(1);
}

// The bindings of the key page's editors when any exists, else the stored ones.
QStringList current_bindings(const SettingsDialog* dialog)
{
    const QString function = QStringLiteral("screen_annotation");
    const auto* editors = dialog->page_part<GlobalHotkeyEditors>();
    const QStringList shown = editors ? editors->shown_bindings(function) : QStringList();
    return shown.isEmpty() ? dialog->settings->global_hotkeys(function) : shown;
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

void AnnotationHotkeyCard::load(const ToolSettingsManager&)
{
    if (dialog_)
        refresh_annotation_hotkey_card(dialog_);
}

void AnnotationHotkeyCard::snapshot(QVariantMap&) const {}

QSet<QString> AnnotationHotkeyCard::apply(ToolSettingsManager&, const QSet<QString>&)
{
    return {};
}

void AnnotationHotkeyCard::reset(const ToolSettingsManager&) {}

} // namespace velqa
