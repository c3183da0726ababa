/*
 * Fills the detail pane with a form for a new item or an existing one and saves what was typed.
 * Both ways in go through begin_form, which empties the pane, then build the fields for the kind
 * and end with finish. Whether save adds or edits depends on the selection's detail_item: empty
 * means a new item of the kind in content_kind_, set means the stored item, whose own type then
 * decides. After a successful save the change is announced before the list is refreshed, and a new
 * item's row is scrolled to last.
 */
#include "clipboard/manage/manage_content_form.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/file_content_json.h"
#include "clipboard/item_predicates.h"
#include "clipboard/kind_info.h"
#include "clipboard/manage/file_drop_zone.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_file_form.h"
#include "clipboard/manage/manage_image_form.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/manage/manage_saves.h"
#include "core/control_signs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/standard_dialog.h"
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
constexpr int kContentFormFilterType = 3;

// The form's own key for a launch link: a text item, offered apart from files in a launch group.
constexpr QStringView kManageLinkKind = u"link";

struct KindSegment {
    QStringView key; // a stored kind name, or the link key
    const char* label;
};

// The labels are only marked for translation here, since the tables are built once;
// build_kind_selector translates them when a form is made. The order is that of the segments on
// screen.
const KindSegment kOrdinaryKinds[] = {
    {content_kind_key(ContentKind::Text), QT_TRANSLATE_NOOP("ManageDialog", "Text")},
    {content_kind_key(ContentKind::Image), QT_TRANSLATE_NOOP("ManageDialog", "Image")},
    {content_kind_key(ContentKind::File), QT_TRANSLATE_NOOP("ManageDialog", "File")}};
const KindSegment kLaunchKinds[] = {{kManageLinkKind, QT_TRANSLATE_NOOP("ManageDialog", "Link")},
                                    {content_kind_key(ContentKind::File), QT_TRANSLATE_NOOP("ManageDialog", "File")}};

// Blank at a title's ends, to be trimmed: white space that shows as such. A control character
// shows as its sign, so it is part of the title (a tab or a line break kept from an import).
bool blank_at_title_end(QChar c)
{
    return c.isSpace() && control_sign(c.unicode()).isEmpty();
}

// Trims by blank_at_title_end: two blanks, "a b" and one more blank give start 2 and end 5, so "a
// b". A text of blanks alone moves start up to end and counts as no title.
std::optional<QString> title_or_none(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank_at_title_end(text.at(start)))
        ++start;
    while (end > start && blank_at_title_end(text.at(end - 1)))
        --end;
    if (start == end)
        return std::nullopt;
    return text.mid(start, end - start);
}

} // namespace

// The helpers are kept by reference, so they must outlive this form.
ManageContentForm::ManageContentForm(ManageContext& context, ManageDetailPane& detail, ManageLists& lists,
                                     ManageItemList& items, ManageFileForm& file_form, ManageImageForm& image_form)
    : context_(context), detail_(detail), lists_(lists), items_(items), file_form_(file_form), image_form_(image_form)
{
}

// Both edits are children of the pane's content widget, so these pointers must not be used once
// that widget is gone. The readers below test them for null.
void ManageContentForm::forget_form()
{
    forget_widgets(title_edit_, content_edit_);
}

void ManageContentForm::show_add()
{
    lists_.leave_new_group();
    // An empty detail_item is what makes save treat the form as a new item.
    context_.selection.detail_item.reset();
    const std::optional<ClipboardGroup> group = lists_.current_group_info();
    // A filter group holds no items: its own form stands in.
    if (group && group->group_type == kContentFormFilterType) {
        context_.frame.show_group_form(group->id);
        return;
    }
    ManageDetailPane& detail = begin_form(manage_tr("Add Content"));
    if (!group) {
        // Without a group there is nowhere to save to, so the footer gets no save caption and the
        // pane holds just the hint.
        detail.set_footer_buttons(std::nullopt, false);
        auto* label = new PlainLabel(manage_tr("Please create a group first"), detail.content());
        apply_text_style(label, 12, false, QString(), true);
        detail.layout()->addWidget(label);
        detail.layout()->addStretch();
        detail.finish();
        return;
    }
    detail.set_footer_buttons(manage_tr("Add"), false);
    detail.note_label()->setText(manage_tr("Saved to \"{group}\"").replace(QLatin1String("{group}"), group->name));
    detail.note_label()->show();
    const bool launch = group->group_type == kLaunchType;
    // The kind outlives the form, corrected to what this group takes.
    if (launch && content_kind_ != kManageLinkKind)
        content_kind_ = content_kind_name(ContentKind::File);
    else if (!launch && content_kind_ == kManageLinkKind)
        content_kind_ = content_kind_name(ContentKind::Text);
    build_kind_selector(launch);
    if (content_kind_ == content_kind_key(ContentKind::File)) {
        title_edit_ = file_form_.build(detail.content(), detail.layout(), true);
    } else if (content_kind_ == content_kind_key(ContentKind::Image)) {
        // Drops the image chosen in an earlier form, which would otherwise still be there to be
        // saved with the new one.
        image_form_.set_chosen_image(QImage());
        title_edit_ = image_form_.build_new_form(detail.content(), detail.layout(), context_.store->is_monitoring());
    } else {
        build_text_fields(launch ? manage_tr("Enter title...") : manage_tr("Enter title (e.g., Restart Command)..."),
                          QString(), QString(),
                          launch ? QStringLiteral("https://example.com") : manage_tr("Enter text content to save..."));
    }
    detail.finish();
}

void ManageContentForm::on_kind_changed(const QString& key)
{
    // Choosing the kind already shown must not rebuild the form, which would lose what was typed.
    if (key == content_kind_)
        return;
    // Read before show_add replaces the edit. The title alone is carried over to the new kind's
    // form; typed content is not.
    const QString title = title_edit_ ? title_edit_->text() : QString();
    content_kind_ = key;
    show_add();
    if (!title.isEmpty() && title_edit_)
        title_edit_->set_text(title);
}

void ManageContentForm::build_kind_selector(bool launch)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, dialog_px(6));
    auto* selector = new SegmentedWidget(detail_.content());
    // The two tables have different lengths, and a span gives both branches one type.
    for (const KindSegment& segment :
         launch ? std::span<const KindSegment>(kLaunchKinds) : std::span<const KindSegment>(kOrdinaryKinds))
        selector->addItem(segment.key.toString(), manage_tr(segment.label));
    // Selected before the signal is connected, so the initial choice does not come back as a
    // change.
    selector->setCurrentItem(content_kind_);
    // Queued: the change rebuilds the pane that holds the selector.
    connect(selector, &SegmentedWidget::currentItemChanged, this, &ManageContentForm::on_kind_changed,
            Qt::QueuedConnection);
    row->addWidget(selector);
    row->addStretch();
    detail_.layout()->addLayout(row);
}

// Used for a new text or link and for editing a stored text item. The content edit has the
// layout's only stretch here, so it takes the spare height, and long lines scroll sideways instead
// of wrapping.
void ManageContentForm::build_text_fields(const QString& title_placeholder, const QString& title,
                                          const QString& content, const QString& content_placeholder)
{
    QWidget* page = detail_.content();
    QVBoxLayout* layout = detail_.layout();
    layout->addWidget(make_section_label(manage_tr("Title (Optional)"), false));
    auto* title_edit = new ItemTitleEdit(page);
    title_edit->setPlaceholderText(title_placeholder);
    title_edit->set_text(title);
    layout->addWidget(title_edit);
    layout->addWidget(make_section_label(manage_tr("Content"), true));
    auto* content_edit = new ItemTextEdit(page);
    content_edit->set_text(content);
    content_edit->setPlaceholderText(content_placeholder);
    content_edit->setLineWrapMode(QTextEdit::NoWrap);
    content_edit->setMinimumHeight(dialog_px(220));
    layout->addWidget(content_edit, 1);
    title_edit_ = title_edit;
    content_edit_ = content_edit;
}

void ManageContentForm::show_edit(qint64 item_id)
{
    // An item that is no longer in the store leaves the pane and the selection as they are.
    const std::optional<ClipboardItem> item = context_.store->item(item_id);
    if (!item)
        return;
    lists_.leave_new_group();
    ManageDetailPane& detail = begin_form(manage_tr("Edit Content"));
    const bool file = item->content_type == ContentKind::File;
    const bool image = item->content_type == ContentKind::Image;
    detail.set_footer_buttons(manage_tr("Save"), true);
    detail.pin_button()->setVisible(can_pin_item(*item));
    context_.selection.detail_item = item_id;
    // This has to follow begin_form, which clears it; typed_title compares the edit's text with
    // it. content_kind_ is left alone, so the next new-item form opens with the kind last chosen
    // there.
    shown_title_ = item->title;
    items_.mark_current(item_id);
    if (file) {
        title_edit_ =
            file_form_.build_for_item(detail.content(), detail.layout(), *item, first_file_path(item->content));
        detail.layout()->addStretch();
    } else if (image) {
        title_edit_ = image_form_.build_item_form(detail.content(), detail.layout(), *item);
    } else {
        build_text_fields(manage_tr("Enter title..."), item->title.value_or(QString()), item->content, QString());
    }
    // Without a valid time the label is neither filled nor shown.
    if (item->created_at.isValid()) {
        detail.created_time_label()->setText(
            manage_tr("Created {time}")
                .replace(QLatin1String("{time}"), item->created_at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        detail.created_time_label()->show();
    }
    detail.finish();
}

// The common start of both forms. It forgets the previous item's title, so that it cannot be taken
// for the new form's, and hides the note, which show_add alone fills again.
ManageDetailPane& ManageContentForm::begin_form(const QString& title)
{
    context_.selection.detail_mode = QStringLiteral("content");
    context_.frame.clear_detail();
    shown_title_.reset();
    ManageDetailPane& detail = detail_;
    detail.title_label()->setText(title);
    detail.note_label()->clear();
    detail.note_label()->hide();
    return detail;
}

// A stored title with a blank at each end comes back unchanged if the text was not touched, but
// loses those blanks once any other character is edited. For a new item shown_title_ is empty, so
// the text is always trimmed. No edit, or blanks alone, means no title.
std::optional<QString> ManageContentForm::typed_title() const
{
    if (!title_edit_)
        return std::nullopt;
    // A title left as it was is saved as it was, blank ends and all.
    const QString text = title_edit_->text();
    if (shown_title_ && text == *shown_title_)
        return shown_title_;
    return title_or_none(text);
}

void ManageContentForm::save()
{
    ManageSelection& shown = context_.selection;
    if (!shown.current_group) {
        show_manage_message(context_.window, "Hint", "Please select a group first");
        return;
    }
    if (shown.detail_item) {
        // The item is read again because it may have been deleted while the form was open. In that
        // case detail_item is cleared and the save goes on below as one of a new item.
        if (const std::optional<ClipboardItem> item = context_.store->item(*shown.detail_item)) {
            if (item->content_type == ContentKind::Image)
                save_image_edit(*item);
            else if (item->content_type == ContentKind::File)
                save_file_content();
            else
                save_text_content();
            return;
        }
        shown.detail_item.reset();
    }
    const std::optional<ClipboardGroup> group = lists_.current_group_info();
    const bool launch = group && group->group_type == kLaunchType;
    // Images are saved only into an ordinary group that was found. In a launch group the link key
    // leads to the text save and any other kind to the file save; a group whose record is not
    // found falls back to the text save.
    if (content_kind_ == content_kind_key(ContentKind::Image) && group && !launch)
        image_form_.start_save(shown.current_group, typed_title());
    else if (!group)
        save_text_content();
    else if (launch)
        content_kind_ == kManageLinkKind ? save_text_content() : save_file_content();
    else if (content_kind_ == content_kind_key(ContentKind::File))
        save_file_content();
    else
        save_text_content();
}

// Serves new items and edits alike, since detail_item is passed along. A failed save returns
// before any field is cleared, so the user can try again with the same input.
void ManageContentForm::save_file_content()
{
    const QString path = file_form_.path();
    if (path.isEmpty()) {
        show_manage_message(context_.window, "Hint", "Please select a file");
        return;
    }
    const ManageSelection& shown = context_.selection;
    const SaveResult result =
        save_file_item(*context_.store, shown.detail_item, shown.current_group.value_or(0), path, typed_title());
    if (!result.ok) {
        show_save_error(result.error);
        return;
    }
    // The fields are emptied for the next item only after a new one; an edit keeps showing what
    // was saved.
    if (result.action == u"created") {
        if (title_edit_)
            title_edit_->clear();
        file_form_.clear_path();
    }
    after_content_saved(result.action, result.id);
}

void ManageContentForm::save_text_content()
{
    // Unlike a title, content loses tabs and line breaks at its ends too. A missing edit counts as
    // empty content and ends in the same message.
    const QString content = content_edit_ ? content_edit_->text().trimmed() : QString();
    if (content.isEmpty()) {
        show_manage_message(context_.window, "Hint", "Please enter content");
        return;
    }
    const ManageSelection& shown = context_.selection;
    // content_kind_ describes the form for new items and may still be the link key while an
    // ordinary text item is edited, so the link test applies only without a detail_item.
    if (!shown.detail_item && content_kind_ == u"link" && !is_savable_link(content)) {
        show_manage_message(context_.window, "Hint", "Please enter a valid link");
        return;
    }
    const SaveResult result =
        save_text_item(*context_.store, shown.detail_item, shown.current_group.value_or(0), content, typed_title());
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

// The refresh comes before the scroll because the new row has to be in the list to be scrolled to.
// An edit leaves the scroll position alone.
void ManageContentForm::after_content_saved(const QString& action, std::optional<qint64> item_id)
{
    context_.frame.announce_content_added(context_.selection.current_group.value_or(0));
    context_.frame.announce_data_changed();
    lists_.refresh_contents();
    if (action != u"created")
        return;
    if (item_id)
        items_.scroll_to(*item_id);
}

void ManageContentForm::save_image_edit(const ClipboardItem& item)
{
    // A false result ends the save with no announcement and no refresh.
    if (!image_form_.save_item_edit(item, typed_title()))
        return;
    context_.frame.announce_content_added(context_.selection.current_group.value_or(0));
    context_.frame.announce_data_changed();
    lists_.refresh_contents();
}

// The group saved into is passed in because the selection may have moved on. If an image went into
// group 7 while group 9 is now shown, the change is announced for 7 and the list of 9 is left as
// it is.
void ManageContentForm::after_image_saved(qint64 item_id, qint64 group_id)
{
    context_.frame.announce_content_added(group_id);
    context_.frame.announce_data_changed();
    const ManageSelection& shown = context_.selection;
    if (shown.released || shown.current_group != group_id)
        return;
    lists_.refresh_contents();
    items_.scroll_to(item_id);
    // The form is cleared only if it is still the one for a new image. An item opened for editing,
    // or a form of another kind, may hold a title the user is typing.
    if (shown.detail_mode == u"content" && !shown.detail_item &&
        content_kind_ == content_kind_key(ContentKind::Image)) {
        image_form_.set_chosen_image(QImage());
        if (title_edit_)
            title_edit_->clear();
    }
}

// Any error code other than the two named ones is reported as a failed update.
void ManageContentForm::show_save_error(const QString& error)
{
    if (error == u"move_to_group_failed")
        show_manage_message(context_.window, "Failed", "Failed to move to group");
    else if (error == u"add_content_failed")
        show_manage_message(context_.window, "Failed", "Failed to add content");
    else
        show_manage_message(context_.window, "Failed", "Failed to update content");
}

} // namespace velqa::clipboard
