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

// The end of a process whose copy is still on the clipboard, before its log's last line: Qt
// hands its own copy to a clipboard manager only as its application object is destroyed, which
// also destroys every window still open, one wait for the display server each (seconds with a
// thousand pins). The copy goes to the manager here instead, Qt's through the platform's owner,
// so that the application object may be let go. False when the copy stays with Qt's clipboard
// (the platform could not take it), whose teardown then hands it over.
bool hand_clipboard_to_manager_at_end();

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
