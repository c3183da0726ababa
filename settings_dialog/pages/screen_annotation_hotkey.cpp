#include "settings_dialog/pages/screen_annotation_hotkey.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/global_hotkey_editors.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/setting_cards.h"

namespace velqa {

namespace {

QString capitalised(const QString& part)
{
    return part.isEmpty() ? part : part.left(1).toUpper() + part.mid(1);
}

// The bindings of the key page's editors when any exists, else the stored ones.
QStringList current_bindings(const PageContext* context)
{
    const QString function = QStringLiteral("screen_annotation");
    const auto* editors = context->page_part<GlobalHotkeyEditors>();
    const QStringList shown = editors ? editors->shown_bindings(function) : QStringList();
    return shown.isEmpty() ? context->settings()->global_hotkeys(function) : shown;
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

void refresh_annotation_hotkey_card(PageContext* context)
{
    show_annotation_hotkey_summary(context, context->named_control(QStringLiteral("screen_annotation_hotkey_card")));
}

void show_annotation_hotkey_summary(PageContext* context, QObject* shown_on)
{
    auto* card = qobject_cast<SettingCard*>(shown_on);
    if (!card)
        return;
    const QString summary = hotkey_summary(current_bindings(context));
    card->setContent(summary.isEmpty()
                         ? settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                         "Not set. Screen annotation also starts from the tray menu."))
                         : settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Currently %1")).arg(summary));
}

AnnotationHotkeyCard::AnnotationHotkeyCard(PageContext* context, QWidget* card) : context_(context), card_(card) {}

const QWidget* AnnotationHotkeyCard::anchor() const
{
    return card_;
}

void AnnotationHotkeyCard::load(const ToolSettingsManager&)
{
    if (context_)
        show_annotation_hotkey_summary(context_, card_);
}

void AnnotationHotkeyCard::snapshot(QVariantMap&) const {}

QSet<QString> AnnotationHotkeyCard::apply(ToolSettingsManager&, const QSet<QString>&)
{
    return {};
}

void AnnotationHotkeyCard::reset(const ToolSettingsManager&) {}

} // namespace velqa
