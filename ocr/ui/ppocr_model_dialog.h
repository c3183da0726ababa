#pragma once
// "Manage PP-OCR Models": which catalogue models and whether the ONNX Runtime are present,
// downloads through the registry with live progress, cancel, delete, a model added from local
// files, and the models folder. The dialog never owns the registry: a download outlives it and
// shows again in the next dialog. GUI thread.

#include "ui/kit/fluent_dialog.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace velqa {

class CaptionLabel;
class ModelDownloads;
class ModelRow;
class PushButton;

class PpocrModelDialog : public FluentDialog {
    Q_OBJECT
  public:
    // downloads: the registry to show; the process-wide one when null.
    explicit PpocrModelDialog(QWidget* parent = nullptr, ModelDownloads* downloads = nullptr);

    void set_status(const QString& text);
    void done(int result) override;
    void reject() override;

    static QString format_megabytes(qint64 bytes);
    static QString language_names(const QJsonArray& codes);

    // The steps behind the buttons, reachable for the settings page and tests.
    void start_download(const QString& id);
    void start_runtime_download();
    void confirm_delete(const QJsonObject& record);
    void add_local();
    void open_models_folder();
    // Runs the import of a local model on a background task; the dialog stays open until it ends.
    void import_local(const QString& name, const QString& det, const QString& rec, const QString& dict);

    // Where import_local's work runs; tests replace it to hold the task.
    std::function<QJsonObject(const QString&, const QString&, const QString&, const QString&)> importer;

    ModelDownloads* const downloads;
    QWidget* content = nullptr;
    QScrollArea* scroll_area = nullptr;
    QVBoxLayout* rows_layout = nullptr;
    CaptionLabel* status_label = nullptr;
    PushButton* add_button = nullptr;
    ModelRow* download_row = nullptr;
    bool attached = false;
    bool importing = false;
    // A row offers a download this build has no host for: its button is off and the status says why.
    bool withheld_downloads = false;
    // The id of the model the user just added: its row is outlined and scrolled into view.
    QString added_id;

  signals:
    void models_changed();
    void model_removed(const QString& id);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void attach_downloads();
    void on_downloads_changed();
    void on_downloads_progress();
    void on_import_done(const QJsonObject& record, const QString& error);
    // The status line when no outcome is to be shown: why downloads are off, or nothing.
    void show_resting_status();
    void reveal_added_row();
    void rebuild_rows();
    void add_runtime_row(const QString& active, bool busy);
    void add_row(ModelRow* row, bool downloading, bool busy);
    void add_installed_row(ModelRow* row, const QJsonObject& record, bool busy);
    void add_download_row(ModelRow* row, bool offered, bool busy);
};

} // namespace velqa
