#pragma once
// Calls back once the display configuration has settled after a change: every announcement of
// a change restarts a single-shot timer, so a burst of them gives one call, one interval after
// the last. GUI thread only.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace velqa {

class DisplayChangeFilter : public QAbstractNativeEventFilter {
  public:
    using Classifier = std::function<bool(const QByteArray& event_type, void* message)>;

    // classifier: which native events announce a change (default: the platform's).
    explicit DisplayChangeFilter(std::function<void()> on_change, Classifier classifier = {});
    ~DisplayChangeFilter() override;

    // Never claims an event: Qt and the other filters still see it.
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    std::function<void()> on_change_;
    Classifier classifier_;
};

class DisplayChangeWatcher : public QObject {
    Q_OBJECT

  public:
    DisplayChangeWatcher(std::function<void()> callback, QObject* parent, int interval_ms,
                         DisplayChangeFilter::Classifier classifier = {});
    ~DisplayChangeWatcher() override;

    // Ends the watching for good; a pending call is dropped.
    void stop();
    DisplayChangeFilter* filter() const { return filter_.get(); }
    bool is_pending() const { return timer_->isActive(); }
    // Milliseconds until the pending call; -1 when none is pending.
    int pending_ms() const { return timer_->remainingTime(); }

  private:
    QTimer* timer_;
    std::unique_ptr<DisplayChangeFilter> filter_;
    bool filter_installed_ = false;
};

} // namespace velqa
