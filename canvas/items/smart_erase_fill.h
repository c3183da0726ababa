#pragma once
// Fills a smart-erase mosaic's area from its surroundings in the background: decides when to
// compute, runs one job at a time on a pool of its own through the inpainting engine, and hands
// the patch back to the GUI thread. Fills, items and listener lists live on the GUI thread.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace velqa {

class SmartEraseFill;

struct SmartEraseInput {
    QImage image;           // the whole background (implicitly shared, only read by the worker)
    QRectF scene_rect;      // the scene rectangle the image covers
    QPainterPath mask_path; // the area to fill, in scene coordinates
};

struct SmartEraseResult {
    QImage image; // the filled pixels of the mask's bounding box, in image pixels
    QRectF rect;  // where that box lies in the scene
};

enum class FillState { idle = 0, running = 1, done = 2 };

class SmartEraseJob : public std::enable_shared_from_this<SmartEraseJob> {
  public:
    explicit SmartEraseJob(SmartEraseInput input, std::weak_ptr<SmartEraseJob> predecessor = {});

    // Runs the job unless another runner took it first; waits for the jobs of the same fill
    // before it, so one fill never has two engine calls at once.
    void run();
    bool claim() { return !started.exchange(true); }
    void wait_done();
    bool is_done();
    std::optional<SmartEraseResult> take_result();

    SmartEraseInput input;
    QElapsedTimer clock;
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<SmartEraseResult> result;
    std::vector<QPointer<SmartEraseFill>> listeners; // GUI thread only
    std::weak_ptr<SmartEraseJob> predecessor;        // the fill's job before this one

  private:
    void compute();
    void finish(std::optional<SmartEraseResult> value);
    void wait_for_predecessors();
};

class SmartEraseFill : public QObject {
    Q_OBJECT

  public:
    using InputProvider = std::function<std::optional<SmartEraseInput>()>;

    SmartEraseFill(InputProvider input_provider, std::function<void()> changed_callback);
    ~SmartEraseFill() override;

    // Drops the result and any job; a delay of 0 or more starts a new job after it.
    void schedule(int delay_ms);
    bool ensure_started();
    // Makes sure a result exists before returning; used when the scene is rendered to an image.
    void finish_now();
    // Takes over the other fill's result or running job for a copy of its item moved by offset.
    void adopt(SmartEraseFill& source, QPointF offset);
    std::optional<qint64> elapsed_ms() const;

    FillState state() const { return state_; }
    const std::optional<SmartEraseResult>& result() const { return result_; }
    const std::shared_ptr<SmartEraseJob>& job() const { return job_; }
    bool debounce_pending() const { return debounce_timer_.isActive(); }

    // Delivers a finished job to the fills that still listen; GUI thread.
    static void deliver_to_listeners(const std::shared_ptr<SmartEraseJob>& job);

  signals:
    void state_changed();

  private:
    void start_job();
    // Detaches, asks the provider and attaches a new job for it (not yet submitted); null
    // without input.
    std::shared_ptr<SmartEraseJob> attach_new_job();
    void attach_job(std::shared_ptr<SmartEraseJob> job, QPointF offset);
    void detach_job();
    void deliver(const std::shared_ptr<SmartEraseJob>& job);
    void notify();

    InputProvider input_provider_;
    std::function<void()> changed_callback_;
    QTimer debounce_timer_;
    QTimer progress_timer_;
    std::shared_ptr<SmartEraseJob> job_;
    std::weak_ptr<SmartEraseJob> last_job_; // the newest job this fill made, for ordering
    QPointF offset_;
    std::optional<SmartEraseResult> result_;
    FillState state_ = FillState::idle;
};

// The pool the fills run on: a few threads, so that many fills never start many engine calls
// that each use every core.
QThreadPool& smart_erase_pool();

// Builds the mask and calls the engine; empty when nothing could be filled.
std::optional<SmartEraseResult> compute_smart_erase(const SmartEraseInput& input, const std::atomic<bool>* cancel);
// One engine call over the box of the source (null on failure); the mask covers the box.
QImage call_smart_erase_engine(const QImage& source, const QRect& box, const QImage& mask,
                               const std::atomic<bool>* cancel);

} // namespace velqa
