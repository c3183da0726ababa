// The Log page: whether logs are written, the lowest level and how long files stay, the log
// folder with its change and open buttons, and the newest log file. The dialog's save writes the
// values from the named controls; the logger takes them up.
#include "settings_dialog/pages/log_page.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/settings_pages.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace velqa {

namespace {

const QString kLogNeutral = QStringLiteral("neutral");
const QStringList kLevels{QStringLiteral("DEBUG"), QStringLiteral("INFO"), QStringLiteral("WARNING"),
                          QStringLiteral("ERROR")};
constexpr int kRetentionDays[] = {3, 7, 14, 28, 48};

SettingCard* add_plain_card(SettingCardGroup* group, FluentIcon icon, const char* title, const QString& content)
{
    auto* card = new SettingCard(icon, settings_tr(title), content, group);
    group->addSettingCard(card);
    return card;
}

void add_general_group(SettingsDialog* dialog, PageFrame& frame)
{
    ToolSettingsManager* store = dialog->settings;
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "General"), kLogNeutral);
    add_named_switch_card(dialog, group, FluentIcon::History, QT_TRANSLATE_NOOP("SettingsDialog", "Save Logs"),
                          QT_TRANSLATE_NOOP("SettingsDialog", "Saves app activity logs to file."),
                          QStringLiteral("log_toggle"), store->log_enabled());

    auto* level_card = add_plain_card(group, FluentIcon::Filter, QT_TRANSLATE_NOOP("SettingsDialog", "Log Level"),
                                      settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Minimum log level to record")));
    auto* levels = new ComboBox(level_card);
    for (const QString& level : kLevels)
        levels->addItem(level, level);
    // Only the exact upper-case names are levels; anything else shows the logger's own default.
    const qsizetype stored_level = kLevels.indexOf(store->log_level());
    levels->setCurrentIndex(stored_level >= 0 ? int(stored_level) : int(kLevels.indexOf(QStringLiteral("WARNING"))));
    dialog->register_named_control(QStringLiteral("log_level_combo"), levels);
    level_card->addWidget(levels);

    auto* retention_card = add_plain_card(
        group, FluentIcon::DateTime, QT_TRANSLATE_NOOP("SettingsDialog", "Retention Period"),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Auto-delete old logs after the selected period")));
    auto* retention = new ComboBox(retention_card);
    for (int days : kRetentionDays)
        retention->addItem(
            QStringLiteral("%1 %2").arg(days).arg(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "days"))), days);
    int retention_index = retention->findData(store->log_retention_days());
    if (retention_index < 0)
        retention_index = retention->findData(7);
    retention->setCurrentIndex(std::max(0, retention_index));
    dialog->register_named_control(QStringLiteral("log_retention_combo"), retention);
    retention_card->addWidget(retention);
    frame.layout->addWidget(group);
}

void choose_log_folder(SettingsDialog* dialog)
{
    auto* label = qobject_cast<QWidget*>(dialog->named_control(QStringLiteral("path_lbl")));
    const QString start = label ? SettingsDialog::control_text(label) : dialog->settings->log_dir();
    const QString folder = get_existing_directory(
        dialog, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Select Log Save Folder")), start);
    if (!folder.isEmpty() && label)
        SettingsDialog::set_control_text(label, QDir::toNativeSeparators(folder));
}

void add_storage_group(SettingsDialog* dialog, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Storage"), kLogNeutral);
    auto* folder_card = add_plain_card(group, FluentIcon::Folder, QT_TRANSLATE_NOOP("SettingsDialog", "Log Folder"),
                                       dialog->settings->log_dir());
    dialog->register_named_control(QStringLiteral("path_lbl"), folder_card->content_label);
    auto* change = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Change")), folder_card);
    auto* open_folder = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open")), folder_card);
    folder_card->addWidget(change);
    folder_card->addWidget(open_folder);
    QObject::connect(change, &QPushButton::clicked, dialog, [dialog] { choose_log_folder(dialog); });
    QObject::connect(open_folder, &QPushButton::clicked, dialog, [dialog] { open_log_folder(dialog); });

    auto* latest_card =
        add_plain_card(group, FluentIcon::History, QT_TRANSLATE_NOOP("SettingsDialog", "Latest Log"), QString());
    dialog->register_named_control(QStringLiteral("latest_log_lbl"), latest_card->content_label);
    auto* open_latest = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open")), latest_card);
    latest_card->addWidget(open_latest);
    QObject::connect(open_latest, &QPushButton::clicked, dialog, [dialog] { open_latest_log(dialog); });
    refresh_latest_log_label(dialog);
    frame.layout->addWidget(group);
}

} // namespace

void refresh_latest_log_label(SettingsDialog* dialog)
{
    auto* label = qobject_cast<QLabel*>(dialog->named_control(QStringLiteral("latest_log_lbl")));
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

void open_log_folder(SettingsDialog* dialog)
{
    const QString folder = dialog->settings->log_dir();
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void open_latest_log(SettingsDialog* dialog)
{
    const QString folder = dialog->settings->log_dir();
    QDir dir;
    dir.mkpath(folder);
    dir.setPath(folder);
    const QFileInfoList logs = dir.entryInfoList({QStringLiteral("runtime_*.log")}, QDir::Files, QDir::Name);
    if (logs.isEmpty()) {
        StandardDialog::showMessage(
            dialog, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Log")),
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "No log files yet. Please start and use the app first.")));
        return;
    }
    // Compared as instants, not as local clock readings: around a daylight-saving change the
    // clock repeats an hour, and a file written before it would read as the newer one. Among
    // equal times the first in name order wins.
    const auto newest = std::max_element(logs.begin(), logs.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() <
               b.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    });
    QDesktopServices::openUrl(QUrl::fromLocalFile(newest->absoluteFilePath()));
}

PageBuild create_log_page(SettingsDialog* dialog)
{
    PageFrame frame = begin_page(dialog);
    add_general_group(dialog, frame);
    co_await NextSection{};
    add_storage_group(dialog, frame);
    co_await NextSection{};
    co_return finish_page(frame);
}

} // namespace velqa
