#include "settings_dialog/pages/settings_import.h"

#include "clipboard/theme/clipboard_theme.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/import_steps.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/upload_group.h"
#include "settings_dialog/transfer/imported_store.h"
#include "settings_dialog/transfer/imported_values.h"
#include "settings_dialog/transfer/settings_file_reader.h"
#include "ui/kit/standard_dialog.h"

#include <QDialogButtonBox>
#include <QSettings>

#include <algorithm>

namespace velqa {

namespace {

QString import_title()
{
    return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Import Settings"));
}

void show_unusable_file(PageContext* context)
{
    // The reader's own reason is no help to the user; the file is simply not usable.
    StandardDialog::showMessage(
        context->window(), import_title(),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "This file is not a Velqa settings file, or it is damaged.")));
}

// An import puts every setting the file does not hold back to its default. Where that changes
// what the user set, the user is told which settings and decides: nothing is turned on or off
// without a word.
bool confirm_defaults(PageContext* context, const QStringList& titles)
{
    constexpr qsizetype kListedAtMost = 12;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(titles.size(), kListedAtMost); ++i)
        lines << QStringLiteral("\u2022 ") + titles[i];
    if (titles.size() > kListedAtMost)
        lines << settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "and %1 more")).arg(titles.size() - kListedAtMost);
    const QString text =
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "This file does not hold a usable value for the settings "
                                                        "below. Importing it returns them to their defaults:")) +
        QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    const QVariant answer = StandardDialog::execWithButtons(
        context->window(), import_title(), text,
        {{true, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Import")), QDialogButtonBox::AcceptRole},
         {false, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Cancel")), QDialogButtonBox::RejectRole}});
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

// The dialog shows the values through the reader's temporary store and saves them like an edit
// by hand; a step that fails there comes back as the reader's error, so the user gets the same
// answer as for a damaged file and the program goes on. False when the user kept the settings.
bool apply_through_dialog(PageContext* context, const QVariantMap& imported)
{
    ImportSteps steps;
    steps.build_store = [](ImportedStore& record, ToolSettingsManager* current, const QVariantMap& values,
                           const QString& path) {
        settings_transfer::ImportedStore built;
        settings_transfer::build_import_store(built, current, values, path);
        record.store = std::move(built.store);
        record.manager = std::move(built.manager);
    };
    steps.failure = [](const std::string& what) {
        return std::make_exception_ptr(settings_transfer::SettingsFileError(what));
    };
    // An imported settings file may bring other targets: the upload group shows them once it has them.
    steps.show_copied_targets = [context] { refresh_upload_group(context); };
    steps.confirm_defaults = [context](const QStringList& titles) { return confirm_defaults(context, titles); };
    return context->apply_imported_settings(std::make_shared<const QVariantMap>(imported), steps);
}

// The text settings whose every allowed value the program knows; a name outside them is taken
// for the default (the window itself would show the light theme for it, yet keep the name).
QHash<QString, QStringList> closed_setting_names()
{
    QStringList themes;
    for (const auto& [name, theme] : clipboard::builtin_themes())
        themes << name;
    return {{ToolSettingsManager::storage_path(QStringLiteral("clipboard_theme")), themes}};
}

} // namespace

void install_settings_import()
{
    imported_settings_applier() = apply_through_dialog;
}

ImportApplier& imported_settings_applier()
{
    static ImportApplier applier;
    return applier;
}

bool import_settings_from(PageContext* context, const QString& path)
{
    QVariantMap imported;
    try {
        imported = settings_transfer::read_settings_file(path);
    } catch (const std::exception&) {
        show_unusable_file(context);
        return false;
    }
    settings_transfer::keep_known_values(imported, closed_setting_names());
    // Another computer's sealed secrets would load as empty and be saved over this one's.
    settings_transfer::drop_unsealable_credentials(imported);
    if (const ImportApplier& apply = imported_settings_applier()) {
        try {
            if (!apply(context, imported))
                return false;
        } catch (const settings_transfer::SettingsFileError&) {
            show_unusable_file(context);
            return false;
        }
    }
    StandardDialog::showMessage(context->window(), import_title(),
                                settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Settings imported.")));
    return true;
}

void import_settings_file(PageContext* context)
{
    const QString path =
        get_open_file_name(context->window(), import_title(), user_documents_folder(),
                           settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Settings File (*.ini *.json)")))
            .first;
    if (path.isEmpty())
        return;
    import_settings_from(context, path);
}

} // namespace velqa
