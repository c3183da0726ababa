// The manage dialog's content forms for texts and links: the default form that adds an item to
// the current group with its row of content kinds, the form of an existing item, and their save.
#include "clipboard/clipboard_manager.h"
#include "clipboard/hint_label.h"
#include "clipboard/item_predicates.h"
#include "clipboard/manage_dialog.h"
#include "clipboard/manage_saves.h"
#include "clipboard/reorder_list_widget.h"
#include "ui/kit/buttons.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <span>

namespace velqa::clipboard {

namespace {

// Compared with a group's group_type when the add form opens: a group of this type starts with the
// link kind and its placeholder, and the other groups that reach that point start with text.
constexpr int kLaunchType = 1;

// The key has two uses: it identifies the segment in the selector and is the value kept in
// content_kind_, which save_text_content compares with "link". The label is source text,
// translated only when the selector is built.
struct KindSegment {
    const char* key;
    const char* label;
};

// The kinds whose fields this form builds; image and file items are added elsewhere.
const KindSegment kOrdinaryKinds[] = {{"text", QT_TRANSLATE_NOOP("ManageDialog", "Text")}};
const KindSegment kLaunchKinds[] = {{"link", QT_TRANSLATE_NOOP("ManageDialog", "Link")}};

} // namespace

// Resetting detail_item_ is what makes a later save create an item, because save_text_content
// passes that id on and an unset one means there is nothing to update. Depending on the current
// group, this ends in the group's own form, a bare message or the full set of fields.
void ManageDialog::show_add_content_form()
{
    leave_new_group_state();
    detail_item_.reset();
    const std::optional<ClipboardGroup> group = current_group_info();
    // A filter group holds no items: its own form stands in.
    if (group && group->group_type == 3) {
        // This returns before detail_mode_ becomes "content", since the group form sets its own
        // mode and on_save_clicked picks the save path from it.
        show_edit_group_form(group->id);
        return;
    }
    detail_mode_ = QStringLiteral("content");
    clear_detail_layout();
    detail_title_label_->setText(tr_text("Add Content"));
    detail_note_label_->clear();
    detail_note_label_->hide();
    if (!group) {
        set_footer_buttons(std::nullopt, false);
        auto* label = new QLabel(tr_text("Please create a group first"), detail_content_);
        apply_text_style(label, 12, false, QString(), true);
        detail_layout_->addWidget(label);
        detail_layout_->addStretch();
        finish_detail_pane();
        return;
    }
    set_footer_buttons(tr_text("Add"), false);
    detail_note_label_->setText(tr_text("Saved to \"{group}\"").replace(QLatin1String("{group}"), group->name));
    detail_note_label_->show();
    const bool launch = group->group_type == kLaunchType;
    // Has to be set before build_kind_selector, which preselects the segment whose key equals
    // content_kind_.
    content_kind_ = launch ? QStringLiteral("link") : QStringLiteral("text");
    build_kind_selector(launch);
    build_text_fields(launch ? tr_text("Enter title...") : tr_text("Enter title (e.g., Restart Command)..."), QString(),
                      QString(),
                      launch ? QStringLiteral("https://example.com") : tr_text("Enter text content to save..."));
    finish_detail_pane();
}

void ManageDialog::build_kind_selector(bool launch)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, dialog_px(6));
    auto* selector = new SegmentedWidget(detail_content_);
    for (const KindSegment& segment : launch ? std::span(kLaunchKinds) : std::span(kOrdinaryKinds))
        selector->addItem(QString::fromLatin1(segment.key), tr_text(segment.label));
    selector->setCurrentItem(content_kind_);
    row->addWidget(selector);
    row->addStretch();
    detail_layout_->addLayout(row);
}

// Shared by the add and the edit form. The two editors are published in title_edit_ and
// content_edit_ at the end, and save_text_content reads what the user typed through those pointers
// alone.
void ManageDialog::build_text_fields(const QString& title_placeholder, const QString& title, const QString& content,
                                     const QString& content_placeholder)
{
    detail_layout_->addWidget(make_section_label(tr_text("Title (Optional)"), false));
    auto* title_edit = new LineEdit(detail_content_);
    title_edit->setPlaceholderText(title_placeholder);
    title_edit->setText(title);
    detail_layout_->addWidget(title_edit);
    detail_layout_->addWidget(make_section_label(tr_text("Content"), true));
    auto* content_edit = new TextEdit(detail_content_);
    content_edit->setPlainText(content);
    content_edit->setPlaceholderText(content_placeholder);
    // Long lines stay on one line and scroll sideways, so the line breaks on screen are the ones
    // really in the text.
    content_edit->setLineWrapMode(QTextEdit::NoWrap);
    content_edit->setMinimumHeight(dialog_px(220));
    detail_layout_->addWidget(content_edit, 1);
    title_edit_ = title_edit;
    content_edit_ = content_edit;
}

// The item is read before anything is touched, so an id that is no longer in the store leaves the
// form on screen as it was. leave_new_group_state comes next because it may refill the content
// list, and the row looked up further down must come from the refilled list.
void ManageDialog::show_edit_content_form(qint64 item_id)
{
    const std::optional<ClipboardItem> item = store_->item(item_id);
    if (!item)
        return;
    leave_new_group_state();
    detail_mode_ = QStringLiteral("content");
    clear_detail_layout();
    detail_title_label_->setText(tr_text("Edit Content"));
    detail_note_label_->clear();
    detail_note_label_->hide();
    // Image and file items keep their own fields elsewhere; here they can be pinned or deleted.
    const bool text_fields = item->content_type != u"image" && item->content_type != u"file";
    set_footer_buttons(text_fields ? std::optional<QString>(tr_text("Save")) : std::nullopt, true);
    pin_button_->setVisible(can_pin_item(*item));
    detail_item_ = item_id;
    if (const int row = content_list_->row_of_id(item_id); row >= 0 && row != content_list_->currentRow()) {
        // The row is changed to match the form that is already being built, so the list must not
        // announce it as a new choice. The blocker lasts only for this block.
        const QSignalBlocker blocker(content_list_);
        content_list_->setCurrentRow(row);
    }
    if (text_fields)
        build_text_fields(tr_text("Enter title..."), item->title.value_or(QString()), item->content, QString());
    else
        detail_layout_->addStretch();
    if (item->created_at.isValid()) {
        created_time_label_->setText(
            tr_text("Created {time}")
                .replace(QLatin1String("{time}"), item->created_at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        created_time_label_->show();
    }
    finish_detail_pane();
}

// Stops here without a current group, because the steps after it replace a missing group with id
// 0.
void ManageDialog::save_content()
{
    if (!current_group_) {
        show_message("Hint", "Please select a group first");
        return;
    }
    save_text_content();
}

void ManageDialog::save_text_content()
{
    // Only the ends are trimmed: "  a  b \n" is saved as "a  b". A form without a content field
    // yields an empty string and so ends in the same hint as an empty field.
    const QString content = content_edit_ ? content_edit_->toPlainText().trimmed() : QString();
    if (content.isEmpty()) {
        show_message("Hint", "Please enter content");
        return;
    }
    // Checked for new items only. The edit form does not set content_kind_, so while an existing
    // item is open the value may still be the one left by an earlier add form.
    if (!detail_item_ && content_kind_ == u"link" && !is_savable_link(content)) {
        show_message("Hint", "Please enter a valid link");
        return;
    }
    const std::optional<QString> title = title_edit_ ? trimmed_or_none(title_edit_->text()) : std::nullopt;
    const SaveResult result = save_text_item(*store_, detail_item_, current_group_.value_or(0), content, title);
    if (!result.ok) {
        show_save_error(result.error);
        return;
    }
    // The fields are emptied only after a creation, which leaves the form ready for the next item.
    // After an update they keep the saved text, and after a failure the return above keeps the
    // input for another try.
    if (result.action == u"created") {
        if (content_edit_)
            content_edit_->clear();
        if (title_edit_)
            title_edit_->clear();
    }
    after_content_saved(result.action, result.id);
}

// The refresh must come before the row lookup, as a new item has no row until the list is
// refilled. An update stops after the refresh and does not scroll; a created item that has no row
// in the list is skipped too.
void ManageDialog::after_content_saved(const QString& action, std::optional<qint64> item_id)
{
    emit content_added(current_group_.value_or(0));
    emit data_changed();
    refresh_contents();
    if (action != u"created")
        return;
    if (const int row = content_list_->row_of_id(item_id); row >= 0)
        content_list_->scrollToItem(content_list_->item(row), QAbstractItemView::EnsureVisible);
}

// Two error codes have their own message. Every other code, including an unknown one, is reported
// as a failed update.
void ManageDialog::show_save_error(const QString& error)
{
    if (error == u"move_to_group_failed")
        show_message("Failed", "Failed to move to group");
    else if (error == u"add_content_failed")
        show_message("Failed", "Failed to add content");
    else
        show_message("Failed", "Failed to update content");
}

} // namespace velqa::clipboard
