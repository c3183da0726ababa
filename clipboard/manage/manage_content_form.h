#pragma once
// The manage dialog's content forms: the default form that adds an item to the current group with
// its row of content kinds, the form of an existing item, and their saves. The file and image
// fields are ManageFileForm's and ManageImageForm's; the text fields and the kind chosen are this
// form's. GUI thread only.

#include "clipboard/clipboard_item.h"
#include "clipboard/item_text_edit.h"
#include "clipboard/kind_info.h"
#include "ui/kit/inputs.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace velqa::clipboard {

struct ManageContext;
class ManageDetailPane;
class ManageFileForm;
class ManageImageForm;
class ManageItemList;
class ManageLists;

class ManageContentForm : public QObject {
    Q_OBJECT
  public:
    // Builds into `detail`, with the file and image fields of `file_form` and `image_form`; reads
    // the current group from `lists` and fills them and `items` again after a save.
    ManageContentForm(ManageContext& context, ManageDetailPane& detail, ManageLists& lists, ManageItemList& items,
                      ManageFileForm& file_form, ManageImageForm& image_form);

    // The detail column's default state: no item chosen; a filter group shows its own form.
    void show_add();
    // The form of an item, with its created time and the footer's Pin to Screen and Delete.
    void show_edit(qint64 item_id);
    // Another kind chosen on the add form: the form is built again, the title kept.
    void on_kind_changed(const QString& key);
    void save();
    // A new image the image form saved now stands in group_id.
    void after_image_saved(qint64 item_id, qint64 group_id);
    // The form's widgets are about to go: no late signal of theirs reaches a handler.
    void forget_form();

    ItemTitleEdit* title_edit() const { return title_edit_; }
    ItemTextEdit* content_edit() const { return content_edit_; }

  private:
    // The detail column emptied for a content form with this title and no note.
    ManageDetailPane& begin_form(const QString& title);
    void build_kind_selector(bool launch);
    void build_text_fields(const QString& title_placeholder, const QString& title, const QString& content,
                           const QString& content_placeholder);
    std::optional<QString> typed_title() const;
    void save_text_content();
    void save_file_content();
    void save_image_edit(const ClipboardItem& item);
    void after_content_saved(const QString& action, std::optional<qint64> item_id);
    void show_save_error(const QString& error);

    ManageContext& context_;
    ManageDetailPane& detail_;
    ManageLists& lists_;
    ManageItemList& items_;
    ManageFileForm& file_form_;
    ManageImageForm& image_form_;
    // Widgets of the form shown now, owned by the detail column.
    QPointer<ItemTitleEdit> title_edit_;
    // The stored title of the item the form shows; none on the add form.
    std::optional<QString> shown_title_;
    QPointer<ItemTextEdit> content_edit_;
    QString content_kind_ = content_kind_name(ContentKind::Text); // the add form's segment key
};

} // namespace velqa::clipboard
