#pragma once
// The small transient notice beside the pointer: fades in, and once its text is final
// (show_text, or show_toast at once) stays 1.5 s, fades out and deletes itself. Click-through.
// GUI thread only.

#include <QPoint>
#include <QWidget>

class QLabel;

namespace velqa {

class Toast : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFadeDuration = 167;
    static constexpr int kLifeTime = 1500;

    explicit Toast(const QString& text);

    void show_text(const QString& text);
    // Changes the text of a toast that is not final yet (a progress note), keeping it shown.
    void set_text(const QString& text);
    QPoint anchor() const { return anchor_; }
    QString shown_text() const;
    bool fade_scheduled() const { return fade_scheduled_; }

    // Where a toast of size sits for anchor inside available (right and bottom: last pixels).
    static QPoint placement(const QPoint& anchor, const QSize& size, const QRect& available, int margin);
    // Starts the 1.5 s life once; later calls change nothing.
    void schedule_fade_out();

  private:
    void place(const QString& text);
    void fade_out();

    QLabel* label_ = nullptr;
    QPoint anchor_;
    bool fade_scheduled_ = false;
};

Toast* show_toast(const QString& text);
// show_toast a frame later, for a notice that follows work whose first answers others are waiting
// for (a copy, which a clipboard manager or a paste reads at once): the turns of the event loop
// in between answer them, and only then is the toast's window built and painted. The fade-in
// starts from nothing, so the user sees no later toast than show_toast gives.
void show_toast_soon(const QString& text);

} // namespace velqa
