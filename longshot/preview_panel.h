#pragma once
// The live preview of a scrolling capture: a narrow rounded card beside the capture window with
// the whole result scaled to a fixed width, the current frame outlined in green, shaded chevrons
// where the result runs past the card, and a red hint badge. It never takes clicks and fades out
// while the mouse rests on it.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QPropertyAnimation;

namespace velqa {

class PreviewPanel : public QWidget {
    Q_OBJECT

  public:
    explicit PreviewPanel(QWidget* parent);

    void set_preview(const QImage& image, const QString& direction, std::optional<std::pair<int, int>> span);
    // Global top-left of the card; `screen` is the capture window's screen geometry.
    void apply_position(int x, int y, const QRect& screen);
    int max_length() const;
    void place_badge();
    QRect content_rect() const { return content_rect_; }
    QLabel* badge() const { return badge_; }
    int offset() const { return offset_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void on_hover_tick();
    void paint_content(QPainter& painter);
    void paint_more_indicator(QPainter& painter, bool at_start);

    QLabel* badge_ = nullptr;
    QTimer hover_timer_;
    QElapsedTimer hover_clock_;
    QPropertyAnimation* fade_ = nullptr;
    bool faded_ = false;
    int panel_width_ = 0;
    QRect content_rect_;
    QImage image_;
    std::optional<std::pair<int, int>> span_;
    bool vertical_ = true;
    int offset_ = 0;
};

} // namespace velqa
