#pragma once
// The source side of the translation windows: the text box (Ctrl+Return translates), the frame
// whose border follows the box's focus, and the "Translating" dots. GUI thread.

#include "ui/kit/text_edit.h"

#include <QFrame>
#include <QTimer>

#include <functional>

namespace velqa {

class SourceEdit : public TextEdit {
    Q_OBJECT
  public:
    using TextEdit::TextEdit;

  signals:
    void translate_shortcut();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Watches the source box: its "focused" property drives the style sheet's border.
class FocusPane : public QFrame {
    Q_OBJECT
  public:
    using QFrame::QFrame;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Translating." "Translating.." "Translating..." "Translating" in turn, every 320 ms.
class EllipsisAnimator : public QObject {
    Q_OBJECT
  public:
    EllipsisAnimator(QObject* parent, std::function<void(const QString&)> setter);

    void start();
    void stop();
    bool is_running() const { return timer_.isActive(); }
    // The frame for a step: the word without its own trailing dots, then `step` full stops.
    static QString frame_text(int step);

  private:
    void tick();

    std::function<void(const QString&)> setter_;
    int step_ = 0;
    QTimer timer_;
};

} // namespace velqa
