#include "pin/toolbar/pin_file_menu.h"

#include "pin/content/file_pin_content.h"
#include "pin/content/pin_file_card.h"
#include "pin/content/pin_file_selection.h"
#include "pin/toolbar/pin_context_menu.h"
#include "settings/setting_keys.h"
#include "ui/i18n.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace velqa {

namespace {

const char* const FILE_MENU_CONTEXT = "PinWindow";

void add_row(QMenu* menu, const QString& label, std::function<void()> call)
{
    QAction* action = menu->addAction(label);
    QObject::connect(action, &QAction::triggered, menu, [call = std::move(call)] { call(); });
}

void add_card_rows(QMenu* menu, QWidget* window, const QList<QString>& files, bool on_selected_file)
{
    const bool one = files.size() == 1;
    const auto shortcut_label = [on_selected_file](const QString& label, SettingKeyId key) {
        return on_selected_file ? pin_menu_label(label, key) : label;
    };
    QPointer<QWidget> parent(window);
    add_row(menu, velqa::tr("Open", FILE_MENU_CONTEXT),
            [files, parent] { open_files_with_confirmation(files, parent); });
    add_row(menu,
            shortcut_label(one ? velqa::tr("Copy this file", FILE_MENU_CONTEXT)
                               : velqa::tr("Copy selected files", FILE_MENU_CONTEXT),
                           SettingKeyId::inapp_copy_pin),
            [files] { copy_files_to_clipboard(files); });
    add_row(menu,
            shortcut_label(one ? velqa::tr("Copy this file's path", FILE_MENU_CONTEXT)
                               : velqa::tr("Copy selected file paths", FILE_MENU_CONTEXT),
                           SettingKeyId::inapp_copy_pin_text),
            [files] { copy_file_paths_to_clipboard(files); });
    add_row(menu, velqa::tr("Show in Explorer", FILE_MENU_CONTEXT), [files] { PinFileCard::reveal(files); });
}

void add_all_rows(QMenu* menu, const QList<QString>& files)
{
    add_row(menu, velqa::tr("Copy all files", FILE_MENU_CONTEXT), [files] { copy_files_to_clipboard(files); });
    add_row(menu,
            pin_menu_label(velqa::tr("Copy all file paths", FILE_MENU_CONTEXT), SettingKeyId::inapp_copy_pin_text),
            [files] { copy_file_paths_to_clipboard(files); });
    add_row(menu, velqa::tr("Show in Explorer", FILE_MENU_CONTEXT), [files] { PinFileCard::reveal(files); });
}

} // namespace

void add_file_menu_items(QMenu* menu, FilePinContent& files, QWidget* parent, QPoint global)
{
    const PinFileCard& card = *files.file_card();
    PinFileSelection& selection = *files.file_selection();
    const int index = files.index_at(global);
    if (index < 0) {
        selection.clear();
        add_all_rows(menu, card.paths);
    } else {
        const bool on_selected_file = !selection.selected_paths().isEmpty() && selection.is_selected(index);
        add_card_rows(menu, parent, selection.drag_paths(index), on_selected_file);
    }
    menu->addSeparator();
}

} // namespace velqa
