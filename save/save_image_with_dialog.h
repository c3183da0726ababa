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

// True when a file was written; a failed write is reported. parent may be null; settings null
// means the process-wide store; an empty caption is the screenshot's "Save Screenshot".
bool save_image_with_dialog(QWidget* parent, const QImage& image, const QString& suggested_name,
                            ToolSettingsManager* settings, const QString& caption = {});
// The path's suffix in upper case when it names one of the five formats; else the first
// "*.<ext>" of the chosen filter; else "PNG".
QString save_format_for(const QString& path, const QString& selected_filter);

struct ChosenSavePath {
    QString path;
    QString format;
};
// Where a name chosen in the system dialog is written, and as what: a name whose suffix is no
// format ("2024.05.01 notes") keeps its dots and gets the filter's extension appended.
ChosenSavePath resolve_chosen_save_path(const QString& chosen, const QString& selected_filter);

} // namespace velqa
