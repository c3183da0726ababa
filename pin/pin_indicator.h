#pragma once
// The words a pin shows over its top-left corner for a moment (its zoom, its opacity, a mode
// switched, a copy done): a readout the pointer passes through, gone after a second unless told
// otherwise. Made by the pin window, a child of it. GUI thread.

#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace velqa {

class PinIndicator {
  public:
    explicit PinIndicator(QWidget* window);

    void show(const QString& text, int ms);
    void stop();
    QString text() const;
    bool visible() const;

  private:
    QLabel* label_;
    QTimer* timer_;
};

} // namespace velqa
