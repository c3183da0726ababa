#pragma once
// Chooses a path in a shown file dialog as a user typing it would. Header-only.

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

namespace velqa::test {

// path selected, in the name field too: QFileDialog::selectFile leaves that field alone while it
// has the keyboard focus, which the window manager may already have given the dialog, and the
// dialog would then accept the name it proposed.
inline void choose_in_file_dialog(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(dialog->directory().relativeFilePath(path));
}

} // namespace velqa::test
