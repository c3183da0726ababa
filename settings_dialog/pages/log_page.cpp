// The Log page: whether logs are written, the lowest level and how long files stay, the log
// folder with its change and open buttons, and the newest log file. Each setting is bound where
// its control is built; its write hands the value to the running logger as well.
#include "settings_dialog/pages/log_page.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/settings_pages.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"

#include <QHash>

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace velqa {

namespace {

// Used for both groups, so General and Storage are made with the same style argument.
const QString kLogNeutral = QStringLiteral("neutral");
// The order matters twice: it is the order of the combo's items, and an index found in this list
// is used directly as the combo's index. A name added here needs its number in logger_levels()
// too, or picking it is stored while the running logger keeps its old level.
const QStringList kLevels{QStringLiteral("DEBUG"), QStringLiteral("INFO"), QStringLiteral("WARNING"),
                          QStringLiteral("ERROR")};
// Each number becomes one combo item, shown as "7 days" and carrying the plain 7 as its data.
// kFallbackRetentionDays has to stay one of these values, or the fallback would have no item to
// select.
constexpr int kRetentionDays[] = {3, 7, 14, 28, 48};
// What the retention combo shows for a stored period it does not offer.
constexpr int kFallbackRetentionDays = 7;

// Maps the names of kLevels to the numbers Logger takes, with a higher number for a more severe
// level. The table is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const QHash<QString, int>& logger_levels()
{
    static const QHash<QString, int> levels{{QStringLiteral("DEBUG"), 10},
                                            {QStringLiteral("INFO"), 20},
                                            {QStringLiteral("WARNING"), 30},
                                            {QStringLiteral("ERROR"), 40}};
    return levels;
}

// The title comes in as untranslated source text and is translated here, while the content is
// shown as given, since it can be a path or empty. Callers wrap the title in QT_TRANSLATE_NOOP so
// that the translation tools find the literal. The group is the card's parent and deletes it; the
// pointer returned is for adding controls.
SettingCard* add_plain_card(SettingCardGroup* group, FluentIcon icon, const char* title, const QString& content)
{
    auto* card = new SettingCard(icon, settings_tr(title), content, group);
    group->addSettingCard(card);
    return card;
}

void add_general_group(PageContext* context, PageFrame& frame)
{
    ToolSettingsManager* store = context->settings();
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "General"), kLogNeutral);
    add_setting_switch_card(context, group, FluentIcon::History, QT_TRANSLATE_NOOP("SettingsDialog", "Save Logs"),
                            QT_TRANSLATE_NOOP("SettingsDialog", "Saves app activity logs to file."),
                            log_enabled_setting());

    auto* level_card = add_plain_card(group, FluentIcon::Filter, QT_TRANSLATE_NOOP("SettingsDialog", "Log Level"),
                                      settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Minimum log level to record")));
    auto* levels = new ComboBox(level_card);
    for (const QString& level : kLevels)
        levels->addItem(level, level);
    // Only the exact upper-case names are levels; anything else shows the logger's own default.
    const qsizetype stored_level = kLevels.indexOf(store->log_level());
    // With "ERROR" stored the index is 3. With "error" indexOf gives -1, and the index of
    // "WARNING", 2, is shown instead.
    levels->setCurrentIndex(stored_level >= 0 ? int(stored_level) : int(kLevels.indexOf(QStringLiteral("WARNING"))));
    context->bind_setting(log_level_setting(), levels);
    level_card->addWidget(levels);

    auto* retention_card = add_plain_card(
        group, FluentIcon::DateTime, QT_TRANSLATE_NOOP("SettingsDialog", "Retention Period"),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Auto-delete old logs after the selected period")));
    auto* retention = new ComboBox(retention_card);
    // The day count is kept as item data beside the translated text, so the value read back does
    // not depend on the language or the wording of "days".
    for (int days : kRetentionDays)
        retention->addItem(
            QStringLiteral("%1 %2").arg(days).arg(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "days"))), days);
    // Bound after the items are in, because a period can be matched only against items that exist.
    context->bind_setting(log_retention_setting(), retention);
    retention_card->addWidget(retention);
    frame.layout->addWidget(group);
}

// Changes only the label. The label is the control bound to log_folder_setting(), so the store and
// the logger learn of the new folder when that binding is written. An empty answer from the folder
// dialog leaves the shown path as it was.
void choose_log_folder(PageContext* context, QLabel* label)
{
    const QString folder = get_existing_directory(
        context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Select Log Save Folder")), label->text());
    if (!folder.isEmpty())
        label->setText(QDir::toNativeSeparators(folder));
}

void add_storage_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Storage"), kLogNeutral);
    auto* folder_card = add_plain_card(group, FluentIcon::Folder, QT_TRANSLATE_NOOP("SettingsDialog", "Log Folder"),
                                       context->settings()->log_dir());
    // The card's own content label doubles as the setting's control: it shows the path, and its
    // text is the value to be saved.
    QLabel* folder_label = folder_card->content_label;
    context->bind_setting(log_folder_setting(), folder_label);
    auto* change = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Change")), folder_card);
    auto* open_folder = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open")), folder_card);
    folder_card->addWidget(change);
    folder_card->addWidget(open_folder);
    QObject::connect(change, &QPushButton::clicked, context,
                     [context, folder_label] { choose_log_folder(context, folder_label); });
    // Opens the folder in the store, not the one on the label, so a folder just chosen with Change
    // is opened only after it has been saved. With context as the receiver, the connection ends
    // when the context is destroyed.
    QObject::connect(open_folder, &QPushButton::clicked, context, [context] { open_log_folder(context); });

    auto* latest_card =
        add_plain_card(group, FluentIcon::History, QT_TRANSLATE_NOOP("SettingsDialog", "Latest Log"), QString());
    // Has to be registered before refresh_latest_log_label() below, which finds the label by this
    // name. In the other order it would find nothing and return, leaving the card's text empty.
    context->register_named_control(QStringLiteral("latest_log_lbl"), latest_card->content_label);
    auto* open_latest = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open")), latest_card);
    latest_card->addWidget(open_latest);
    QObject::connect(open_latest, &QPushButton::clicked, context, [context] { open_latest_log(context); });
    refresh_latest_log_label(context);
    frame.layout->addWidget(group);
}

} // namespace

SettingBinding log_enabled_setting()
{
    SettingBinding binding = key_binding("log_toggle", "log_enabled", ControlAdapter::toggle);
    binding.read = &typed_read<&ToolSettingsManager::log_enabled>;
    binding.write = [](const SaveContext& context, const QVariant& value) {
        context.store.set_log_enabled(value.toBool());
        Logger::instance().set_enabled(value.toBool());
    };
    return binding;
}

SettingBinding log_level_setting()
{
    SettingBinding binding = key_binding("log_level_combo", "log_level", ControlAdapter::combo_text);
    binding.read = &typed_read<&ToolSettingsManager::log_level>;
    // The value is the level's name as the combo shows it. The name is stored in any case, but the
    // logger is changed only for a name in logger_levels(); "INFO" sets both its level and its
    // console level to 20.
    binding.write = [](const SaveContext& context, const QVariant& value) {
        const QString level = value.toString();
        context.store.set_log_level(level);
        if (const auto it = logger_levels().constFind(level); it != logger_levels().cend()) {
            Logger::instance().set_level(*it);
            Logger::instance().set_console_level(*it);
        }
    };
    return binding;
}

// Needs no lambda of its own: the getter and setter are given as template arguments, with int as
// the type between them. The adapter uses the combo's item data, so the number is handled and not
// the text "7 days".
SettingBinding log_retention_setting()
{
    SettingBinding binding =
        typed_binding<&ToolSettingsManager::log_retention_days, int, &ToolSettingsManager::set_log_retention_days>(
            "log_retention_combo", "log_retention_days", ControlAdapter::combo_data);
    // A stored period of 10 days, for example, matches none of 3, 7, 14, 28 and 48, so the combo
    // shows 7.
    binding.fallback = kFallbackRetentionDays;
    return binding;
}

SettingBinding log_folder_setting()
{
    SettingBinding binding = key_binding("path_lbl", "log_dir", ControlAdapter::text);
    binding.read = &typed_read<&ToolSettingsManager::log_dir>;
    binding.write = [](const SaveContext& context, const QVariant& value) {
        // Read before set_log_dir(), since afterwards the store would return the new folder and a
        // change could no longer be told.
        const QString old_dir = context.store.log_dir();
        const QString new_dir = value.toString();
        context.store.set_log_dir(new_dir);
        // A save that leaves the folder as it was neither redirects the logger nor shows the
        // restart message.
        if (new_dir == old_dir)
            return;
        Logger::instance().set_log_dir(new_dir);
        StandardDialog::showMessage(
            context.window, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Log")),
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Log save location changed.")) + QLatin1Char('\n') +
                settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "*Changes will fully take effect after restart.")));
    };
    return binding;
}

void refresh_latest_log_label(PageContext* context)
{
    // Null while the Log page has not been built, so a caller such as the dialog's save need not
    // check for that first.
    auto* label = qobject_cast<QLabel*>(context->named_control(QStringLiteral("latest_log_lbl")));
    if (!label)
        return;
    const QString path = logger().open_file_path();
    if (!path.isEmpty())
        label->setText(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Current Log:")) + QLatin1Char(' ') +
                       QDir::toNativeSeparators(path));
    else
        label->setText(settings_tr(QT_TRANSLATE_NOOP(
            "SettingsDialog", "Current Log: (Not generated)  *Log will be created after app starts")));
    label->show();
}

void open_log_folder(PageContext* context)
{
    const QString folder = context->settings()->log_dir();
    // mkpath() also creates missing parent folders and succeeds when the folder is already there,
    // so the URL handler gets a folder to open even before the first log is written.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void open_latest_log(PageContext* context)
{
    const QString folder = context->settings()->log_dir();
    QDir dir;
    dir.mkpath(folder);
    dir.setPath(folder);
    // Only files named runtime_*.log count, so other files kept in the same folder are never
    // opened from here. The sort by name is what decides between equal times below.
    const QFileInfoList logs = dir.entryInfoList({QStringLiteral("runtime_*.log")}, QDir::Files, QDir::Name);
    // Must return here: for an empty list max_element gives the end iterator, which must not be
    // dereferenced below.
    if (logs.isEmpty()) {
        StandardDialog::showMessage(
            context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Log")),
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "No log files yet. Please start and use the app first.")));
        return;
    }
    // Compared as instants, not as local clock readings: around a daylight-saving change the
    // clock repeats an hour, and a file written before it would read as the newer one. Among
    // equal times the first in name order wins.
    const auto newest = std::max_element(logs.begin(), logs.end(), [](const QFileInfo& a, const QFileInfo& b) {
        // A file written at 01:50 before the clock goes back and one written at 01:10 after it are
        // 20 minutes apart as instants, with the second one newer.
        return a.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() <
               b.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    });
    QDesktopServices::openUrl(QUrl::fromLocalFile(newest->absoluteFilePath()));
}

// A coroutine that can pause at each co_await, so a long page need not be built in one go. The
// frame is kept in the coroutine between the sections, but the context is held only as a pointer
// and has to outlive the build.
PageBuild create_log_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    add_general_group(context, frame);
    co_await NextSection{};
    add_storage_group(context, frame);
    co_await NextSection{};
    co_return finish_page(frame);
}

} // namespace velqa
