/*
 * Serves two forms, one for a new image and one for an image already stored. A new image is not
 * written to the store directly: start_save puts it on the system clipboard, and a timer looks
 * through the history until a record with the same size text and a recent enough time turns up.
 * finish_save then gives that record its title and moves it to the chosen group. One save can be
 * pending at a time, and save_allowed goes out as false when it starts and as true when the
 * polling ends, whether or not the record was found.
 */
#include "clipboard/manage/manage_image_form.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/history_image_saver.h"
#include "clipboard/item_text_edit.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/image_drop_zone.h"
#include "clipboard/manage/manage_context.h"
#include "save/image_delivery.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace velqa::clipboard {

namespace {

// Used for the deadline because a steady clock does not jump when the system time is changed.
qint64 image_form_steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The text that stands for an image in its item's content: 800 by 600 pixels gives "[800x600]".
// find_recorded compares it for equality, so the format must stay the same as in the recorded
// items.
QString image_form_content_key(const QSize& size)
{
    return QStringLiteral("[%1x%2]").arg(size.width()).arg(size.height());
}

// Compares whole seconds because request_time is in seconds. A request at 100.7 is kept as 100, so
// a record from 100.9 counts and one from 99.9 does not. An invalid time never counts.
bool image_form_recorded_since(const QDateTime& time, qint64 request_time)
{
    return time.isValid() && time.toSecsSinceEpoch() >= request_time;
}

} // namespace

ManageImageForm::ManageImageForm(ClipboardManager* store, QWidget* window)
    : QObject(window), store_(store), window_(window), poll_timer_(new QTimer(this))
{
    // With the 3000 ms that start_save allows, this makes about twenty looks at the history. The
    // timer runs only while a save is pending.
    poll_timer_->setInterval(150);
    connect(poll_timer_, &QTimer::timeout, this, &ManageImageForm::poll_pending);
}

// Takes source texts and translates both here, so callers pass plain literals.
void ManageImageForm::show_message(const char* title, const char* text)
{
    StandardDialog::showMessage(window_, manage_tr(title), manage_tr(text));
}

// With monitoring off, the drop zone and both buttons are disabled and the hint says why: a new
// image reaches the store only through the history, so a save could not find its record. The title
// field stays usable.
ItemTitleEdit* ManageImageForm::build_new_form(QWidget* page, QVBoxLayout* layout, bool monitoring)
{
    layout->addWidget(make_section_label(manage_tr("Title (Optional)"), false));
    auto* title_edit = new ItemTitleEdit(page);
    title_edit->setPlaceholderText(manage_tr("Enter title..."));
    layout->addWidget(title_edit);
    layout->addWidget(make_section_label(manage_tr("Image"), true));
    auto* zone = new ImageDropZone(manage_tr("Drag an image here"), page);
    zone->setEnabled(monitoring);
    connect(zone, &ImageDropZone::image_dropped, this, &ManageImageForm::set_chosen_image);
    layout->addWidget(zone);
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    auto* paste_button = new PushButton(manage_tr("Paste from Clipboard"), page);
    auto* file_button = new PushButton(manage_tr("Choose Image File"), page);
    connect(paste_button, &QPushButton::clicked, this, &ManageImageForm::paste_image_from_clipboard);
    connect(file_button, &QPushButton::clicked, this, &ManageImageForm::choose_image_file);
    for (PushButton* button : {paste_button, file_button}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(monitoring);
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(make_hint_label(
        monitoring
            ? manage_tr(
                  "The image is saved through clipboard history, so it will replace what is currently on the clipboard")
            : manage_tr("Turn on clipboard history first: images are saved through it")));
    layout->addStretch();
    title_edit_ = title_edit;
    drop_zone_ = zone;
    paste_button_ = paste_button;
    return title_edit;
}

ItemTitleEdit* ManageImageForm::build_item_form(QWidget* page, QVBoxLayout* layout, const ClipboardItem& item)
{
    // A missing or empty image id, missing bytes and bytes that do not decode all end in a null
    // image. The form is still built then, with a hint in place of the preview and the three
    // actions disabled, so the title can still be edited.
    const std::optional<QByteArray> bytes =
        item.image_id && !item.image_id->isEmpty() ? store_->image_bytes(*item.image_id) : std::nullopt;
    const QImage image = bytes && !bytes->isEmpty() ? QImage::fromData(*bytes) : QImage();
    shown_item_ = item.id;
    // Kept for save_item_edit, which writes the item's size text from it; without an image there
    // is no size and the old content is kept.
    stored_size_ = image.isNull() ? std::nullopt : std::optional<QSize>(image.size());
    layout->addWidget(make_section_label(manage_tr("Title (Optional)"), false));
    auto* title_edit = new ItemTitleEdit(page);
    title_edit->setPlaceholderText(manage_tr("Enter title..."));
    title_edit->set_text(item.title.value_or(QString()));
    layout->addWidget(title_edit);
    layout->addWidget(make_section_label(manage_tr("Image"), true));
    title_edit_ = title_edit;
    if (image.isNull()) {
        layout->addWidget(make_hint_label(manage_tr("The original image is no longer available")));
    } else {
        auto* preview = new ImagePreview(image, page, 340);
        preview->setToolTip(manage_tr("Double-click to pin it on screen"));
        connect(preview, &ImagePreview::double_clicked, this, &ManageImageForm::pin_current_image);
        layout->addWidget(preview);
        preview_ = preview;
        // Joined into one line such as "800 × 600 · PNG · " and the byte size, followed by the
        // source app if one is known.
        QStringList facts = {QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()), QStringLiteral("PNG"),
                             format_byte_size(bytes ? bytes->size() : 0)};
        if (item.source_app && !item.source_app->isEmpty())
            facts << manage_tr("From {app}").replace(QLatin1String("{app}"), *item.source_app);
        layout->addWidget(make_hint_label(facts.join(QStringLiteral(" · "))));
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    // Each label is paired with the method its button calls, so the loop below creates, enables
    // and connects the three alike.
    const std::pair<const char*, void (ManageImageForm::*)()> actions[] = {
        {QT_TRANSLATE_NOOP("ManageDialog", "Copy"), &ManageImageForm::copy_current_image},
        {QT_TRANSLATE_NOOP("ManageDialog", "Pin to Screen"), &ManageImageForm::pin_current_image},
        {QT_TRANSLATE_NOOP("ManageDialog", "Save As..."), &ManageImageForm::save_current_image_as}};
    for (const auto& action : actions) {
        auto* button = new PushButton(manage_tr(action.first), page);
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(!image.isNull());
        connect(button, &QPushButton::clicked, this, action.second);
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return title_edit;
}

// Drops what belongs to the widgets and the shown item, after which current_image_item gives
// nothing. The chosen image and a pending save are kept, so a save that has started still runs to
// its end after the form is gone.
void ManageImageForm::forget_form()
{
    forget_widgets(drop_zone_, paste_button_, preview_);
    title_edit_.clear();
    shown_item_.reset();
    stored_size_.reset();
}

// A null image takes the choice back. Otherwise a deep copy is kept, so the choice does not depend
// on pixel memory held by the caller.
void ManageImageForm::set_chosen_image(const QImage& image)
{
    if (image.isNull())
        chosen_image_.reset();
    else
        chosen_image_ = image.copy();
    // The zone exists only in the form for a new image, while the choice is kept either way.
    if (drop_zone_)
        show_drop_zone_image(drop_zone_, chosen_image_);
}

void ManageImageForm::paste_image_from_clipboard()
{
    const QImage image = system_clipboard_image();
    if (image.isNull()) {
        show_message("Hint", "There is no image on the clipboard");
        return;
    }
    set_chosen_image(image);
}

void ManageImageForm::choose_image_file()
{
    const QString path =
        get_open_file_name(window_, manage_tr("Choose Image File"), QString(),
                           manage_tr("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff *.ico)"))
            .first;
    // An empty path means the dialog was cancelled, which needs no message. Here and for an
    // unreadable file the earlier choice stays.
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (image.isNull()) {
        show_message("Hint", "This file could not be opened as an image");
        return;
    }
    set_chosen_image(image);
}

// Reads the item from the store on each call instead of keeping a copy, so an item that was
// deleted since the form was built, or is not an image, gives nothing to the actions that use it.
std::optional<ClipboardItem> ManageImageForm::current_image_item() const
{
    if (!shown_item_)
        return std::nullopt;
    std::optional<ClipboardItem> item = store_->item(*shown_item_);
    if (!item || item->content_type != ContentKind::Image)
        return std::nullopt;
    return item;
}

void ManageImageForm::copy_current_image()
{
    const QImage image = load_item_image(*store_, current_image_item());
    if (!image.isNull())
        copy_image_to_clipboard(image.copy());
}

void ManageImageForm::pin_current_image()
{
    if (const std::optional<ClipboardItem> item = current_image_item())
        create_pin_from_clipboard_item(item->id, store_, window_, std::nullopt);
}

void ManageImageForm::save_current_image_as()
{
    save_item_image_as(window_, *store_, current_image_item());
}

// With a stored size of 800 by 600 the content written is "[800x600]". A failure is shown here and
// returned as false, so the caller need not report it again.
bool ManageImageForm::save_item_edit(const ClipboardItem& item, const std::optional<QString>& title)
{
    // Only the text that names the image follows its size; the stored image stays.
    const QString content = stored_size_ ? image_form_content_key(*stored_size_) : item.content;
    if (store_->update_item(item.id, content, title))
        return true;
    show_message("Failed", "Failed to update content");
    return false;
}

void ManageImageForm::start_save(std::optional<qint64> group_id, const std::optional<QString>& title)
{
    if (!chosen_image_) {
        show_message("Hint", "Please choose an image first");
        return;
    }
    // A second request while one is pending is ignored, so the first keeps its target, title and
    // deadline.
    if (pending_)
        return;
    PendingSave pending;
    pending.target_group = group_id;
    pending.title = title;
    pending.content_key = image_form_content_key(chosen_image_->size());
    // Taken before the image is copied to the clipboard, so the record that the copy leads to
    // cannot be older than the request.
    pending.request_time = QDateTime::currentSecsSinceEpoch();
    // On the steady clock: a request at 10000 ms gives up at the first poll at or after 13000 ms.
    pending.deadline = image_form_steady_ms() + 3000;
    pending_ = pending;
    // Focus moves to the title before save_allowed(false) goes out, so it does not rest on a
    // button that a listener may disable.
    if (title_edit_)
        title_edit_->setFocus();
    emit save_allowed(false);
    copy_image_to_clipboard(chosen_image_->copy());
    poll_timer_->start();
}

void ManageImageForm::poll_pending()
{
    if (!pending_) {
        poll_timer_->stop();
        return;
    }
    // The history is searched before the deadline is checked, so a record that appears just before
    // the last poll is still used.
    const std::optional<ClipboardItem> item = find_recorded(*pending_);
    if (!item && image_form_steady_ms() < pending_->deadline)
        return;
    poll_timer_->stop();
    // The request is copied and cleared, and the timer stopped, before finish_save or the message
    // runs. Both can open a dialog that keeps handling events, and a poll during it would
    // otherwise finish the same save twice.
    const PendingSave pending = *pending_;
    pending_.reset();
    emit save_allowed(true);
    if (item)
        finish_save(*item, pending);
    else
        show_message("Failed", "The image was not recorded. Make sure clipboard history is turned on.");
}

std::optional<ClipboardItem> ManageImageForm::find_recorded(const PendingSave& pending) const
{
    // The kind filter and the search text narrow the query to a page of 30 items. The loop then
    // asks for exactly equal content and for an update no older than the request, so an older
    // image of the same size is passed over.
    const FilterRule images{content_kind_name(ContentKind::Image), std::nullopt};
    for (const ClipboardItem& item :
         store_->history_page(0, 30, pending.content_key, images, std::nullopt, std::nullopt, false)) {
        if (item.content == pending.content_key && image_form_recorded_since(item.updated_at, pending.request_time))
            return item;
    }
    return std::nullopt;
}

// Without a target group, or when that group has been deleted while the save was pending, there is
// nothing to move and image_saved is not emitted.
void ManageImageForm::finish_save(const ClipboardItem& item, const PendingSave& pending)
{
    if (!pending.target_group)
        return;
    const QList<ClipboardGroup> groups = store_->groups();
    std::optional<ClipboardGroup> target;
    for (const ClipboardGroup& group : groups) {
        if (group.id == *pending.target_group)
            target = group;
    }
    if (!target)
        return;
    // An image the history already held keeps the group it had; a new one has none yet.
    std::optional<ClipboardGroup> present;
    // A record created before the request but updated since is one the history already had. For a
    // request at 100, created_at 40 starts the search through the groups, while created_at 100
    // skips it.
    if (!image_form_recorded_since(item.created_at, pending.request_time)) {
        for (const ClipboardGroup& group : groups) {
            // The high limit is there to read the group's items in one call; the search stops at
            // the first group that holds the image.
            const QList<ClipboardItem> members = store_->group_items(group.id, 0, 100000);
            if (std::any_of(members.cbegin(), members.cend(),
                            [&](const ClipboardItem& member) { return member.id == item.id; })) {
                present = group;
                break;
            }
        }
    }
    // Asked only when the image would leave another group. Declining returns before the title and
    // the group are changed.
    if (present && present->id != target->id &&
        !StandardDialog::askYesNo(window_, manage_tr("Image Already Saved"),
                                  manage_tr("This image is already in \"{group}\". Move it to \"{target}\"?")
                                      .replace(QLatin1String("{group}"), present->name)
                                      .replace(QLatin1String("{target}"), target->name)))
        return;
    // The content is passed back unchanged because update_item takes it together with the title;
    // without a title the stored one is left alone.
    if (pending.title)
        store_->update_item(item.id, item.content, pending.title);
    // An image already in the target group needs no move, and image_saved is still emitted for it.
    // A failed move is reported and emits nothing.
    if (!(present && present->id == target->id) && !store_->move_item_to_group(item.id, target->id)) {
        show_message("Failed", "Failed to move to group");
        return;
    }
    emit image_saved(item.id, target->id);
}

QPushButton* ManageImageForm::paste_button() const
{
    return paste_button_;
}

} // namespace velqa::clipboard
