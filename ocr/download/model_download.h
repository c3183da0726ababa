#pragma once
// One model or runtime download: the request file handed to the update helper, the helper's
// events, and the completion of a staged download through the OCR engine library. The id
// "runtime" stands for the ONNX Runtime. GUI thread.

#include "ocr/download/model_updater_process.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace velqa {

inline const QString RUNTIME_DOWNLOAD_ID = QStringLiteral("runtime");

class ModelDownload : public QObject {
    Q_OBJECT
  public:
    explicit ModelDownload(QObject* parent = nullptr);
    ~ModelDownload() override;

    // False when the helper runs, the id has no catalogue entry, or the request file or the
    // helper cannot be started (the request file is gone then).
    bool start(const QString& id);
    bool is_running() const { return updater->is_running(); }
    QString model_id() const { return model_id_; }
    void remove_model_file();

    ModelUpdaterProcess* const updater;

  signals:
    void progress(qint64 received, qint64 total);
    // The installed-model record, or {"id": "runtime"}.
    void finished(const QJsonObject& model);
    void failed(const QString& message);
    void stopped();

  private:
    void on_updater_event(const QString& event, const QString& transaction, const QJsonObject& data);
    void on_updater_failed(const QString& message);
    void on_updater_finished();
    void complete();
    QString completion_failure(const char* buffer, std::size_t length) const;

    QString model_file_path_;
    QString model_id_;
    QString error_;
};

// The request file's text for id: {"staging": id, "files": the catalogue's file records}; empty
// when the catalogue has no entry for it.
QByteArray model_request_text(const QString& id);

} // namespace velqa
