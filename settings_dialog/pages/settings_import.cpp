#include "settings_dialog/pages/settings_import.h"

#include "settings_dialog/settings_dialog.h"
#include "settings_dialog/transfer/imported_store.h"
#include "settings_dialog/transfer/settings_file_reader.h"
#include "ui/kit/standard_dialog.h"

#include <QStandardPaths>

namespace velqa {

namespace {

QString import_title()
{
    return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Import Settings"));
}

} // namespace

ImportApplier& imported_settings_applier()
{
    static ImportApplier applier;
    return applier;
}

bool import_settings_from(SettingsDialog* dialog, const QString& path)
{
    QVariantMap imported;
    try {
        imported = settings_transfer::read_settings_file(path);
    } catch (const settings_transfer::SettingsFileError&) {
        // The reader's own reason is no help to the user; the file is simply not usable.
        StandardDialog::showMessage(
            dialog, import_title(),
            settings_tr(
                QT_TRANSLATE_NOOP("SettingsDialog", "This file is not a Velqa settings file, or it is damaged.")));
        return false;
    }
    // Another computer's sealed secrets would load as empty and be saved over this one's.
    settings_transfer::drop_unsealable_credentials(imported);
    if (const ImportApplier& apply = imported_settings_applier())
        apply(dialog, imported);
    StandardDialog::showMessage(dialog, import_title(),
                                settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Settings imported.")));
    return true;
}

void import_settings_file(SettingsDialog* dialog)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        get_open_file_name(dialog, import_title(), documents,
                           settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Settings File (*.ini *.json)")))
            .first;
    if (path.isEmpty())
        return;
    import_settings_from(dialog, path);
}

} // namespace velqa
