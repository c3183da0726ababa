#pragma once
// The clipboard-history window: a frameless, always-on-top tool window over the history list,
// with a collapsible filter row (date range and content type) and a search row. The controller
// owns the loaded rows; the window mirrors them row by row, pushes the cursor and marks of its
// selection manager to the row painter, pastes what the user picks and keeps its size and place
// in "settings.ini". GUI thread only.

#include "clipboard/clipboard_item.h"
#include "clipboard/clipboard_theme.h"

#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSettings;
class QStackedWidget;
class QToolButton;
class QUrl;
class QVBoxLayout;

namespace velqa {
class LineEdit;
}

namespace velqa::clipboard {

class ClipboardController;
class ClipboardItemDelegate;
class ClipboardManager;
class ClipboardMouseController;
class ClipboardShortcutHandler;
class HistoryWindowParts;
class SearchDelay;
class SelectionManager;

// The locale of the interface language for dates: "ja", "ko", "en", "zh_TW", else Chinese.
QLocale interface_locale(const QString& language_code);

class ClipboardWindow : public QWidget {
    Q_OBJECT

  public:
    // Over the process-wide store facade.
    explicit ClipboardWindow(QWidget* parent = nullptr);
    ~ClipboardWindow() override;

    ClipboardController* controller() const { return controller_; }
    SelectionManager* selection() const { return selection_; }
    ClipboardMouseController* mouse() const { return mouse_; }
    QListWidget* list() const { return list_; }
    LineEdit* search_edit() const { return search_edit_; }
    ClipboardItemDelegate* delegate() const { return delegate_; }
    // The group bar, the selection bar and the emoji page.
    HistoryWindowParts* parts() const { return parts_; }
    QWidget* filter_row() const { return filter_row_; }

    // Size and place, group "clipboard_window" of the settings file.
    void load_geometry();
    void save_geometry();

    // Rows from the controller's loaded items.
    void append_items(const QList<ClipboardItem>& items);
    static void set_item_data(QListWidgetItem* row, const ClipboardItem& item);
    void rebuild_list();
    // While the loaded rows do not fill the list, up to three more pages after each fresh load.
    void load_more_if_unfilled();
    void refresh_if_visible(const QString& reason);
    // Hides the window unless it, one of its popups or dialogs is still the active window.
    void hide_if_inactive();

    // The opener's rectangle to keep clear of at the next show (the capture selection).
    void set_avoid_rect(const QRect& rect) { avoid_rect_ = rect; }
    void place_on_show();

    // Search row and filter row.
    void set_filters_open(bool open);
    bool filters_open() const { return filters_open_; }
    void set_filter_type(int index);
    void apply_filter_type(int index);
    void update_filter_type_button();
    void validate_date_range();
    void update_search_mode();
    void toggle_focus();
    QDateEdit* start_date_edit() const { return start_date_; }
    QDateEdit* end_date_edit() const { return end_date_; }
    QToolButton* filter_type_button() const { return filter_type_button_; }
    QMenu* filter_type_menu() const { return filter_type_menu_; }

    // Item actions. Each closes the window after a successful paste when
    // "clipboard/close_after_paste" is on; force marks a choice made from a menu.
    bool paste_item(qint64 id, bool force = false);
    // The marked items merged, else the cursor's item.
    bool paste_selection(bool plain_text = false, bool force = false);
    bool paste_marked_items(const QList<qint64>& ids, bool plain_text, bool force);
    // Text as plain text, files as their paths, anything else as copied.
    bool paste_item_plain(qint64 id);

    // A file group (type 1) opens its file-like items (files, links, paths) instead of pasting.
    bool in_file_group() const;
    bool is_file_like_item(qint64 id) const;
    void open_item(qint64 id);
    // The item's first file with its default application; nothing when it is gone.
    void open_file(qint64 id);
    // A link item in the browser, "www." ones over https.
    void open_url(qint64 id);

    // Appearance: the theme copy, the opacity-dependent surfaces, the interface scale, the
    // language.
    void set_theme(const Theme& theme);
    const Theme& theme() const { return theme_; }
    void apply_theme();
    void apply_surface_styles();
    void apply_scale();
    void update_date_locale();
    void retranslate_ui();
    void reload_appearance_settings();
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
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setup_ui();
    QWidget* build_filter_row();
    QWidget* build_search_row();
    void connect_controller();
    void connect_selection();
    void on_data_loaded(const QList<ClipboardItem>& items, bool fresh);
    void on_item_inserted(const ClipboardItem& item, int row);
    void on_item_moved_to_top(qint64 id, int row);
    void on_item_removed(int row);
    void on_item_row_moved(int from, int to);
    void on_item_updated(int row, const ClipboardItem& item);
    void on_marks_changed();
    void on_search_text_changed(const QString& text);
    void reset_filter_dates();
    void update_search_box_style(bool has_text);
    void close_after_paste();
    void open_soon(const QUrl& url);
    int row_of(qint64 id) const;

    ClipboardManager* store_;
    ClipboardController* controller_;
    Theme theme_;
    int opacity_ = 20;
    int font_size_ = 17;
    bool compositing_ = true;

    QFrame* main_container_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListWidget* list_ = nullptr;
    ClipboardItemDelegate* delegate_ = nullptr;
    SelectionManager* selection_ = nullptr;
    ClipboardMouseController* mouse_ = nullptr;

    QWidget* filter_row_ = nullptr;
    QDateEdit* start_date_ = nullptr;
    QDateEdit* end_date_ = nullptr;
    QLabel* date_dash_ = nullptr;
    QToolButton* apply_dates_button_ = nullptr;
    QToolButton* filter_type_button_ = nullptr;
    QMenu* filter_type_menu_ = nullptr;
    QList<QAction*> filter_type_actions_;
    QToolButton* close_filters_button_ = nullptr;
    int chosen_filter_type_ = 0;
    bool filters_open_ = false;

    QWidget* search_row_ = nullptr;
    QFrame* search_box_ = nullptr;
    QLabel* search_icon_ = nullptr;
    LineEdit* search_edit_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QToolButton* filter_toggle_ = nullptr;
    SearchDelay* search_delay_ = nullptr;

    QRect avoid_rect_;
    int fill_budget_ = 3;
    std::optional<QPoint> hover_position_;
    bool drag_running_ = false;

    std::unique_ptr<QSettings> geometry_store_;
    std::optional<int> saved_x_;
    std::optional<int> saved_y_;
    int width_ = 450;
    int height_ = 600;

    std::unique_ptr<ClipboardShortcutHandler> shortcut_handler_;
    HistoryWindowParts* parts_ = nullptr;
};

} // namespace velqa::clipboard
