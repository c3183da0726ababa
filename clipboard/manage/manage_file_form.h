#pragma once
// The manage dialog's file form: a file or folder path chosen by the file chooser, the folder
// chooser or a drop, shown read-only, with the item's optional title. The form is built into the
// dialog's detail column and its widgets go with that column's next form. GUI thread.

#include "clipboard/manage/file_drop_zone.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace velqa {
class LineEdit;
} // namespace velqa

namespace velqa::clipboard {

class ItemTitleEdit;
struct ClipboardItem;

class ManageFileForm : public QObject {
    Q_OBJECT
  public:
    // window: the parent of the choosers.
    explicit ManageFileForm(QWidget* window);

    // Adds the form's widgets to layout as children of page; returns its title field.
    ItemTitleEdit* build(QWidget* page, QVBoxLayout* layout, bool trailing_stretch);
    // The form as build makes it, showing item's title and path.
    ItemTitleEdit* build_for_item(QWidget* page, QVBoxLayout* layout, const ClipboardItem& item, const QString& path);
    // The form's widgets are about to go: their late signals are not heard.
    void forget_form();

    void browse_file();
    void browse_folder();
    void set_chosen_path(const QString& path);
    // The path to store: the one chosen, else the field's text.
    QString path() const;
    // After a new item was created from the form: no path is chosen.
    void clear_path();

    const std::optional<QString>& chosen_file_path() const { return chosen_path_; }
    LineEdit* path_edit() const;
    FileDropZone* drop_zone() const { return drop_zone_; }

  private:
    QWidget* window_;
    QPointer<LineEdit> path_edit_;
    QPointer<FileDropZone> drop_zone_;
    std::optional<QString> chosen_path_;
};

} // namespace velqa::clipboard
