#pragma once
// The update helper driven for model and runtime downloads: the helper's failure codes in the
// words of a model download (or of the runtime's when that is what runs). GUI thread.

#include "update/updater_process.h"

namespace velqa {

class ModelUpdaterProcess : public UpdaterProcess {
    Q_OBJECT
  public:
    using UpdaterProcess::UpdaterProcess;

    bool is_runtime = false;

    QString error_message(const QJsonObject& data) override;
};

// The text for the code of an "error" event of a model (or runtime) download.
QString model_download_error_text(const QString& code, bool is_runtime);

} // namespace velqa
