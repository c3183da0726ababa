// The Other page: start at sign-in (startup_options.cpp), the main window at start, automatic
// updates, where the settings file lives (moved at once when Green Mode changes), and the import
// of a settings file. The switches that are settings are written by the dialog's save.
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/startup_options.h"

#include "core/environment.h"
#include "platform/integration.h"
#include "settings/data_location.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/buttons.h"
#include "ui/kit/standard_dialog.h"
#include "update/updater_cache.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace velqa {

namespace {

const QString kMiscNeutral = QStringLiteral("neutral");

// Called only where updates_supported() holds, so elsewhere the switch and its control do not
// exist.
void add_updates_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Updates"), kMiscNeutral);
    add_setting_switch_card(
        context, group, FluentIcon::Sync, QT_TRANSLATE_NOOP("SettingsDialog", "Automatic Updates"),
        QT_TRANSLATE_NOOP(
            "SettingsDialog",
            "Downloads new versions in the background and installs them the next time the program starts."),
        auto_update_setting());
    frame.layout->addWidget(group);
}

// Asks data_location() anew on every call. That is why the callback in add_backup_group() can
// simply call it again after a move to show the new path.
QString settings_file_description()
{
    return QDir::toNativeSeparators(settings_file_path(data_location())) + QLatin1Char('\n') +
           settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                         "Copy this file to back up your settings or use them on another computer."));
}

// Runs as soon as the switch is flipped, not with the dialog's save. An empty error text means
// success, and only then is after_move called; on failure the switch goes back and the error is
// shown.
void move_settings_file(PageContext* context, SwitchSettingCard* card, bool checked,
                        const std::function<void()>& after_move)
{
    const QString error = context->settings()->move_settings_location(checked);
    if (error.isEmpty()) {
        after_move();
        return;
    }
    // Back where it was, without asking for the opposite move.
    const QSignalBlocker blocker(card);
    // The switch already shows the new state when this runs: a failed move into the program's
    // folder arrives with checked true, so false is put back. The blocker lasts until the function
    // returns.
    card->setChecked(!checked);
    StandardDialog::showMessage(
        context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Error")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Could not move the settings file: %1")).arg(error));
}

SwitchSettingCard* add_green_mode_card(PageContext* context, SettingsCardGroup* group,
                                       const std::function<void()>& after_move)
{
    const DataLocation location = data_location();
    // Already being in the program's folder is enough, even if that folder cannot be written to
    // now. Otherwise the switch would be disabled while on, and the settings could not be moved
    // out again.
    const bool available = location.in_program_folder || is_dir_writable(program_settings_dir());
    QString content = settings_tr(QT_TRANSLATE_NOOP(
        "SettingsDialog", "Keep the settings in the program's folder; copy the whole folder to take them along."));
    if (!available)
        content += QLatin1Char('\n') +
                   settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "The program's folder cannot be written to."));
    auto* card = new SwitchSettingCard(FluentIcon::Application,
                                       settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Green Mode")), content, group);
    // Set before checkedChanged is connected, so showing the present state while the page is built
    // does not start a move.
    card->setChecked(location.in_program_folder);
    card->setEnabled(available);
    context->register_named_control(QStringLiteral("green_mode_toggle"), card);
    // after_move is captured by value because the switch can be flipped long after this function
    // has returned, when a reference to the argument would no longer be valid.
    QObject::connect(card, &SwitchSettingCard::checkedChanged, context, [context, card, after_move](bool checked) {
        move_settings_file(context, card, checked, after_move);
    });
    group->addSettingCard(card);
    return card;
}

void add_backup_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Backup"), kMiscNeutral);
    // Created before the Green Mode card, whose callback needs it, but added to the group after
    // it, so it appears below that card.
    auto* file_card =
        new SettingCard(FluentIcon::Folder, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Settings File")),
                        settings_file_description(), group);
    // The pointer becomes null when the card is deleted, so a callback that runs after that skips
    // the update instead of touching a dead card.
    QPointer<SettingCard> guarded_file_card = file_card;
    add_green_mode_card(context, group, [guarded_file_card] {
        if (guarded_file_card)
            guarded_file_card->setContent(settings_file_description());
    });
    auto* open = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open")), file_card);
    context->register_named_control(QStringLiteral("open_settings_folder_button"), open);
    QObject::connect(open, &QPushButton::clicked, context, [context] {
        // A delay of 0 puts the opening off until the click has been handled and the event loop
        // runs again. If the context is destroyed before that, the call is dropped. The folder is
        // looked up inside, so a move made earlier is taken into account.
        QTimer::singleShot(0, context, [] {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(data_location().dir)));
        });
    });
    file_card->addWidget(open);
    group->addSettingCard(file_card);

    // Without an applier there would be nothing to hand an imported file to, so neither the card
    // nor its named button is created.
    if (imported_settings_applier()) {
        auto* import_card =
            new SettingCard(FluentIcon::Download, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Import Settings")),
                            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                          "Load settings from another settings.ini or a file exported "
                                                          "by an earlier version. Folder locations stay unchanged.")),
                            group);
        auto* import = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Import")), import_card);
        context->register_named_control(QStringLiteral("import_settings_button"), import);
        QObject::connect(import, &QPushButton::clicked, context, [context] { import_settings_file(context); });
        import_card->addWidget(import);
        group->addSettingCard(import_card);
    }
    frame.layout->addWidget(group);
}

} // namespace

// The binding's key is the bare name, while store_at() takes the full path with its "app/" group.
// auto_update_setting() follows the same pattern.
SettingBinding show_main_window_setting()
{
    SettingBinding binding = key_binding("show_main_window_toggle", "show_main_window", ControlAdapter::toggle);
    binding.read = &typed_read<&ToolSettingsManager::show_main_window>;
    binding.write = store_at("app/show_main_window");
    return binding;
}

SettingBinding auto_update_setting()
{
    SettingBinding binding = key_binding("auto_update_toggle", "auto_update", ControlAdapter::toggle);
    binding.read = &typed_read<&ToolSettingsManager::auto_update>;
    binding.write = store_at("app/auto_update");
    return binding;
}

PageBuild create_misc_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    add_startup_group(context, frame);
    co_await NextSection{};
    // The pause belongs to the group: where updates are not supported both are left out, and the
    // build goes straight on to the backup group.
    if (updates_supported()) {
        add_updates_group(context, frame);
        co_await NextSection{};
    }
    add_backup_group(context, frame);
    co_await NextSection{};
    // The hint is added to the page's layout itself, not to a group, so it stands below all the
    // cards.
    frame.layout->addWidget(make_hint_row(
        frame.scroll.content,
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                      "💡 Hint: Even with background startup, you can operate from system tray."))));
    co_return finish_page(frame);
}

} // namespace velqa
