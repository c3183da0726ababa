#pragma once
// A one-shot start ends with its job, and on X11 what it copied would end with it: whatever the
// start puts on the clipboard, through Qt's clipboard or as a delivery's exact targets through
// the platform's owner, goes to a process that keeps serving it, so that the command returns to
// the shell once the copy is made. A copy that names the file its save is writing goes once that
// save has ended, as it then stands (without the file when nothing was written). With a
// clipboard manager running the manager takes the copy at exit instead. GUI thread.

#include "platform/clipboard.h"

#include <QObject>

#include <vector>

class QMimeData;

namespace velqa {

// The targets an X11 client offers for the data: its own formats, text under the text targets
// other programs ask for, an image as PNG. Qt's private formats are left out.
std::vector<platform::ClipboardTarget> clipboard_targets_of(const QMimeData& data);

class OneShotClipboardHandOver : public QObject {
  public:
    explicit OneShotClipboardHandOver(QObject* parent = nullptr);
    ~OneShotClipboardHandOver() override;

  private:
    void schedule_hand_over();
    void hand_over();
    bool hand_over_pending_ = false;
};

} // namespace velqa
