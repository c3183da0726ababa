#pragma once
// The playback timeline: the track, the trimmed range between two handles and the playhead. A
// press on a handle drags it (the range keeps at least two frames); a press elsewhere asks to seek.

#include <QString>
#include <QWidget>

namespace velqa {

class RangeSlider : public QWidget {
    Q_OBJECT

  public:
    explicit RangeSlider(QWidget* parent = nullptr);

    int frame_count = 1;
    int trim_start = 0;
    int trim_end = 0;
    int current = 0;
    const QString& dragging() const { return dragging_; }

    int x_for_index(int index) const;
    int index_at(int x) const;
    QRect handle_rect(int index) const;

  signals:
    void trim_changed(int start, int end);
    void seek_requested(int index);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString dragging_;
};

} // namespace velqa
