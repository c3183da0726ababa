#pragma once
// A frameless popup that a panel opens from one of its buttons. It never takes focus, so the
// editor underneath keeps the keyboard, and it hides 260 ms after the pointer left it unless
// the pointer comes back. GUI thread only.

#include <QTimer>
#include <QWidget>

namespace velqa {

class HoverPopup : public QWidget {
    Q_OBJECT

  public:
    explicit HoverPopup(QWidget* parent = nullptr);

    void set_extra_style(const QString& text);
    // Shows the popup for anchor (a widget inside panel), on the side away from the toolbar.
    void show_for(QWidget* panel, QWidget* anchor);
    // The global top-left the popup takes for that panel and anchor.
    QPoint popup_position(QWidget* panel, QWidget* anchor) const;

    // Started by the owner when the pointer leaves the anchor.
    QTimer hide_timer;

  public slots:
    virtual void apply_style();

  protected:
    // Replaces the extra style text without re-applying it (for overrides of apply_style).
    void replace_extra_style(const QString& text) { extra_style_ = text; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString extra_style_;
};

} // namespace velqa
