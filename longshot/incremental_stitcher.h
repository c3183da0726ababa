#pragma once
// Turns the frames of a scrolling capture into one long image while the capture goes on. One
// stitching-engine session holds the stitched band; rows of a frame outside the band (after the
// region was enlarged) live in a top and a bottom image. Every task runs on one worker thread of
// the stitcher's own, in call order; answers come back as signals emitted on the thread the
// stitcher lives in, in the same order.

#include "longshot/stitch_frame.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <memory>

namespace velqa {

class SerialExecutor;
struct StitcherState;

class IncrementalStitcher : public QObject {
    Q_OBJECT

  public:
    IncrementalStitcher(int preview_width, int side_margin, int ignore_top_pixels, QObject* parent = nullptr);
    ~IncrementalStitcher() override;

    // Queued; answered by frame_done.
    void submit(const StitchFrame& frame);
    // Queued; answered by extension_ready.
    void prepare_extension(const StitchFrame& frame, quint64 token);
    // Waits for the worker; a default result unless the prepared extension is still current.
    FrameResult commit_extension(quint64 token, quint64 revision);
    void discard_extension(quint64 token);
    // "top" cuts above the current frame, anything else below it; answered by crop_done.
    void crop(const QString& edge);
    // Waits for the worker; null when nothing can be exported.
    QImage export_image();
    void restart();
    // Drops queued work and joins the worker; later calls do nothing.
    void shutdown();

  signals:
    void frame_done(const velqa::FrameResult& result);
    void crop_done(const velqa::FrameResult& result);
    void extension_ready(qulonglong token, bool ok);

  private:
    template <class Task> void queue(Task task);
    template <class Emit> void answer(Emit emit_answer);

    std::shared_ptr<StitcherState> state_;
    std::shared_ptr<std::atomic<bool>> stopped_;
    std::unique_ptr<SerialExecutor> worker_;
};

} // namespace velqa
