#pragma once
// Finishes a capture: renders the selection and hands it to the clipboard, a pin, the save
// folder or the upload, or hands the plain capture to recognition and translation; then closes
// the window. Owned by the screenshot window; GUI thread.

#include "screenshot/export_service.h"
#include "screenshot/hand_offs/in_place_translation.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

namespace velqa {

class CanvasScene;
class InPlaceTranslation;
class ToolSettingsManager;
class WaitBar;
enum class HandOff;

class ActionTools {
  public:
    // window: the screenshot window (an ActionHost), may be null.
    ActionTools(CanvasScene* scene, ToolSettingsManager* settings, QWidget* window);

    void handle_copy();
    void handle_pin(bool close);
    // The save dialog for the selection, over the open window; with close a written file ends
    // the session, a cancelled dialog leaves the window as it was.
    void handle_save(bool close);
    void handle_quick_save();
    // Without an upload target only the upload's toast shows and the window stays open.
    void handle_upload();
    // Text recognition, code scanning and translation of the capture without annotations;
    // nothing, the window open, while no part of the program takes the hand-off.
    void handle_ocr();
    void handle_scan_code();
    void handle_translate();
    // The capture's translation window, or (any mode but "compare") the translation painted over
    // the selection, which follows the selection while it moves.
    void translate_in_window();
    bool start_overlay_translation();
    // Stops the translation under way, so that no answer still on its way is painted; what is
    // painted already stays, and with nothing painted the layer goes as if never shown.
    void cancel_overlay_translation();
    // Made on first use; null where the program has no in-place translation.
    InPlaceTranslation* overlay_session();
    // "close", "copy", "pin", "save", "quick_save" and "upload"; false for any other name, and
    // for every name but "close" while no selection with area is confirmed.
    bool run_action(const QString& name);
    // Whether run_action has the action, so that the mouse and key bindings can be held to it.
    static bool runs_action(const QString& name);

    // The plain capture of the confirmed selection, null (after telling the user) when there is
    // none or it cannot be rendered.
    QImage capture_selection_image();

    ExportService& export_service() { return export_; }

  private:
    // One action run_action knows by name; all but "close" need a confirmed selection with area.
    struct Finisher {
        const char* name;
        bool needs_selection;
        void (*run)(ActionTools& tools);
    };
    static const Finisher* finisher(const QString& name);

    void copy_save_and_close(bool close, bool upload);
    // Runs the step now, or, while a smart-erase fill in the selection still runs, ends the
    // visible session and runs it once the fills are done, with a busy bar over the selection
    // when that takes a while.
    void finish_when_ready(const QRectF& rect, std::function<void()> step);
    // Runs the step once no fill in the selection runs, with the busy bar over the selection
    // meanwhile; deleting the context first drops it.
    void wait_for_fills(const QRectF& rect, QObject* context, std::function<void()> step);
    WaitBar* show_wait_bar(const QRectF& rect) const;
    void save_with_dialog(const QRectF& rect, bool close);
    void deliver_pin(const QRectF& rect, const QImage& original, bool close);
    // Where a point of the scene lies on the desktop.
    QPoint global_point(const QPointF& scene_point) const;
    void close_window();
    void switch_to_cursor_tool();
    QRectF selection_rect() const;
    void remember_region(const QRectF& rect);
    bool has_visible_annotations(const QRectF& rect) const;
    // The selection without its annotations; null when none is visible.
    QImage original_of(const QRectF& rect) const;
    // The original beside a quick-saved capture, on a background task, when the settings ask.
    void save_original_beside(const QRectF& rect, const QString& saved_path);
    bool selection_ready() const;
    bool hand_off_ready(HandOff kind) const;
    // The session's layer was made for exactly this selection.
    bool translation_follows(const QRectF& rect) const;
    QWidget* dialog_parent() const;

    CanvasScene* scene_;
    ToolSettingsManager* settings_;
    QPointer<QWidget> window_;
    ExportService export_;
    QPointer<InPlaceTranslation> overlay_;
    // Alive while a save waits for a fill, so that a second request does not open a second dialog.
    QPointer<QObject> save_waiting_;
};

} // namespace velqa
