#pragma once
// The selection rectangle of a capture: picked before annotating, then confirmed once.

#include <QObject>
#include <QRectF>
#include <QSizeF>

namespace velqa {

class SelectionModel : public QObject {
    Q_OBJECT

  public:
    explicit SelectionModel(QObject* parent = nullptr) : QObject(parent) {}

    QRectF rect() const { return rect_; }
    void set_rect(const QRectF& rect);
    void confirm(const QRectF& rect);
    void confirm_current();
    void set_dragging(bool dragging);

    bool is_confirmed() const { return confirmed_; }
    bool is_dragging() const { return dragging_; }

    QSizeF minimum_size{8, 8};
    bool active = false;

  signals:
    void rectChanged(const QRectF& rect);
    void confirmed(const QRectF& rect);
    void draggingChanged(bool dragging);

  private:
    QRectF rect_;
    bool confirmed_ = false;
    bool dragging_ = false;
};

} // namespace velqa
