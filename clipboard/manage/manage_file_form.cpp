/*
 * Builds the fields for picking a file or folder into a page supplied by the caller and keeps the
 * picked path. Both choosers and the drop zone end in set_chosen_path, which stores the path and
 * shows it in the read-only field; path() hands it back for saving. The widgets belong to the page
 * and are held through guarded pointers, while the chosen path lives in this object and can
 * outlast them.
 */
#include "clipboard/manage/manage_file_form.h"

#include "clipboard/clipboard_item.h"
#include "clipboard/item_text_edit.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velqa::clipboard {

ManageFileForm::ManageFileForm(QWidget* window) : QObject(window), window_(window) {}

ItemTitleEdit* ManageFileForm::build(QWidget* page, QVBoxLayout* layout, bool trailing_stretch)
{
    // This object serves one form after another, so a path picked in the previous form must not
    // carry over.
    chosen_path_.reset();
    layout->addWidget(make_section_label(manage_tr("Title (Optional)"), false));
    auto* title_edit = new ItemTitleEdit(page);
    title_edit->setPlaceholderText(manage_tr("Enter title..."));
    layout->addWidget(title_edit);
    layout->addWidget(make_section_label(manage_tr("File Path"), true));
    auto* path_edit = new LineEdit(page);
    path_edit->setPlaceholderText(manage_tr("Select a file..."));
    path_edit->setReadOnly(true);
    layout->addWidget(path_edit);
    auto* buttons = new QHBoxLayout;
    auto* browse_file_button = new PushButton(manage_tr("Browse File"), page);
    auto* browse_folder_button = new PushButton(manage_tr("Browse Folder"), page);
    connect(browse_file_button, &QPushButton::clicked, this, &ManageFileForm::browse_file);
    connect(browse_folder_button, &QPushButton::clicked, this, &ManageFileForm::browse_folder);
    buttons->addWidget(browse_file_button);
    buttons->addWidget(browse_folder_button);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* zone = new FileDropZone([this](const QString& path) { set_chosen_path(path); },
                                  manage_tr("Drag a file or folder here"), page);
    layout->addWidget(zone);
    if (trailing_stretch)
        layout->addStretch();
    path_edit_ = path_edit;
    drop_zone_ = zone;
    return title_edit;
}

// The item's path is set after build, which has just dropped the chosen one. It is kept exactly as
// given, without the clean-up of set_chosen_path, so saving an untouched item does not rewrite its
// path.
ItemTitleEdit* ManageFileForm::build_for_item(QWidget* page, QVBoxLayout* layout, const ClipboardItem& item,
                                              const QString& path)
{
    ItemTitleEdit* title_edit = build(page, layout, false);
    title_edit->set_text(item.title.value_or(QString()));
    if (!path.isEmpty())
        chosen_path_ = path;
    path_edit_->setText(path);
    return title_edit;
}

// chosen_path_ is not touched here; the next build resets it.
void ManageFileForm::forget_form()
{
    forget_widgets(path_edit_, drop_zone_);
}

void ManageFileForm::browse_file()
{
    const QString path =
        get_open_file_name(window_, manage_tr("Select File"), QString(), manage_tr("All Files (*)")).first;
    // A cancelled chooser gives an empty path, and the earlier choice then stays.
    if (!path.isEmpty())
        set_chosen_path(path);
}

void ManageFileForm::browse_folder()
{
    const QString path = get_existing_directory(window_, manage_tr("Select Folder"), QString());
    if (!path.isEmpty())
        set_chosen_path(path);
}

void ManageFileForm::set_chosen_path(const QString& path)
{
    // On Windows "C:/a/../b/" is stored as "C:\b": cleanPath resolves the dots and drops the
    // trailing slash, then the separators become the platform's.
    chosen_path_ = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (path_edit_)
        path_edit_->setText(*chosen_path_);
}

QString ManageFileForm::path() const
{
    return chosen_path_.value_or(path_edit_ ? path_edit_->text().trimmed() : QString());
}

// Both places have to be emptied, because path() falls back to the field's text when no path is
// chosen.
void ManageFileForm::clear_path()
{
    if (path_edit_)
        path_edit_->clear();
    chosen_path_.reset();
}

LineEdit* ManageFileForm::path_edit() const
{
    return path_edit_;
}

} // namespace velqa::clipboard
