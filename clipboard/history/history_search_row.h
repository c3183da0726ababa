#pragma once
// The history window's search row and its collapsible filter row (date range and content type):
// the widgets, the paused search handed to the controller's pages, the filters' state, and their look in
// the window's theme and scale. While the emoji page shows, the row serves the page: the box's text
// and the filter toggle's clicks go to it through the row's signals, and the emoji toggle opens and
// closes it (the window wires both to HistoryWindowParts). Created by the window; its widgets are
// the window's children. GUI thread.

#include "clipboard/theme/clipboard_theme.h"

#include <QList>
#include <QObject>

class QAction;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace velqa {
class LineEdit;
}

namespace velqa::clipboard {

class HistoryPages;
class SearchDelay;
class SelectionManager;

class HistorySearchRow : public QObject {
    Q_OBJECT

  public:
    HistorySearchRow(QWidget* window, HistoryPages* pages, SelectionManager* selection);

    QWidget* search_row() const { return search_row_; }
    QHBoxLayout* search_layout() const;
    QWidget* filter_row() const { return filter_row_; }
    LineEdit* edit() const { return edit_; }
    QDateEdit* start_date_edit() const { return start_date_; }
    QDateEdit* end_date_edit() const { return end_date_; }
    QToolButton* filter_type_button() const { return filter_type_button_; }
    QMenu* filter_type_menu() const { return filter_type_menu_; }
    // The filter row in the history, the emoji page's categories.
    QToolButton* filter_toggle() const { return filter_toggle_; }
    // Opens and closes the emoji page, checked while the page shows.
    QToolButton* emoji_toggle() const { return emoji_toggle_; }
    // The settings panel's button at the row's end; the window opens the panel.
    QPushButton* menu_button() const { return menu_button_; }

    // The emoji page shows or not; a history search still waiting for its pause is dropped when
    // the page takes the box.
    void set_emoji_mode(bool on);
    bool emoji_mode() const { return emoji_mode_; }

    void set_filters_open(bool open);
    bool filters_open() const { return filters_open_; }
    void set_filter_type(int index);
    void apply_filter_type(int index);
    void update_filter_type_button();
    void validate_date_range();
    bool search_pending() const;
    void update_search_mode();
    // Focus moves from the search box to the list, and back.
    void toggle_focus(QWidget* list);
    // The date edits and their calendars take their own mouse events, not the frame's move.
    bool is_date_widget(QObject* watched) const;

    // alpha: the window background's, for the bars' hover colour.
    void apply_theme(const Theme& theme, int alpha);
    void apply_scale();
    void update_date_locale();
    void retranslate();

  signals:
    // The emoji toggle was clicked: on asks for the page, off for the list.
    void emoji_toggled(bool on);
    // While the emoji page shows: the box's text, which never reaches the history, and the
    // filter toggle, which shows or hides the page's category strip.
    void emoji_search_changed(const QString& text);
    void strip_toggled(bool open);

  private:
    QWidget* build_filter_row(QWidget* window);
    QWidget* build_search_row(QWidget* window);
    void on_search_text_changed(const QString& text);
    void on_filter_toggle_clicked(bool on);
    void reset_filter_dates();
    void update_search_box_style(bool has_text);
    void apply_toggle_icons();
    void apply_filter_menu_style();
    void apply_bar_styles(int alpha);
    // The bars' sheets again, in the last theme and its alpha.
    void restyle_filter_row();
    void apply_menu_button_style();

    HistoryPages* pages_;
    SelectionManager* selection_;
    bool emoji_mode_ = false;
    Theme theme_;
    int bar_alpha_ = 0;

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
    LineEdit* edit_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QToolButton* filter_toggle_ = nullptr;
    QPushButton* menu_button_ = nullptr;
    QToolButton* emoji_toggle_ = nullptr;
    SearchDelay* search_delay_ = nullptr;
};

} // namespace velqa::clipboard
