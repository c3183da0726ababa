#pragma once
// The clipboard-history window: a frameless, always-on-top tool window over the history list,
// with a collapsible filter row (date range and content type) and a search row. The controller
// owns the loaded rows; the window mirrors them row by row, pushes the cursor and marks of its
// selection manager to the row painter, pastes what the user picks and keeps its size and place
// in "settings.ini". GUI thread only.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/frameless_mixin.h"
#include "clipboard/history/history_part_hosts.h"
#include "clipboard/history/menu_action.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSettings;
class QStackedWidget;
class QTimer;
class QToolButton;
class QUrl;
class QVBoxLayout;

namespace velqa {
class LineEdit;
}

namespace velqa::clipboard {

class ManageDialog;

class ClipboardController;
class ClipboardItemDelegate;
class ClipboardManager;
class ClipboardMouseController;
class ClipboardShortcutHandler;
class HistoryDrag;
class HistoryListRows;
class HistorySearchRow;
class HistoryWindowParts;
class HistoryWindowCommands;
class QuickEditPopup;
class SelectionManager;
class SettingPanel;
struct QuickEditResult;
enum class HistoryMenu;

class ClipboardWindow : public QWidget, public FramelessMixin, private HistoryPartsHost {
    Q_OBJECT

  public:
    using MenuHandler = std::function<void()>;

    // Over the process-wide store facade.
    explicit ClipboardWindow(QWidget* parent = nullptr);
    ~ClipboardWindow() override;

    ClipboardController* controller() const { return controller_; }
    SelectionManager* selection() const { return selection_; }
    ClipboardMouseController* mouse() const { return mouse_; }
    QListWidget* list() const { return list_; }
    ClipboardItemDelegate* delegate() const { return delegate_; }
    // The group bar, the selection bar and the emoji page.
    HistoryWindowParts* parts() const { return parts_; }
    // The search row and the filter row.
    HistorySearchRow* search() const { return search_; }

    void refresh_if_visible(const QString& reason);
    // Hides the window unless it, one of its popups or dialogs is still the active window.
    void hide_if_inactive();

    // The opener's rectangle to keep clear of at the next show (the capture selection).
    void set_avoid_rect(const QRect& rect) { avoid_rect_ = rect; }

    // Item actions. Each closes the window after a successful paste when
    // "clipboard/close_after_paste" is on; force marks a choice made from a menu.
    bool paste_item(qint64 id, bool force = false);
    // The marked items merged, else the cursor's item.
    bool paste_selection(bool plain_text = false, bool force = false);

    // A file group (type 1) opens its file-like items (files, links, paths) instead of pasting.
    bool in_file_group() const;
    bool is_file_like_item(qint64 id) const;
    // The item's first path shown in the file manager: a folder opened, a file selected, else
    // the folder that would hold it. The window stays open.
    void open_file_location(qint64 id);

    // Saving: a text as a .txt file, an image through the image save dialog, files and several
    // items into a chosen folder.
    void save_item_as(qint64 id);
    // True when the user chose a folder and the copy started.
    bool save_items_to_folder(const QList<ClipboardItem>& items);
    // "app/save_dialog_last_dir" when it still is a folder, else the desktop.
    static QString last_save_folder();

    // Quick edit of a text item in its popup, and what the popup's ending asks for.
    void quick_edit_item(qint64 id);
    // The full edit: the manage dialog on the item, in the group shown now.
    void edit_item(qint64 id);
    // The item pinned to the screen (the "pin" mouse action and the item menu).
    void pin_item(qint64 id);
    // The manage dialog's changes refresh the group bar and reload the list (unique connections).
    void connect_manage_dialog(ManageDialog* dialog);
    void apply_quick_edit_result(const QuickEditResult& result);
    bool quick_edit_open() const;

    // Context menus at a position in list coordinates; the marked menu when the item is one of
    // two or more marked items.
    void show_item_context_menu(qint64 id, const QPoint& position);
    void show_marked_context_menu(const QList<qint64>& ids, const QPoint& position);
    // What a menu's entry runs for the item (one id) or the marked items, ids built at run time
    // (group moves, special pastes and transforms, colour formats) as well; empty for an id that
    // no command takes.
    MenuHandler menu_handler(HistoryMenu menu, const QList<qint64>& ids, const QString& action);
    static QString translate_menu_text(const QString& label);

    // The settings panel under the settings button.
    void show_main_menu();
    SettingPanel* setting_panel() const;
    void set_panel_open(bool open);

    // Dragging items out: the pressed item, or every marked item when it is one of them.
    virtual void start_item_drag(qint64 id);
    HistoryDrag* drag() const { return drag_; }

    // The widget from which the window can be moved (the group bar's frame).
    void set_move_handle(QWidget* handle) { move_handle_ = handle; }

    // The window's copy of the clipboard theme.
    const Theme& theme() const { return theme_; }
    // The rows' number of text lines, clamped to 1..5 and stored so.
    void apply_display_lines(int lines);
    // Saved clipboard settings, by their key names, that the open window follows at once.
    void on_settings_changed(const QSet<QString>& keys);

  signals:
    void item_pasted(qint64 id);
    void closed();
    void settings_requested();
    void new_item_received(const std::optional<velqa::clipboard::ClipboardItem>& item);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setup_ui();
    void make_parts(QBoxLayout* row, QWidget* content, QBoxLayout* column);
    void connect_controller();
    // Size and place, group "clipboard_window" of the settings file.
    void load_geometry();
    void save_geometry();
    void place_on_show();
    // Every loaded row anew in the window's look.
    void rebuild_list();

    // direction: "vertical" or "horizontal", for stitched images.
    bool paste_marked_items(const QList<qint64>& ids, bool plain_text, bool force,
                            const QString& direction = QStringLiteral("vertical"));
    // Text as plain text, files as their paths, anything else as copied.
    bool paste_item_plain(qint64 id);
    // From a menu or after a quick edit: always with the keystroke, whatever is marked.
    void paste_single_item(qint64 id);
    // A file group's item opened: a link in the browser ("www." ones over https), else the
    // item's first file with its default application; nothing when it is gone.
    void open_item(qint64 id);
    void open_file(qint64 id);
    void open_url(qint64 id);
    void save_marked_items();
    // The marked items of the marked menu pin together, in list order, and leave multi-select.
    void pin_marked_items(const QList<qint64>& ids);
    // The manage dialog changed the store: the list reloads while it shows.
    void on_manage_dialog_data_changed();
    // The manage dialog on the new-group form, on the form that adds content to the group it
    // shows, or on a group's form.
    void open_manage_groups() override;
    void open_manage_content();
    void open_manage_group(qint64 group_id);

    // Appearance: the theme copy, the opacity-dependent surfaces, the interface scale, the
    // language.
    void set_theme(const Theme& theme);
    void apply_theme();
    void apply_surface_styles();
    void apply_scale();
    void retranslate_ui();
    void reload_appearance_settings();

    // What the group bar, the selection bar and the emoji page ask of the window.
    void paste_marked() override;
    void save_marked() override;
    void show_marked_menu(QPoint global) override;
    void clear_marks() override;
    void hide_window() override;
    void group_shown() override;
    void emoji_page_shown(bool shown) override;

    ManageDialog* manage_dialog();
    void close_after_paste();
    std::function<void()> paste_close_callback();
    void run_menu(const QList<MenuAction>& actions, HistoryMenu menu, const QList<qint64>& ids, const QPoint& position);
    void open_soon(const QUrl& url);

    ClipboardManager* store_;
    ClipboardController* controller_;
    Theme theme_;
    int opacity_ = 20;
    int font_size_ = 17;
    bool compositing_ = true;

    QFrame* main_container_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    HistoryListRows* rows_ = nullptr;
    HistoryDrag* drag_ = nullptr;
    // The rows' list and painter, for short.
    QListWidget* list_ = nullptr;
    ClipboardItemDelegate* delegate_ = nullptr;
    SelectionManager* selection_ = nullptr;
    ClipboardMouseController* mouse_ = nullptr;

    HistorySearchRow* search_ = nullptr;
    QPointer<SettingPanel> setting_panel_;
    QuickEditPopup* quick_edit_popup_ = nullptr;
    QPointer<QWidget> move_handle_;

    QRect avoid_rect_;
    // The hide check after a loss of activation; one at a time, and none survives a new showing.
    QTimer* inactive_check_ = nullptr;

    std::unique_ptr<QSettings> geometry_store_;
    std::optional<int> saved_x_;
    std::optional<int> saved_y_;
    int width_ = 450;
    int height_ = 600;

    // The hosts of the command table, the keys and the mouse; made before them, dropped after.
    friend class HistoryWindowCommands;
    std::unique_ptr<HistoryWindowCommands> commands_;
    std::unique_ptr<ClipboardShortcutHandler> shortcut_handler_;
    HistoryWindowParts* parts_ = nullptr;
};

} // namespace velqa::clipboard
