#pragma once
// The preview card of a scrolling capture and the hint badge on it: the card shows the stitcher's
// latest preview with the current frame's span, placed beside the window and the toolbar; a
// hint shows at once, or, for a frame that could not be joined, only if the next frames do not
// join either. A hint goes with the next joined frame, unless it must stay until a newer one.
// GUI thread.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>

namespace velqa {

class PreviewPanel;
class ScrollContext;
struct FrameResult;

class ScrollPreviewCard {
  public:
    // The card is made by open(): the parts made before it may tell it their hints meanwhile.
    explicit ScrollPreviewCard(ScrollContext& context);

    // Makes the card, placed beside the window and its toolbar, and shows it.
    void open();

    // Null once the session was torn down.
    PreviewPanel* panel() const;

    // The preview of a stitcher's answer; an answer without one keeps the last.
    void take(const FrameResult& result);
    // Empty, for the direction just chosen.
    void reset();
    void refresh();
    void place();
    void close();

    void show_hint(const QString& text);
    // Shown at once while a hint is shown, else after a short wait that a joined frame ends.
    void hint_soon(const QString& text);
    // The waiting hint, if any, now (after the wait, or a failed step of automatic scrolling).
    void show_pending_hint();
    // Frame `id` was joined: the hint goes, unless it must stay past that frame.
    void stitched(int id);
    // The hint stays until a frame newer than `id` is joined; -1 for no such frame.
    void keep_hint_until(int id) { hint_keep_until_ = id; }

  private:
    void clear_hint();

    ScrollContext& context_;
    QPointer<PreviewPanel> panel_;
    QImage image_;
    std::optional<std::pair<int, int>> frame_span_;
    QString direction_ = QStringLiteral("vertical");
    std::optional<QString> pending_hint_;
    bool hint_shown_ = false;
    int hint_keep_until_ = -1;
    QTimer hint_timer_;
};

} // namespace velqa
