#pragma once
// The clipboard-history window: a frameless, always-on-top tool window over the history list,
// with a collapsible filter row (date range and content type) and a search row. The controller
// owns the loaded rows; the window mirrors them row by row, pushes the cursor and marks of its
// selection manager to the row painter and keeps its size and place in "settings.ini". What the
// user picks runs on its HistoryActions, beside the controller; the window only shows the menus,
// moves the focus, opens the quick-edit popup and the manage dialog and runs a drag for them.
// GUI thread only.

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
class HistoryActions;
class HistoryDrag;
class HistoryListRows;
class HistorySearchRow;
class HistoryWindowParts;
class QuickEditPopup;
class SelectionManager;
class SettingPanel;
struct QuickEditResult;
enum class HistoryMenu;

class ClipboardWindow : public QWidget, public FramelessMixin, private HistoryPartsHost, private HistoryWindowView {
    Q_OBJECT

  public:
    // Over the process-wide store facade.
    explicit ClipboardWindow(QWidget* parent = nullptr);
    ~ClipboardWindow() override;

    ClipboardController* controller() const { return controller_; }
    // What the commands, the keys and the mouse run: pastes, saves, pins, moves, deletes.
    HistoryActions* actions() const { return actions_.get(); }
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

    // Quick edit of a text item in its popup, and what the popup's ending asks for.
    void quick_edit_item(qint64 id) override;
    // The manage dialog's changes refresh the group bar and reload the list (unique connections).
    void connect_manage_dialog(ManageDialog* dialog);
    void apply_quick_edit_result(const QuickEditResult& result);
    bool quick_edit_open() const override;

    // Context menus at a position in list coordinates; the marked menu when the item is one of
    // two or more marked items.
    void show_item_context_menu(qint64 id, const QPoint& position) override;
    void show_marked_context_menu(const QList<qint64>& ids, const QPoint& position);
    static QString translate_menu_text(const QString& label);

    // The settings panel under the settings button.
    void show_main_menu();
    SettingPanel* setting_panel() const;
    void set_panel_open(bool open);

    // Dragging items out: the pressed item, or every marked item when it is one of them.
    void start_item_drag(qint64 id) override;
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
    // The word an empty list shows (no items in the group, the search or the date range).
    void make_empty_word();
    void update_empty_word();
    // Size and place, group "clipboard_window" of the settings file.
    void load_geometry();
    void save_geometry();
    void place_on_show();
    // Every loaded row anew in the window's look.
    void rebuild_list();

    // The manage dialog changed the store: the list reloads while it shows.
    void on_manage_dialog_data_changed();
    void on_import_removed();
    // The manage dialog on the new-group form, or on the form that adds content to the group it
    // shows.
    void open_manage_groups() override;
    void open_manage_content();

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

    // What the window does for its actions' commands.
    QWidget* view_widget() override { return this; }
    void toggle_search_focus() override;
    ManageDialog* manage_dialog() override;
    void drop_pending_click() override;

    void run_menu(const QList<MenuAction>& actions, HistoryMenu menu, const QList<qint64>& ids, const QPoint& position);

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
    QPointer<QLabel> empty_word_;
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

    // What the command table, the keys and the mouse run; made before them, dropped after.
    std::unique_ptr<HistoryActions> actions_;
    std::unique_ptr<ClipboardShortcutHandler> shortcut_handler_;
    HistoryWindowParts* parts_ = nullptr;
};

} // namespace velqa::clipboard
