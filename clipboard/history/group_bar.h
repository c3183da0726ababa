#pragma once
// The strip of rounded icon buttons along one edge of the history window that switches between
// the whole history and the user's groups: "Clipboard History", one button per group that fits
// (its emoji, its name as tooltip), "···" for the rest, "New Group" and "Close". The current
// group carries a short coloured bar. It sits at the top or at the left or right edge and owns no
// group data: groups, the current group and how many fit come from the window's controller. GUI
// thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;

namespace velqa::clipboard {

class ClipboardController;
class HistoryCommandHost;

// A history or group button: the indicator bar on one edge while checked.
class GroupButton : public QPushButton {
    Q_OBJECT

  public:
    explicit GroupButton(const QString& text, QWidget* parent = nullptr);

    void set_indicator(Qt::Edge edge, bool visible, const QColor& color);
    Qt::Edge indicator_edge() const { return edge_; }
    // The bar's rectangle at the button's current size.
    QRect indicator_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::Edge edge_ = Qt::BottomEdge;
    bool visible_ = false;
    QColor color_;
};

class GroupBar : public QWidget {
    Q_OBJECT

  public:
    GroupBar(ClipboardController* controller, const Theme& theme, const QString& position, QWidget* parent = nullptr);

    void set_host_layouts(QBoxLayout* row, QWidget* content, QBoxLayout* column);
    void update_layout();
    void set_position(const QString& position);
    void refresh();
    void set_theme(const Theme& theme);
    void set_current_group(std::optional<qint64> group_id);
    void switch_group(int delta);
    // What a group button's menu runs: the history window's command table.
    void set_commands(HistoryCommandHost* commands) { commands_ = commands; }
    // What a group button's menu entry runs; empty for an id no command takes.
    std::function<void()> group_menu_handler(qint64 group_id, const QString& id) const;
    // direction: -1 up, +1 down; the bar shows the new order.
    void move_group(qint64 group_id, int direction);
    // Asks first; the bar drops the button of a deleted group.
    void delete_group(qint64 group_id);

    const QString& position() const { return position_; }
    const QList<GroupButton*>& group_buttons() const { return group_buttons_; }
    GroupButton* history_button() const { return history_button_; }
    QPushButton* new_group_button() const { return new_group_button_; }
    QPushButton* close_button() const { return close_button_; }
    // Null while every group fits.
    QPushButton* overflow_button() const { return overflow_button_; }
    const QList<ClipboardGroup>& overflow_groups() const { return overflow_; }
    // The overflow menu's entries, as it would show them.
    QList<QAction*> build_overflow_actions(QObject* parent);

  signals:
    void group_switched(std::optional<qint64> group_id);
    void close_requested();
    void manage_groups_requested();
    void manage_items_requested();

  private:
    bool horizontal() const { return position_ == QLatin1String("top"); }
    QSize button_size() const;
    void relayout();
    void apply_styles();
    void queue_refresh();
    GroupButton* make_group_button(const ClipboardGroup& group);
    void show_overflow_menu();
    void show_group_context_menu(QPushButton* button, qint64 group_id, QPoint position);

    QWidget* measured_ = nullptr;
    QBoxLayout* main_layout_ = nullptr;
    QWidget* groups_container_ = nullptr;
    QBoxLayout* groups_layout_ = nullptr;
    QList<GroupButton*> group_buttons_;
    QPushButton* close_button_ = nullptr;
    GroupButton* history_button_ = nullptr;
    QPushButton* new_group_button_ = nullptr;
    QPushButton* overflow_button_ = nullptr;
    QList<ClipboardGroup> overflow_;
    QString position_;
    ClipboardController* controller_;
    HistoryCommandHost* commands_ = nullptr;
    Theme theme_;
    QPointer<QFrame> separator_;
    QBoxLayout* row_layout_ = nullptr;
    QWidget* content_ = nullptr;
    QBoxLayout* column_layout_ = nullptr;
};

} // namespace velqa::clipboard
