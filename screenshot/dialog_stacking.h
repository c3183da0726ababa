#pragma once
// Keeps the windows a capture editor opens (its dialogs, the colour and file dialogs, message
// boxes) in front of it and gives the keyboard back when they close. The editor bypasses the
// window manager to span every monitor above docks and panels, so the manager stacks every
// window it keeps below the editor, the editor's own dialogs included, and never hands the
// keyboard back to a window it does not keep. While such a window is shown the editor steps
// down directly below it; when the last one closes the editor comes back on top and takes the
// keyboard. While a modal one blocks the editor, the keyboard stays with it. GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <vector>

class QWidget;

namespace velqa {

// Gives the editor's keyboard focus back to the widget inside it that last had it (the canvas,
// with the text typed into), or to the editor itself when none did: taking it back to the editor
// as a whole would leave a text the next keys belong to without them.
void focus_inside(QWidget* editor);

class DialogStacking : public QObject {
    Q_OBJECT

  public:
    // Watches the whole application for as long as editor (its parent) lives.
    explicit DialogStacking(QWidget* editor);

    // A window the editor must not cover: a dialog, or any window that belongs to the editor,
    // that the window manager keeps.
    bool keeps_in_front(const QWindow* window) const;
    bool has_open_window() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void opened(QWindow* window);
    void closed(QWindow* window);
    void closing(QWindow* window);
    void step_below();
    void come_back();
    void take_keyboard();
    void hand_keyboard_to(QWindow* window);
    // The visible modal window, kept in front, that blocks the editor; null when none does.
    QWindow* blocking_window() const;
    void give_keyboard_back_to_modal();
    void give_keyboard(QWindow* window);
    bool reclaims_keyboard() const;

    QWidget* editor_;
    std::vector<QPointer<QWindow>> open_;
    // Shown over the editor and not yet handed the keyboard: that waits for the first exposure,
    // when the window can take it.
    std::vector<QPointer<QWindow>> awaiting_keyboard_;
    // The manager frames and stacks a window a little after it is shown: the editor steps
    // down again for a short while.
    QTimer settle_;
    int settle_left_ = 0;
    // The manager moves the keyboard on as the closed window goes; for a moment after coming
    // back the editor takes it back.
    QElapsedTimer came_back_;
    QTimer reclaim_;
};

} // namespace velqa
