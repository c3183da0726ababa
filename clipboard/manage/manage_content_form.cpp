// The manage dialog's content forms: the default form that adds an item to the current group
// with its row of content kinds, the form of an existing item, and their save. The file and
// image fields live with their parts.
#include "clipboard/clipboard_manager.h"
#include "clipboard/file_content_json.h"
#include "clipboard/item_predicates.h"
#include "clipboard/manage/file_drop_zone.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_dialog.h"

#include "clipboard/kind_info.h"
#include "clipboard/manage/manage_file_form.h"
#include "clipboard/manage/manage_image_form.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_saves.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <span>

namespace velqa::clipboard {

namespace {

constexpr int kLaunchType = 1;

// The form's own key for a launch link: a text item, offered apart from files in a launch group.
constexpr QStringView kManageLinkKind = u"link";

struct KindSegment {
    QStringView key; // a stored kind name, or the link key
    const char* label;
};

const KindSegment kOrdinaryKinds[] = {
    {content_kind_key(ContentKind::Text), QT_TRANSLATE_NOOP("ManageDialog", "Text")},
    {content_kind_key(ContentKind::Image), QT_TRANSLATE_NOOP("ManageDialog", "Image")},
    {content_kind_key(ContentKind::File), QT_TRANSLATE_NOOP("ManageDialog", "File")}};
const KindSegment kLaunchKinds[] = {{kManageLinkKind, QT_TRANSLATE_NOOP("ManageDialog", "Link")},
                                    {content_kind_key(ContentKind::File), QT_TRANSLATE_NOOP("ManageDialog", "File")}};

} // namespace

void ManageDialog::show_add_content_form()
{
    leave_new_group_state();
    detail_item_.reset();
    const std::optional<ClipboardGroup> group = current_group_info();
    // A filter group holds no items: its own form stands in.
    if (group && group->group_type == 3) {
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
        auto* label = new PlainLabel(tr_text("Please create a group first"), detail_content_);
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
    // The kind outlives the form, corrected to what this group takes.
    if (launch && content_kind_ != kManageLinkKind)
        content_kind_ = content_kind_name(ContentKind::File);
    else if (!launch && content_kind_ == kManageLinkKind)
        content_kind_ = content_kind_name(ContentKind::Text);
    build_kind_selector(launch);
    if (content_kind_ == content_kind_key(ContentKind::File)) {
        title_edit_ = file_form_->build(detail_content_, detail_layout_, true);
    } else if (content_kind_ == content_kind_key(ContentKind::Image)) {
        image_form_->set_chosen_image(QImage());
        title_edit_ = image_form_->build_new_form(detail_content_, detail_layout_, store_->is_monitoring());
    } else {
        build_text_fields(launch ? tr_text("Enter title...") : tr_text("Enter title (e.g., Restart Command)..."),
                          QString(), QString(),
                          launch ? QStringLiteral("https://example.com") : tr_text("Enter text content to save..."));
    }
    finish_detail_pane();
}

void ManageDialog::on_kind_changed(const QString& key)
{
    if (key == content_kind_)
        return;
    const QString title = title_edit_ ? title_edit_->text() : QString();
    content_kind_ = key;
    show_add_content_form();
    if (!title.isEmpty() && title_edit_)
        title_edit_->setText(title);
}

void ManageDialog::build_kind_selector(bool launch)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, dialog_px(6));
    auto* selector = new SegmentedWidget(detail_content_);
    for (const KindSegment& segment :
         launch ? std::span<const KindSegment>(kLaunchKinds) : std::span<const KindSegment>(kOrdinaryKinds))
        selector->addItem(segment.key.toString(), tr_text(segment.label));
    selector->setCurrentItem(content_kind_);
    // Queued: the change rebuilds the pane that holds the selector.
    connect(selector, &SegmentedWidget::currentItemChanged, this, &ManageDialog::on_kind_changed, Qt::QueuedConnection);
    row->addWidget(selector);
    row->addStretch();
    detail_layout_->addLayout(row);
}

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
    content_edit->setLineWrapMode(QTextEdit::NoWrap);
    content_edit->setMinimumHeight(dialog_px(220));
    detail_layout_->addWidget(content_edit, 1);
    title_edit_ = title_edit;
    content_edit_ = content_edit;
}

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
    const bool file = item->content_type == ContentKind::File;
    const bool image = item->content_type == ContentKind::Image;
    set_footer_buttons(tr_text("Save"), true);
    pin_button_->setVisible(can_pin_item(*item));
    detail_item_ = item_id;
    items_->mark_current(item_id);
    if (file) {
        title_edit_ =
            file_form_->build_for_item(detail_content_, detail_layout_, *item, first_file_path(item->content));
        detail_layout_->addStretch();
    } else if (image) {
        title_edit_ = image_form_->build_item_form(detail_content_, detail_layout_, *item);
    } else {
        build_text_fields(tr_text("Enter title..."), item->title.value_or(QString()), item->content, QString());
    }
    if (item->created_at.isValid()) {
        created_time_label_->setText(
            tr_text("Created {time}")
                .replace(QLatin1String("{time}"), item->created_at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        created_time_label_->show();
    }
    finish_detail_pane();
}

void ManageDialog::save_content()
{
    if (!current_group_) {
        show_message("Hint", "Please select a group first");
        return;
    }
    if (detail_item_) {
        if (const std::optional<ClipboardItem> item = store_->item(*detail_item_)) {
            if (item->content_type == ContentKind::Image)
                save_image_edit(*item);
            else if (item->content_type == ContentKind::File)
                save_file_content();
            else
                save_text_content();
            return;
        }
        detail_item_.reset();
    }
    const std::optional<ClipboardGroup> group = current_group_info();
    const bool launch = group && group->group_type == kLaunchType;
    if (content_kind_ == content_kind_key(ContentKind::Image) && group && !launch)
        image_form_->start_save(current_group_, title_edit_ ? trimmed_or_none(title_edit_->text()) : std::nullopt);
    else if (!group)
        save_text_content();
    else if (launch)
        content_kind_ == kManageLinkKind ? save_text_content() : save_file_content();
    else if (content_kind_ == content_kind_key(ContentKind::File))
        save_file_content();
    else
        save_text_content();
}

void ManageDialog::save_file_content()
{
    const QString path = file_form_->path();
    if (path.isEmpty()) {
        show_message("Hint", "Please select a file");
        return;
    }
    const std::optional<QString> title = title_edit_ ? trimmed_or_none(title_edit_->text()) : std::nullopt;
    const SaveResult result = save_file_item(*store_, detail_item_, current_group_.value_or(0), path, title);
    if (!result.ok) {
        show_save_error(result.error);
        return;
    }
    if (result.action == u"created") {
        if (title_edit_)
            title_edit_->clear();
        file_form_->clear_path();
    }
    after_content_saved(result.action, result.id);
}

void ManageDialog::save_text_content()
{
    const QString content = content_edit_ ? content_edit_->toPlainText().trimmed() : QString();
    if (content.isEmpty()) {
        show_message("Hint", "Please enter content");
        return;
    }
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
    if (result.action == u"created") {
        if (content_edit_)
            content_edit_->clear();
        if (title_edit_)
            title_edit_->clear();
    }
    after_content_saved(result.action, result.id);
}

void ManageDialog::after_content_saved(const QString& action, std::optional<qint64> item_id)
{
    emit content_added(current_group_.value_or(0));
    emit data_changed();
    refresh_contents();
    if (action != u"created")
        return;
    if (item_id)
        items_->scroll_to(*item_id);
}

void ManageDialog::save_image_edit(const ClipboardItem& item)
{
    const std::optional<QString> title = title_edit_ ? trimmed_or_none(title_edit_->text()) : std::nullopt;
    if (!image_form_->save_item_edit(item, title))
        return;
    emit content_added(current_group_.value_or(0));
    emit data_changed();
    refresh_contents();
}

void ManageDialog::after_image_saved(qint64 item_id, qint64 group_id)
{
    emit content_added(group_id);
    emit data_changed();
    if (released_ || current_group_ != group_id)
        return;
    refresh_contents();
    items_->scroll_to(item_id);
    if (detail_mode_ == u"content" && !detail_item_ && content_kind_ == content_kind_key(ContentKind::Image)) {
        image_form_->set_chosen_image(QImage());
        if (title_edit_)
            title_edit_->clear();
    }
}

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
