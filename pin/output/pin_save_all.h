#pragma once
// Saving every pin into a folder: each pin's image is rendered on the GUI thread, one pin a turn
// of the event loop, and encoded and written on background threads, several at once. A pin
// closed before its turn, or whose image cannot be made or written, counts as failed and the
// others still go. GUI thread (the encoding runs off it).

#include "save/image_format.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QThreadPool;

namespace velqa {

class PinWindow;

struct PinSaveTask {
    QPointer<PinWindow> pin;
    QString path;
};

// The tasks of saving the pins into the folder as "<prefix>_<number>.png", numbered from 1 in
// the pins' order.
std::vector<PinSaveTask> pin_save_tasks(const QList<PinWindow*>& pins, const QString& folder, const QString& prefix);

class PinSaveAll : public QObject {
    Q_OBJECT

  public:
    // The image a task saves, rendered on the GUI thread; null when the pin is gone.
    using Render = std::function<QImage(PinWindow*)>;

    PinSaveAll(std::vector<PinSaveTask> tasks, SaveOptions options, Render render, QObject* parent = nullptr);
    ~PinSaveAll() override;

    // Starts the saving and returns at once: progress and finished follow from the event loop.
    void start();
    // Saves all and returns the counts (saved, failed) when every file is written.
    std::pair<int, int> run_to_end();

    int total() const { return static_cast<int>(tasks_.size()); }

  signals:
    void progress(int done, int total);
    void finished(int saved, int failed);

  private:
    struct Shared;
    void render_next();
    void encoded(bool ok);
    bool render_one(std::size_t index);

    std::vector<PinSaveTask> tasks_;
    SaveOptions options_;
    Render render_;
    std::shared_ptr<Shared> shared_;
    std::size_t next_ = 0;
    int in_flight_ = 0;
    int saved_ = 0;
    int failed_ = 0;
    bool render_queued_ = false;
};

// The pool the encodes run on, sized by the processors the process may use.
QThreadPool* pin_save_pool();

} // namespace velqa
