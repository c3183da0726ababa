#pragma once
// The result of a scrolling capture copied or saved. Each takes the final frame first, so the
// result is what the user saw, and ends the session through ScrollFrame::finish. A save freezes
// the session (no frames, edge drags or mouse capture) until the file is written, which ends it;
// a cancelled dialog or a failed write lets it go on. GUI thread.

#include <QImage>
#include <QString>

namespace velqa {

class ScrollContext;
class ScrollFrameSource;
class ScrollGlobalInput;
class ScrollPreviewCard;

class ScrollOutput {
  public:
    // A save stops the frames and the mouse capture; a failed one says so on the preview card.
    ScrollOutput(ScrollContext& context, ScrollFrameSource& frames, ScrollGlobalInput& input,
                 ScrollPreviewCard& preview);

    // Takes the final frame, waits for the stitcher and returns the whole image (24-bit).
    QImage export_result();
    // "Long Screenshot_Vertical" or "…_Horizontal", translated.
    QString result_name() const;

    // Copied, and saved when the settings save captures; the session ends.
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

    ScrollContext& context_;
    ScrollFrameSource& frames_;
    ScrollGlobalInput& input_;
    ScrollPreviewCard& preview_;
};

} // namespace velqa
