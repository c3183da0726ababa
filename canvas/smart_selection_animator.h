#pragma once
// Hands smart-selection candidates to the selection: animated from the current rectangle to the
// new one, or at once.

#include <QObject>
#include <QRectF>
#include <QVariantAnimation>

#include <functional>

namespace velqa {

class SmartSelectionAnimator {
  public:
    SmartSelectionAnimator(std::function<void(const QRectF&)> callback, QObject* parent);

    void animate(const QRectF& from, const QRectF& to);
    void show_now(const QRectF& rect);
    void stop();

  private:
    std::function<void(const QRectF&)> callback_;
    QVariantAnimation* animation_;
};

} // namespace velqa
