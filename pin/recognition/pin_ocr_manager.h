#pragma once
// The recognised text of one pin: recognition once by itself shortly after the pin opens (when
// the user allows it) and again when a feature needs the text, on the OCR service's own
// recognition thread, which the exit path cancels and waits for. Text requests made meanwhile
// are answered when it ends. Owned by the pin's recognised text, over the pin's context. GUI thread.

#include "ocr/ocr_result.h"
#include "recognition/ocr_text_layout.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

class PinContext;
class PinTextSelection;
class RecognizeThread;

class PinOCRManager {
  public:
    using TextRequest = std::function<void(bool ok, const QString& text)>;

    explicit PinOCRManager(const PinContext& context);
    ~PinOCRManager();

    // explicit_request: a feature needs the text (an automatic run follows the user's setting).
    bool request_recognition(bool explicit_request);
    bool request_text(TextRequest request);
    void shutdown();

    // The image recognised: the pin's picture as it is turned and mirrored.
    QImage ocr_image() const;
    bool has_text() const { return has_text_; }
    bool is_running() const { return !thread_.isNull(); }
    // The recognised rows in reading order, one line each.
    QString text() const;
    const QList<OcrTextLine>& lines() const { return lines_; }

    // The text layer: the recognised (or a text pin's) text, selectable on the pin's view in
    // its scene coordinates. set_layout makes a layout the pin's text; show_layout only shows
    // one (translated text) without counting it as recognised.
    void set_layout(OcrTextLayout layout);
    void show_layout(const OcrTextLayout& layout);
    PinTextSelection* selection() const { return selection_.get(); }
    // Copies the selected text; false when nothing of it is selected.
    bool copy_selection();
    // Takes the selection away; false when nothing was selected.
    bool clear_selection();
    // The text selected on the pin; empty when none is.
    QString selected_text() const;
    // The layout the selection works on; null before there is a selection.
    const OcrTextLayout* layout() const;
    // The last recognition's result (line polygons in scene coordinates) and layout.
    const std::optional<OcrResult>& last_result() const { return last_result_; }
    const std::optional<OcrTextLayout>& last_layout() const { return last_layout_; }
    // The selection takes input only while the text is on and no drawing tool is active.
    void set_annotating(bool on);
    // Off while the pin is a thumbnail.
    void set_view_active(bool on);
    // The pin's text switch; switching it on recognises the pin when nothing was yet.
    void set_text_enabled(bool on);
    bool toggle_text_enabled();
    bool text_enabled() const { return text_enabled_; }
    bool selection_allowed() const { return text_enabled_ && view_active_ && !annotating_ && !busy_; }
    // While an in-place translation works the text selection waits.
    void set_busy(bool busy);
    // Called each time a new recognition result is stored, before the waiting requests run.
    std::function<void()> result_hook;

  private:
    void ensure_selection();
    void load_layout(const OcrResult& result, const QTransform& to_pin);
    void load_result(const QList<OcrTextLine>& lines, const QString& status);
    void finish_pending(bool ok, const QString& text);

    const PinContext& context_;
    bool text_enabled_ = false;
    bool view_active_ = true;
    QPointer<RecognizeThread> thread_;
    std::vector<TextRequest> pending_;
    QList<OcrTextLine> lines_;
    bool has_text_ = false;
    bool shut_down_ = false;
    std::unique_ptr<PinTextSelection> selection_;
    std::optional<OcrResult> last_result_;
    std::optional<OcrTextLayout> last_layout_;
    bool annotating_ = false;
    bool busy_ = false;
};

} // namespace velqa
