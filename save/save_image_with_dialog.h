#pragma once
// The one way a caller saves an image through a dialog: the program's own save dialog, or the
// system "Save As" dialog when the user chose it (before or from the save dialog's link). The
// dialogs write the file themselves.
// GUI thread only.

#include <QImage>
#include <QString>

class QWidget;

namespace velqa {

class ToolSettingsManager;

// True when a file was written. parent may be null; settings null means the process-wide store.
bool save_image_with_dialog(QWidget* parent, const QImage& image, const QString& suggested_name,
                            ToolSettingsManager* settings);
// The path's suffix in upper case; else the first "*.<ext>" of the chosen filter; else "PNG".
QString save_format_for(const QString& path, const QString& selected_filter);

} // namespace velqa
