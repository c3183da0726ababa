#pragma once
// The process-wide registry of model downloads: one download at a time, its outcome, progress
// and speed, the runtime download that follows a model when no usable runtime exists, and the
// clean-up when the application quits. GUI thread.

#include "ocr/download/model_download.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

namespace velqa {

class ModelDownloads : public QObject {
    Q_OBJECT
  public:
    explicit ModelDownloads(QObject* parent = nullptr);

    // Created on first use as a child of the application, its exit clean-up tied to aboutToQuit.
    static ModelDownloads* instance();
    // Whether this build can download a model at all: its download hosts are configured, so the
    // catalogue offers a model, and the update helper that runs the downloads is embedded.
    static bool available();

    // False, changing nothing, while a download runs, after the exit began, or for an id the
    // catalogue lacks.
    bool start(const QString& id);
    void cancel();
    // The running download's id, else empty.
    QString active_id() const;
    void on_about_to_quit();

    ModelDownload* const download;

    QString label;
    QString error;
    bool succeeded = false;
    bool start_failed = false;
    bool has_progress = false;
    qint64 received = 0;
    qint64 total = 0;
    double bytes_per_second = 0;
    bool has_speed = false;

    struct SpeedSample {
        double seconds;
        qint64 received;
    };
    // Seconds on a monotonic clock; tests replace it.
    std::function<double()> clock;

  signals:
    void changed();
    void progress();
    void models_changed();

  private:
    void on_progress(qint64 received_now, qint64 total_now);
    void on_finished(const QJsonObject& model);
    void on_failed(const QString& message);
    void on_stopped();

    bool runtime_needed = false;
    bool shutting_down = false;
    bool cancel_requested = false;
    std::deque<SpeedSample> samples;
};

} // namespace velqa
