#pragma once
// Shows an available release (its tag and notes) with a status line, a progress bar and the
// buttons "Update and Restart" and "Cancel". It only asks: the update controller acts on its
// two signals, writes the status and the progress, and switches it between idle, busy and
// installing. While installing it cannot be closed and is modal to the whole application.
// GUI thread only.

#include "ui/kit/standard_dialog.h"
#include "update/release_info.h"

class QProgressBar;

namespace velqa {

class PushButton;
class TextEdit;

class UpdateDialog : public StandardDialog {
    Q_OBJECT
  public:
    explicit UpdateDialog(const ReleaseInfo& release);

    // Update allowed only when not busy, Cancel only when not installing; the modality follows
    // installing.
    void set_busy(bool busy);
    // Closes after the hand-over, without asking to cancel.
    void finish();

    TextEdit* notes_view = nullptr;
    QLabel* status_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    PushButton* update_button = nullptr;
    PushButton* cancel_button = nullptr;
    bool installing = false;

  signals:
    void update_requested();
    void cancel_requested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool modality_applied_ = false;
    bool closing_allowed_ = false;
};

} // namespace velqa
