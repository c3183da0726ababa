#pragma once
// The kit's themed title bar (window icon, title, line-glyph caption buttons coloured from the
// theme and scaled with the window's dialog scale) and the stay-on-top pin button that some
// windows add to it. GUI thread only; children of their window.

#include "ui/kit/frameless_window.h"

#include <QIcon>

class QLabel;

namespace velqa {

class FluentCaptionButton : public TitleBarButton {
    Q_OBJECT
  public:
    enum Glyph { Minimize = 0, Maximize = 1, Close = 2 };
    FluentCaptionButton(int glyph, QWidget* parent);

    int glyph = Minimize;
    bool window_maximized = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class FluentTitleBar : public TitleBar {
    Q_OBJECT
  public:
    explicit FluentTitleBar(QWidget* window);

    void setIcon(const QIcon& icon);
    void update_maximize_button() override;
    virtual void apply_theme();
    virtual void apply_scale();

    QLabel* icon_label = nullptr;
    QLabel* title_label = nullptr;
    QIcon window_icon;

  protected slots:
    void _apply_theme();

  private:
    void refresh_icon();
};

class TitleBarPinButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TitleBarPinButton(QWidget* parent = nullptr);
    virtual std::pair<QColor, QColor> state_colors() const;

    QString icon_path;
    QIcon icon;

  protected slots:
    void _apply_theme();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace velqa
