#pragma once
// The paste road of the history window's controller: an item as copied or as a file, one of a
// colour's formats, the special pastes of text and file items, a given text, and several items
// merged into one payload; each writes the clipboard through the store facade and then, when
// auto-paste is on or the choice came from a menu, presses Ctrl+V in the window that was in front
// (followed while the history window shows). A part of ClipboardController over its context:
// a paste that moves its item to the top moves the context's row. GUI thread, but for the image
// merges, which run on a "clipboard-multi" worker.

#include "clipboard/clipboard_item.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace velqa::clipboard {

class ControllerContext;
class ForegroundWindowTracker;

class HistoryPaste : public QObject {
    Q_OBJECT

  public:
    explicit HistoryPaste(ControllerContext& context);

    // The saved auto-paste and paste-with-format switches.
    void apply_settings();

    // The paste target: the last window in front that is not the program's own, followed while
    // the history window is shown.
    void set_own_window_filter(std::function<bool(quintptr)> is_own);
    void follow_target(bool on);
    // Pastes. Each writes the clipboard through the store facade and answers whether it did;
    // on_done runs after a successful write only. force marks a choice made from a menu.
    using AfterPaste = std::function<void()>;
    bool paste_item(qint64 id, const AfterPaste& on_done = {}, bool force = false);
    bool paste_item_as_file(qint64 id, const AfterPaste& on_done = {}, bool force = false);
    // format_index counts in color_formats_for_item.
    bool paste_color_format(qint64 id, int format_index, const AfterPaste& on_done = {}, bool force = false);
    // "special_paste_in_order" (the item keeps its place), "special_paste_plain_text" or a key of
    // the text transforms.
    bool special_paste_text(qint64 id, const QString& key, const AfterPaste& on_done = {}, bool force = false);
    // "file_paste_names" or "file_paste_links": the file item's names or paths as text.
    bool special_paste_file(qint64 id, const QString& key, const AfterPaste& on_done = {}, bool force = false);
    bool paste_text(const QString& text, const AfterPaste& on_done = {}, bool force = false);
    bool paste_text_unrecorded(const QString& text, const AfterPaste& on_done = {}, bool force = false);
    // The renderings a colour item offers, in the order of the enabled colour formats.
    QStringList color_formats_for_item(const std::optional<ClipboardItem>& item) const;
    bool paste_with_html() const { return paste_with_html_; }
    void set_paste_with_html(bool on);

    // Several items as one payload. Image merges run on a worker thread, after on_done; the
    // rest at once. True when the clipboard was written or the worker started.
    bool paste_items(const QList<qint64>& ids, const AfterPaste& on_done = {}, bool force = false,
                     bool as_plain_text = false, const QString& direction = QStringLiteral("vertical"));
    // Whether the loaded images stitched in this direction stay within the engine's pixel limit.
    bool merged_image_within_limit(const QList<qint64>& ids, const QString& direction) const;
    void move_pasted_items_to_top(const QList<qint64>& ids);

  private:
    // Ctrl+V into the target after the clipboard settled; without force only when auto-paste is
    // on. The timer outlives the controller.
    void auto_paste(bool force);
    // The paste's keys go to a window that types the selection (a terminal).
    bool keys_type_selection(bool force) const;
    // A text the paste's target would refuse at its keys, told to the user before anything is done.
    bool refused_by_target(qint64 id, bool force) const;
    // The same for the text several items merge into, with separator between them.
    bool merge_refused_by_target(const QList<qint64>& ids, const QString& separator, bool force) const;
    bool finish_paste(const AfterPaste& on_done, bool force);
    // Only the clipboard: the caller finishes the paste, so the keystroke goes out once.
    bool write_text(const QString& text, const char* failure_context);
    // A special paste through one of the text transforms.
    bool paste_transformed_text(qint64 id, const QString& key, const AfterPaste& on_done, bool force);
    bool runs_merge_on_worker(const QList<qint64>& ids, bool as_plain_text) const;
    // The merge's result, back on the GUI thread.
    void finish_merged_paste(const QList<qint64>& result, bool move_to_top, bool force);

    ControllerContext& context_;
    ForegroundWindowTracker* tracker_; // a child
    bool auto_paste_ = true;
    bool paste_with_html_ = true;
};

} // namespace velqa::clipboard
