#include "screenshot/first_frame_watch.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velqa {

namespace {

// Sees the content paint, then the window's exposure or update that flushed it: the window's own
// handling of that event runs first, as the frame is flushed inside it.
class FirstFrameWatch : public QObject {
  public:
    FirstFrameWatch(QWidget* content, QWindow* window, std::function<void()> on_frame)
        : QObject(window), content_(content), on_frame_(std::move(on_frame))
    {
        content->installEventFilter(this);
        window->installEventFilter(this);
        // The window may outlive the content (it is kept between sessions): a frame after the
        // content is gone is not its first frame.
        connect(content, &QObject::destroyed, this, [this] { delete this; });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == content_ && event->type() == QEvent::Paint) {
            painted_ = true;
            return false;
        }
        if (watched != parent() || dispatching_ ||
            (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest))
            return false;
        // Delivered here once: the filter's answer keeps the event from being delivered again.
        dispatching_ = true;
        const QPointer<QObject> alive(this);
        static_cast<QObject*>(watched)->event(event);
        if (!alive)
            return true;
        dispatching_ = false;
        if (painted_)
            done();
        return true;
    }

  private:
    void done()
    {
        if (content_)
            content_->removeEventFilter(this);
        parent()->removeEventFilter(this);
        const std::function<void()> on_frame = std::move(on_frame_);
        deleteLater();
        if (on_frame)
            on_frame();
    }

    QPointer<QWidget> content_;
    std::function<void()> on_frame_;
    bool painted_ = false;
    bool dispatching_ = false;
};

} // namespace

void watch_first_frame(QWidget* window, QWidget* content, std::function<void()> on_frame)
{
    if (!window || !content || !window->windowHandle())
        return;
    new FirstFrameWatch(content, window->windowHandle(), std::move(on_frame));
}

} // namespace velqa
