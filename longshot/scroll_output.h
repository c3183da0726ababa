#pragma once
// The result of a scrolling capture copied or saved, and the actions a mouse binding names. Each
// takes the final frame first, so the result is what the user saw. A save freezes the session
// (no frames, edge drags or mouse capture) until the file is written, which ends it; a cancelled
// dialog or a failed write lets it go on. GUI thread.

#include <QImage>
#include <QString>

namespace velqa {

struct ScrollParts;

class ScrollOutput {
  public:
    explicit ScrollOutput(ScrollParts& parts);

    // Whether run() runs the action of this id.
    static bool runs(const QString& id);
    // "copy", "save", "quick_save", "pin", "close"; other ids do nothing.
    void run(const QString& id);

    // Takes the final frame, waits for the stitcher and returns the whole image (24-bit).
    QImage export_result();
    // "Long Screenshot_Vertical" or "…_Horizontal", translated.
    QString result_name() const;

    // To the clipboard; the session ends.
    void finish();
    // The save dialog over the frozen session: a cancel goes back to it with its image.
    void save_with_dialog();
    // Into the save folder without a dialog; the session waits, frozen, for the file and goes
    // on when it could not be written.
    void quick_save();

  private:
    void on_save_finished(bool ok, const QString& path);
    void freeze_for_saving();
    void resume_after_saving();
    void resume_after_failed_save();

    ScrollParts& parts_;
};

} // namespace velqa
