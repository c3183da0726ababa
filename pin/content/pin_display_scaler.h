#pragma once
// Scales a pin's image to the pixel size its window shows, off the GUI thread, keeping only the
// latest request: fast wheel turns coalesce and the GUI thread never waits for a scaling.
// One process-wide pool of at most two low-priority threads serves every scaler.

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

namespace velqa {

QThreadPool* pin_scaler_pool();

// The copy of image a pin shows at size; any thread, the same bytes on every one.
QImage pin_scaled_image(const QImage& image, QSize size);

class PinDisplayScaler : public std::enable_shared_from_this<PinDisplayScaler> {
  public:
    using Callback = std::function<void(const QPixmap&)>;

    // The callback runs on the GUI thread, only while the window is alive.
    void request(const QImage& image, QSize size, QWidget* window, Callback callback);
    void clear_pending();

  private:
    struct Request {
        QImage image;
        QSize size;
        QPointer<QWidget> window;
        Callback callback;
    };
    void run_pending();

    std::mutex mutex_;
    Request pending_;
    bool has_pending_ = false;
    bool worker_running_ = false;
};

} // namespace velqa
