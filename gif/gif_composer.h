#pragma once
// A GIF export on a worker thread behind a small floating progress bar; the caller waits in a
// local event loop. A named file is written as a temporary sibling and renamed over the target
// only when the export succeeded, so a failed or cancelled export never leaves a file that looks
// finished and keeps what was there. A request without a file name gets the GIF's bytes.

#include "gif/gif_engine.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velqa {

class WaitBar;

struct ComposeRequest {
    std::optional<QString> output_path; // none: return the bytes
    std::shared_ptr<gifrecorder::FrameStore> store;
    int width = 0; // below 1: the store's size
    int trim_start = 0;
    int trim_end = 0; // 0: the last frame
    std::optional<gifrecorder::CursorSprites> cursor_sprites;
    std::optional<std::vector<gifrecorder::ExportCursorSample>> cursor_track;
    double speed = 1.0;
};

// Nothing (failed or cancelled), the written file's path, or the GIF's bytes.
using ComposeResult = std::variant<std::monostate, QString, QByteArray>;

// The output size for a requested width: the height follows the store's aspect, truncated, made
// even, at least 2; width below 1 keeps the store's size.
QSize compose_output_size(int request_width, int store_width, int store_height);

class ComposeWorker : public QObject {
    Q_OBJECT

  public:
    explicit ComposeWorker(ComposeRequest request);
    void release_request();

  public slots:
    void run();

  signals:
    void progress(int done, int total);
    void finished(bool ok, const velqa::ComposeResult& result, bool unavailable);

  private:
    ComposeResult compose();
    bool do_compose(const QString& path);

    ComposeRequest request_;
    bool cancelled_ = false;
};

class ComposerProgressDialog : public QFrame {
    Q_OBJECT

  public:
    static ComposeResult run(ComposeRequest request, QWidget* parent = nullptr,
                             std::optional<QPoint> centre = std::nullopt);
    // The export's worker thread still runs: the program must not be replaced under it.
    bool is_exporting() const { return thread_ && thread_->isRunning(); }

  private:
    ComposerProgressDialog();
    void start_worker(ComposeRequest request);
    void on_finished(bool ok, const ComposeResult& result, bool unavailable);

    ComposeResult result_;
    bool ok_ = false;
    QEventLoop loop_;
    WaitBar* bar_ = nullptr;
    QPointer<QThread> thread_;
    QPointer<ComposeWorker> worker_;
};

} // namespace velqa

Q_DECLARE_METATYPE(velqa::ComposeResult)
