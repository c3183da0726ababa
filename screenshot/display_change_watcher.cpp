/*
 * Joins a native event filter to a single-shot timer: each event the classifier recognises starts
 * the timer, and its timeout runs the callback. The callback therefore runs from the event loop,
 * not from inside the native event. stop() undoes both halves, and the destructor relies on it.
 */
#include "screenshot/display_change_watcher.h"

#include "platform/integration.h"
#include "platform/window_system.h"

#include <QCoreApplication>

namespace velqa {

// An empty classifier is replaced by the platform's test, so nativeEventFilter can call
// classifier_ unchecked.
DisplayChangeFilter::DisplayChangeFilter(std::function<void()> on_change, Classifier classifier)
    : on_change_(std::move(on_change)),
      classifier_(classifier ? std::move(classifier) : Classifier([](const QByteArray& event_type, void* message) {
          return platform::integration().window_system()->is_display_change_event(event_type, message);
      }))
{
}

DisplayChangeFilter::~DisplayChangeFilter() = default;

bool DisplayChangeFilter::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*)
{
    if (classifier_(event_type, message) && on_change_)
        on_change_();
    return false;
}

// The announcements reach every client of the display server; unlike a system that sends them
// to top-level windows only, no window of our own is needed to receive them.
DisplayChangeWatcher::DisplayChangeWatcher(std::function<void()> callback, QObject* parent, int interval_ms,
                                           DisplayChangeFilter::Classifier classifier)
    : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(interval_ms);
    connect(timer_, &QTimer::timeout, this, std::move(callback));
    // Starting a running timer begins its interval anew: at 500 ms, changes at 0 and 300 give one
    // call at about 800.
    filter_ = std::make_unique<DisplayChangeFilter>([this] { timer_->start(); }, std::move(classifier));
    // Without an application object nothing is installed, and the flag stays false for stop().
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installNativeEventFilter(filter_.get());
        filter_installed_ = true;
    }
}

DisplayChangeWatcher::~DisplayChangeWatcher()
{
    stop();
}

void DisplayChangeWatcher::stop()
{
    // The application may be gone before the watcher. Clearing the flag makes a repeated stop()
    // harmless.
    if (filter_installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
    filter_installed_ = false;
    timer_->stop();
}

} // namespace velqa
