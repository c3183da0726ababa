#pragma once
// Tells the scrolling capture when the pixels of its rectangle change (the user scrolled by hand):
// a thread of its own grabs the rectangle every 100 ms and compares it with the grab before.

#include <QObject>
#include <QRect>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velqa::platform {
class RegionSnapshot;
}

namespace velqa {

// Grabs a region and tells whether it differs from the previous grab.
class ChangeRegion {
  public:
    virtual ~ChangeRegion() = default;
    virtual bool has_changed() = 0;
};

// The screen under one rectangle, grabbed into two buffers used in turn.
class ScreenRegion final : public ChangeRegion {
  public:
    explicit ScreenRegion(const QRect& rect);
    ~ScreenRegion() override;
    // The first grab only fills a buffer; a failed grab reads as no change.
    bool has_changed() override;

  private:
    std::unique_ptr<platform::RegionSnapshot> snapshot_;
    std::vector<std::uint8_t> buffers_[2];
    int current_ = 0;
    bool primed_ = false;
};

using ChangeRegionFactory = std::function<std::unique_ptr<ChangeRegion>(const QRect&)>;

class ChangeWatch : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPollMs = 100;

    // An empty factory watches the screen (ScreenRegion).
    ChangeWatch(const QRect& rect, ChangeRegionFactory factory, QObject* parent = nullptr);
    ~ChangeWatch() override;

    void start();
    // Returns after the current comparison; the thread is joined.
    void stop();

  signals:
    // Emitted on the thread the watch lives in, after the watch thread saw a change.
    void changed();

  private:
    void run();

    QRect rect_;
    ChangeRegionFactory factory_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_requested_ = false;
    std::thread thread_;
};

} // namespace velqa
