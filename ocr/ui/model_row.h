#pragma once
// One card of the PP-OCR model list: title, a second line, the row's action button and, on the
// row being downloaded, a progress bar with its size and speed line; the row just added is
// outlined. GUI thread.

#include "ui/kit/fluent_dialog.h"

#include <optional>

class QProgressBar;

namespace velqa {

class CaptionLabel;
class PushButton;

class ModelRow : public DialogCard {
    Q_OBJECT
  public:
    // An empty button_text gives no button; downloading adds the progress bar (busy until the
    // first report).
    ModelRow(const QString& title, const QString& caption_text, const QString& button_text, bool downloading,
             QWidget* parent);

    void show_progress(qint64 received, qint64 total, std::optional<double> bytes_per_second);
    // The row of the model the user just added: outlined in the accent colour.
    void set_selected(bool selected);
    bool is_selected() const { return selected_; }

    CaptionLabel* caption = nullptr;
    PushButton* button = nullptr;
    QProgressBar* progress_bar = nullptr;
    CaptionLabel* progress_caption = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool selected_ = false;
};

} // namespace velqa
