#pragma once
// The history list's mouse: tells clicks from drags, holds a single click back while a bound
// double click could still follow, turns Ctrl and Shift clicks into marks, and runs the command
// of the clipboard mouse action bound to a click ("mouse_clipboard_" + action id) from the
// window's command table. GUI thread only.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <optional>

class QInputEvent;
class QListWidget;
class QMouseEvent;
class QWidget;

namespace velqa::clipboard {

class HistoryCommandHost;
class SelectionManager;

class ClipboardMouseController : public QObject {
  public:
    // Watches the window, its list and the list's viewport; a child of the window. The clicks
    // mark in the selection and run the commands, which also say what a click is on and drag it out.
    ClipboardMouseController(QWidget* window, QListWidget* list, SelectionManager* selection,
                             HistoryCommandHost& commands);

    // Drops a held-back click and the armed press (menus and item actions call it).
    void cancel_pending_click();
    bool has_pending_click() const { return pending_.has_value(); }

    // The first clipboard mouse action bound to this click that applies to the item; empty when
    // none. token: "left", "middle", "right", or one of them after "double".
    QString match_mouse_action(QInputEvent* event, const QString& token, qint64 id) const;
    bool action_applies(const QString& action, qint64 id) const;
    void run_action(const QString& action, qint64 id, const QPoint& global_position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Press {
        qint64 id = 0;
        int button = 0;
        int modifiers = 0;
        QPoint position;
    };
    struct PendingClick {
        QString action;
        qint64 id = 0;
        QPoint global_position;
        int button = 0;
        int modifiers = 0;
    };

    bool on_press(QMouseEvent* event, bool double_click);
    bool on_release(QMouseEvent* event);
    bool on_move(QMouseEvent* event);
    // A right click on a row that is one of two or more marked: the marked-items menu, not a mark.
    bool opens_marked_menu(QMouseEvent* event, qint64 id) const;
    // The mark a left click with exactly Ctrl or Shift makes, when no mouse action claims it.
    bool apply_marking(QMouseEvent* event, const QString& token, qint64 id);
    std::optional<qint64> item_at(const QPoint& position) const;
    void fire_pending_click();

    QWidget* window_;
    QListWidget* list_;
    QObject* viewport_;
    SelectionManager* selection_;
    HistoryCommandHost& commands_;
    std::optional<Press> armed_;
    std::optional<PendingClick> pending_;
    std::optional<PendingClick> double_candidate_;
    QTimer click_timer_;
};

// "left", "middle", "right"; empty for any other button.
QString mouse_button_token(Qt::MouseButton button);

} // namespace velqa::clipboard
