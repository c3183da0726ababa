/*
 * Builds three setting rows, each with a path field, and ties them to the settings, the clipboard
 * store and the animated scene. The constructor runs build_body once settings_ is bound;
 * build_controls then fills the rows from the current state before it connects signals. Two rows
 * act at once through change_clipboard_folder and switch_location, while the first row's switch
 * and path are only read back in save(). The scene reports its phase through on_phase, which
 * highlights the matching row.
 */
#include "welcome/storage_page.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/storage/clipboard_data_location.h"
#include "settings/data_location.h"
#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "welcome/storage_scene.h"
#include "welcome/wizard_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velqa {
namespace {

const char kStorageContext[] = "SettingsDialog";

// Looked up on each call instead of being stored, so the constructor and retranslate() both get
// the text in the language set at that moment.
QString storage_title_text()
{
    return welcome_tr("存储位置");
}

QString storage_subtitle_text()
{
    return welcome_tr("截图、剪贴板记录和设置各自存在哪里，之后也可以在设置里改。");
}

LineEdit* make_path_field(const QString& path, bool editable)
{
    auto* field = new LineEdit;
    field->setText(path);
    field->setToolTip(plain_tool_tip(path));
    field->setReadOnly(!editable);
    field->setFixedHeight(dialog_px(30));
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return field;
}

void show_path(LineEdit* field, const QString& path)
{
    field->setText(path);
    field->setToolTip(plain_tool_tip(field->text()));
}

PushButton* make_change_button()
{
    auto* button = new PushButton(velqa::tr("Change", kStorageContext), nullptr, FluentIcon::Folder);
    button->setFixedHeight(dialog_px(30));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The row's layout must be a QVBoxLayout, since the cast is unchecked. The field takes all spare
// width; with a null button it has the line to itself.
void add_path_line(QWidget* row, QWidget* field, QWidget* button)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, dialog_px(4), 0, 0);
    line->setSpacing(dialog_px(6));
    line->addWidget(field, 1);
    if (button)
        line->addWidget(button, 0);
    static_cast<QVBoxLayout*>(row->layout())->addLayout(line);
}

// The path of the database that is open now wins over the one in the settings, which serves only
// while the manager reports none.
QString current_clipboard_db(const ToolSettingsManager& settings)
{
    if (const std::optional<QString> open = clipboard::ClipboardManager::instance().database_path())
        return *open;
    return settings.clipboard_db_path();
}

} // namespace

QString clipboard_folder_text(const QString& db_path)
{
    if (db_path.isEmpty())
        return {};
    // For example, C:/data/clip.db gives C:\data on Windows: the file name is dropped and the
    // separators are converted for display.
    return QDir::toNativeSeparators(QFileInfo(db_path).absolutePath());
}

void StorageIllus::build_content()
{
    layout()->setContentsMargins(dialog_px(22), dialog_px(22), dialog_px(22), dialog_px(22));
    auto* scene = new welcome_demo::StorageScene(this);
    scene->setMinimumHeight(dialog_px(260));
    static_cast<QVBoxLayout*>(layout())->addWidget(scene, 1);
    demo = scene;
}

StoragePage::StoragePage(ToolSettingsManager& settings, QWidget* parent)
    : BasePage(storage_title_text(), storage_subtitle_text(), parent), settings_(settings)
{
    // Must come after settings_ is bound, because build_controls reads it. Virtual calls made
    // during BasePage's own constructor would not reach the overrides of this class.
    build_body();
}

IllustrationArea* StoragePage::create_illustration()
{
    return new StorageIllus(this);
}

QString StoragePage::location_description() const
{
    QString text = velqa::tr("Keep the settings in the program's folder; copy the whole folder to take them along.",
                             kStorageContext);
    // Reads location_switch_available, so build_controls has to set that flag before it asks for
    // this text; the second line appears only when the switch is disabled.
    if (!location_switch_available)
        text += QStringLiteral("\n") + velqa::tr("The program's folder cannot be written to.", kStorageContext);
    return text;
}

void StoragePage::build_controls(QVBoxLayout* layout)
{
    layout->setSpacing(dialog_px(8));

    autosave_switch = new WelcomeToggleSwitch;
    // Set before the toggled connection further down, so loading the stored value does not count
    // as a user change.
    autosave_switch->setChecked(settings_.screenshot_save_enabled());
    SettingRow saving =
        make_setting_row(welcome_tr("自动保存截图"), autosave_switch, welcome_tr("关闭时截图只复制到剪贴板，不落盘。"));
    save_row = saving.row;
    save_title_ = saving.title;
    save_description_ = saving.description;
    save_path_edit = make_path_field(QDir::toNativeSeparators(settings_.screenshot_save_path()), true);
    save_folder_button = make_change_button();
    add_path_line(save_row, save_path_edit, save_folder_button);
    layout->addWidget(save_row);

    // This row has no control of its own, so a widget of size 0 by 0 fills the control slot of
    // make_setting_row.
    auto* placeholder = new QWidget;
    placeholder->setFixedSize(0, 0);
    SettingRow clipboard = make_setting_row(welcome_tr("剪贴板数据"), placeholder,
                                            welcome_tr("剪贴板历史的数据库和图片都放在这个文件夹。"));
    clipboard_row = clipboard.row;
    clipboard_title_ = clipboard.title;
    clipboard_description_ = clipboard.description;
    clipboard_path_edit = make_path_field(clipboard_folder_text(current_clipboard_db(settings_)), false);
    clipboard_folder_button = make_change_button();
    add_path_line(clipboard_row, clipboard_path_edit, clipboard_folder_button);
    layout->addWidget(clipboard_row);

    const DataLocation location = data_location();
    // Settings already in the program folder keep the switch enabled without a write test, so the
    // user can still move them out. Otherwise the folder has to be writable before the switch can
    // be turned on.
    location_switch_available = location.in_program_folder || is_dir_writable(program_settings_dir());
    location_switch = new WelcomeToggleSwitch;
    location_switch->setChecked(location.in_program_folder);
    location_switch->setEnabled(location_switch_available);
    SettingRow green =
        make_setting_row(velqa::tr("Green Mode", kStorageContext), location_switch, location_description());
    location_row = green.row;
    location_title_ = green.title;
    location_description_ = green.description;
    settings_path_edit = make_path_field(QDir::toNativeSeparators(settings_file_path(location)), false);
    add_path_line(location_row, settings_path_edit, nullptr);
    layout->addWidget(location_row);

    const auto follow_autosave = [this](bool on) {
        save_path_edit->setEnabled(on);
        save_folder_button->setEnabled(on);
    };
    // toggled fires only on a change, so the initial enabled state of the path field and its
    // button has to be applied by hand.
    follow_autosave(autosave_switch->isChecked());
    connect(autosave_switch, &WelcomeToggleSwitch::toggled, this, follow_autosave);
    connect(save_folder_button, &QPushButton::clicked, this, &StoragePage::choose_save_folder);
    connect(clipboard_folder_button, &QPushButton::clicked, this, &StoragePage::change_clipboard_folder);
    // Connected after setChecked above; the other way round, opening the page with the settings in
    // the program folder would itself start a move.
    connect(location_switch, &WelcomeToggleSwitch::toggled, this, &StoragePage::switch_location);

    // Without an illustration, or with a demo of another type, the page works as usual and no row
    // is highlighted.
    if (auto* scene = illustration ? qobject_cast<welcome_demo::StorageScene*>(illustration->demo.data()) : nullptr)
        scene->on_phase = [this](int phase) {
            // Each call updates all three rows, so the previous highlight is cleared too: phase 1
            // marks the clipboard row and unmarks the other two.
            set_setting_row_current(save_row, phase == 0);
            set_setting_row_current(clipboard_row, phase == 1);
            set_setting_row_current(location_row, phase == 2);
        };
}

void StoragePage::choose_save_folder()
{
    // The dialog starts from the text in the field, including unsaved edits. An empty result
    // leaves the field as it was, and a chosen folder changes the field only.
    const QString chosen = get_existing_directory(this, welcome_tr("选择保存文件夹"), save_path_edit->text().trimmed());
    if (!chosen.isEmpty())
        show_path(save_path_edit, QDir::toNativeSeparators(chosen));
}

void StoragePage::change_clipboard_folder()
{
    // The callback holds a guarded pointer, which turns null when the page is destroyed, so a call
    // that comes after that does nothing.
    QPointer<StoragePage> page(this);
    change_clipboard_data_location(this, [page](const QString& db_path) {
        if (page)
            show_path(page->clipboard_path_edit, clipboard_folder_text(db_path));
    });
}

void StoragePage::switch_location(bool to_program_folder)
{
    const QString error = settings_.move_settings_location(to_program_folder);
    if (!error.isEmpty()) {
        {
            // Putting the switch back would emit toggled and call this method again with the
            // opposite target. If turning it on fails, it returns to off silently. The inner scope
            // lifts the block before the message is shown.
            const QSignalBlocker blocker(location_switch);
            location_switch->setChecked(!to_program_folder);
        }
        StandardDialog::showMessage(this, velqa::tr("Error", kStorageContext),
                                    velqa::tr("Could not move the settings file: %1", kStorageContext).arg(error));
        return;
    }
    // data_location() is asked again after the move, so the field shows where the file is now and
    // not the path read when the page was built.
    show_path(settings_path_edit, QDir::toNativeSeparators(settings_file_path(data_location())));
}

void StoragePage::save()
{
    // The switch is stored even when the path is empty; in that case the stored folder stays
    // unchanged and no folder is created.
    settings_.set_screenshot_save_enabled(autosave_switch->isChecked());
    const QString path = save_path_edit->text().trimmed();
    if (path.isEmpty())
        return;
    settings_.set_screenshot_save_path(path);
    // Only a folder the setter took is created: a relative text it refused would otherwise
    // appear under whatever the working directory happens to be.
    if (is_absolute_save_path(path))
        QDir().mkpath(path);
}

// The two headings may be null and are checked, but the row labels and buttons are not, so
// build_controls must have run first. Path fields hold no translated text and are left alone.
void StoragePage::retranslate()
{
    if (title_label)
        title_label->setText(storage_title_text());
    if (subtitle_label)
        subtitle_label->setText(storage_subtitle_text());
    save_title_->setText(welcome_tr("自动保存截图"));
    save_description_->setText(welcome_tr("关闭时截图只复制到剪贴板，不落盘。"));
    save_folder_button->setText(velqa::tr("Change", kStorageContext));
    clipboard_title_->setText(welcome_tr("剪贴板数据"));
    clipboard_description_->setText(welcome_tr("剪贴板历史的数据库和图片都放在这个文件夹。"));
    clipboard_folder_button->setText(velqa::tr("Change", kStorageContext));
    location_title_->setText(velqa::tr("Green Mode", kStorageContext));
    // Rebuilt from the flag, so the note about an unwritable folder survives a language change.
    location_description_->setText(location_description());
}

} // namespace velqa
