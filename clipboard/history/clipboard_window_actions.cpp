// What the history window does with one item or the marked items besides pasting: shows a file
// in the file manager, saves items as files, and edits a text in the quick-edit popup.
#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_drag.h"
#include "clipboard/history/history_list_rows.h"
#include "clipboard/history/item_drag_mime_data.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/quick_edit_popup.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/item_display.h"
#include "clipboard/manage/manage_dialog.h"
#include "core/copy_into_folder.h"
#include "core/logger.h"
#include "platform/file_shell.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QListWidget>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace velqa::clipboard {

namespace {

const char* const kActionsContext = "ClipboardWindow";
const QString kActionsTag = QStringLiteral("Clipboard");
constexpr int kQuickEditHideCheckMs = 100;

// The item's first path in native form; none when a file item's content is no JSON (logged
// with failure_text) or the item names no path.
std::optional<QString> first_native_path(const ClipboardItem& item, const char* failure_text)
{
    if (item.content_type == ContentKind::File) {
        QJsonParseError error;
        QJsonDocument::fromJson(item.content.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            log_warning(LogMessage(failure_text, {{QStringLiteral("e"), error.errorString()}}), kActionsTag);
            return std::nullopt;
        }
    }
    const QStringList paths = item_file_paths(item);
    if (paths.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(paths.front());
}

} // namespace

QString ClipboardWindow::last_save_folder()
{
    const QString stored = ToolSettingsManager::instance()->value(QStringLiteral("save_dialog_last_dir")).toString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void ClipboardWindow::open_file_location(qint64 id)
{
    const std::optional<ClipboardItem> item = store_->item(id);
    if (!item)
        return;
    const std::optional<QString> path = first_native_path(*item, "打开文件位置失败: {e}");
    if (!path)
        return;
    const QFileInfo info(*path);
    if (info.isFile()) {
        QTimer::singleShot(0, this, [path = *path] {
            if (const std::shared_ptr<platform::FileShell> shell = platform::integration().file_shell())
                shell->reveal({path});
        });
        return;
    }
    const QString folder = info.isDir() ? *path : QDir::toNativeSeparators(info.absolutePath());
    if (!QFileInfo(folder).isDir())
        return;
    QTimer::singleShot(0, this, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
}

void ClipboardWindow::save_item_as(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->loaded_item(id);
    if (!item)
        return;
    if (item->content_type == ContentKind::File) {
        save_items_to_folder({*item});
        return;
    }
    if (item->content_type != ContentKind::Text)
        return;
    PreviewPopup::instance()->hide_preview();
    const QString proposed = QDir(last_save_folder()).filePath(item_export_file_name(*item));
    QString chosen = get_save_file_name(this, velqa::tr("Save as", kActionsContext), proposed,
                                        velqa::tr("Text Files (*.txt)", kActionsContext))
                         .first;
    if (chosen.isEmpty())
        return;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1String(".txt");
    ToolSettingsManager::instance()->set_value(QStringLiteral("save_dialog_last_dir"),
                                               QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()));
    QSaveFile file(chosen);
    const QByteArray bytes = item->content.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        log_error(LogMessage("保存文本失败: {path}: {e}", {{QStringLiteral("path"), QDir::toNativeSeparators(chosen)},
                                                           {QStringLiteral("e"), file.errorString()}}),
                  kActionsTag);
        StandardDialog::showMessage(this, velqa::tr("Save Failed", kActionsContext),
                                    velqa::tr("Failed to save the file.", kActionsContext));
    }
}

bool ClipboardWindow::save_items_to_folder(const QList<ClipboardItem>& items)
{
    if (items.isEmpty())
        return false;
    PreviewPopup::instance()->hide_preview();
    const QString chosen =
        get_existing_directory(this, velqa::tr("Choose a Folder to Save To", kActionsContext), last_save_folder());
    if (chosen.isEmpty())
        return false;
    const QString folder = QDir::toNativeSeparators(chosen);
    ToolSettingsManager::instance()->set_value(QStringLiteral("save_dialog_last_dir"), folder);
    const std::shared_ptr<ItemDragMimeData> data(drag_->make_data(items));
    const QStringList files = data->file_paths();
    log_info(LogMessage("另存 {count} 项到文件夹: {folder}",
                        {{QStringLiteral("count"), files.size()}, {QStringLiteral("folder"), folder}}),
             kActionsTag);
    QPointer<ClipboardWindow> window(this);
    copy_into_folder(files, folder, [window, data, total = files.size()](bool, const QStringList& missing) {
        if (missing.isEmpty())
            return;
        log_warning(LogMessage("另存时跳过已不存在的文件: {paths}",
                               {{QStringLiteral("paths"), missing.join(QStringLiteral("; "))}}),
                    kActionsTag);
        const QString text =
            missing.size() >= total
                ? velqa::tr("These files are no longer where they were, so there is nothing to save.", kActionsContext)
                : velqa::tr_n("%n file(s) are no longer where they were and were skipped.", kActionsContext,
                              int(missing.size()));
        QWidget* parent = window && window->isVisible() ? window.data() : nullptr;
        StandardDialog::showMessage(parent, velqa::tr("Save as", kActionsContext), text);
    });
    return true;
}

void ClipboardWindow::save_marked_items()
{
    if (save_items_to_folder(drag_->carried(selection_->marked_ids(false))))
        selection_->clear_marks();
}

void ClipboardWindow::edit_item(qint64 id)
{
    manage_dialog()->open_at_item(id, controller_->current_group());
}

void ClipboardWindow::pin_item(qint64 id)
{
    create_pin_from_clipboard_item(id, store_, this, std::nullopt);
}

void ClipboardWindow::pin_marked_items(const QList<qint64>& ids)
{
    QList<ClipboardItem> items;
    for (const qint64 id : ids) {
        if (const std::optional<ClipboardItem> item = controller_->get_item(id))
            items << *item;
    }
    selection_->clear_marks();
    pin_items(items, this, std::nullopt);
}

bool ClipboardWindow::quick_edit_open() const
{
    return quick_edit_popup_ && quick_edit_popup_->is_editing();
}

void ClipboardWindow::quick_edit_item(qint64 id)
{
    mouse_->cancel_pending_click();
    const std::optional<ClipboardItem> item = controller_->loaded_item(id);
    if (!item)
        return;
    if (!quick_edit_popup_) {
        quick_edit_popup_ = new QuickEditPopup(this, [](const QString& shortcut_id) {
            return ToolSettingsManager::instance()->inapp_shortcut(shortcut_id);
        });
        connect(quick_edit_popup_, &QuickEditPopup::finished, this, &ClipboardWindow::apply_quick_edit_result);
    }
    PreviewPopup::instance()->hide_preview();
    QPoint anchor = QCursor::pos();
    const int row = rows_->row_of(id);
    if (row >= 0) {
        const QRect rect = list_->visualItemRect(list_->item(row));
        if (!rect.isNull())
            anchor = list_->viewport()->mapToGlobal(rect.topLeft());
    }
    quick_edit_popup_->open(*item, anchor, frameGeometry(), theme_);
}

void ClipboardWindow::apply_quick_edit_result(const QuickEditResult& result)
{
    if (isVisible())
        PreviewPopup::instance()->hide_preview();
    const std::optional<ClipboardItem> item = controller_->loaded_item(result.item_id);
    if (result.text && result.paste && !result.save) {
        if (item && item->content == *result.text)
            paste_single_item(result.item_id);
        else
            controller_->paste_text(*result.text, paste_close_callback(), true);
        return;
    }
    bool succeeded = true;
    if (result.text && !(item && item->content == *result.text))
        succeeded = controller_->update_item(result.item_id, *result.text);
    if (result.paste && succeeded) {
        paste_single_item(result.item_id);
    } else if (result.dismissed) {
        inactive_check_->start(kQuickEditHideCheckMs);
    } else if (isVisible()) {
        activateWindow();
        list_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velqa::clipboard
