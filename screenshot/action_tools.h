#pragma once
// Finishes a capture: renders the selection and hands it to the clipboard or to a pin, then
// closes the window. Owned by the screenshot window; GUI thread.

#include "screenshot/export_service.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

namespace velqa {

class CanvasScene;
class ToolSettingsManager;

class ActionTools {
  public:
    // window: the screenshot window (an ActionHost), may be null.
    ActionTools(CanvasScene* scene, ToolSettingsManager* settings, QWidget* window);

    void handle_copy();
    void handle_pin(bool close);
    // The save dialog for the selection; with close the window ends first and the dialog runs
    // on the next turn of the event loop, without a parent.
    void handle_save(bool close);
    // "close", "copy", "pin" and "save"; false for any other name, and for every name but "close" while
    // no selection with area is confirmed.
    bool run_action(const QString& name);

    ExportService& export_service() { return export_; }

  private:
    void copy_and_close(bool close);
    void close_window();
    void switch_to_cursor_tool();
    QRectF selection_rect() const;
    void remember_region(const QRectF& rect);
    bool has_visible_annotations(const QRectF& rect) const;

    CanvasScene* scene_;
    ToolSettingsManager* settings_;
    QPointer<QWidget> window_;
    ExportService export_;
};

} // namespace velqa
