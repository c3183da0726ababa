#pragma once
// The two ends of a toolbar: the drag handle that moves it by hand (darker dots once moved;
// a double click gives the placement back) and the "more" handle, and the "more" popup that
// holds the buttons the user moved out of the bar. GUI thread only.

#include <QAbstractButton>
#include <QWidget>

class QPushButton;

namespace velqa {

void draw_handle_dots(QPainter& painter, const QRectF& rect, const QColor& color);

class ToolbarDragHandle : public QWidget {
    Q_OBJECT

  public:
    explicit ToolbarDragHandle(QWidget* parent = nullptr);

    bool moved_mark() const { return moved_; }
    void set_moved_mark(bool moved);

  signals:
    void reset_requested();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool moved_ = false;
};

class ToolbarMoreHandle : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ToolbarMoreHandle(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class ToolbarMorePopup : public QWidget {
    Q_OBJECT

  public:
    explicit ToolbarMorePopup(QWidget* parent = nullptr);

    QPushButton* adjust_button() const { return adjust_; }
    void apply_style();

  signals:
    void hover_changed(bool inside);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QPushButton* adjust_;
};

// The style of the bar's buttons, built anew so that scale and theme colour take effect.
QString toolbar_button_style_sheet();

} // namespace velqa
