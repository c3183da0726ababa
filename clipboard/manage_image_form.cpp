// The manage dialog's image forms: a new image, taken from a drop, the system clipboard or a
// file and saved through the clipboard history (whose capture records it, after which it is
// found there and moved into the group), and an existing image item with its preview, its
// facts and the actions Copy, Pin to Screen and Save As.
#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/hint_label.h"
#include "clipboard/history_image_saver.h"
#include "clipboard/image_drop_zone.h"
#include "clipboard/manage_dialog.h"
#include "clipboard/manage_item_list.h"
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

qint64 steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString image_content_key(const QSize& size)
{
    return QStringLiteral("[%1x%2]").arg(size.width()).arg(size.height());
}

bool recorded_since(const QDateTime& time, qint64 request_time)
{
    return time.isValid() && time.toSecsSinceEpoch() >= request_time;
}

} // namespace

void ManageDialog::build_new_image_form(bool monitoring)
{
    detail_layout_->addWidget(make_section_label(tr_text("Title (Optional)"), false));
    auto* title_edit = new LineEdit(detail_content_);
    title_edit->setPlaceholderText(tr_text("Enter title..."));
    detail_layout_->addWidget(title_edit);
    detail_layout_->addWidget(make_section_label(tr_text("Image"), true));
    auto* zone = new ImageDropZone(tr_text("Drag an image here"), detail_content_);
    zone->setEnabled(monitoring);
    connect(zone, &ImageDropZone::image_dropped, this, &ManageDialog::set_chosen_image);
    detail_layout_->addWidget(zone);
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    auto* paste_button = new PushButton(tr_text("Paste from Clipboard"), detail_content_);
    auto* file_button = new PushButton(tr_text("Choose Image File"), detail_content_);
    connect(paste_button, &QPushButton::clicked, this, &ManageDialog::paste_image_from_clipboard);
    connect(file_button, &QPushButton::clicked, this, &ManageDialog::choose_image_file);
    for (PushButton* button : {paste_button, file_button}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(monitoring);
        row->addWidget(button);
    }
    row->addStretch();
    detail_layout_->addLayout(row);
    detail_layout_->addWidget(make_hint_label(
        monitoring
            ? tr_text(
                  "The image is saved through clipboard history, so it will replace what is currently on the clipboard")
            : tr_text("Turn on clipboard history first: images are saved through it")));
    detail_layout_->addStretch();
    title_edit_ = title_edit;
    image_drop_zone_ = zone;
    paste_image_button_ = paste_button;
}

void ManageDialog::build_image_content_form(const ClipboardItem& item, const QImage& image, qint64 stored_bytes)
{
    detail_layout_->addWidget(make_section_label(tr_text("Title (Optional)"), false));
    auto* title_edit = new LineEdit(detail_content_);
    title_edit->setPlaceholderText(tr_text("Enter title..."));
    title_edit->setText(item.title.value_or(QString()));
    detail_layout_->addWidget(title_edit);
    detail_layout_->addWidget(make_section_label(tr_text("Image"), true));
    title_edit_ = title_edit;
    if (image.isNull()) {
        detail_layout_->addWidget(make_hint_label(tr_text("The original image is no longer available")));
    } else {
        auto* preview = new ImagePreview(image, detail_content_, 340);
        preview->setToolTip(tr_text("Double-click to pin it on screen"));
        connect(preview, &ImagePreview::double_clicked, this, &ManageDialog::pin_current_image);
        detail_layout_->addWidget(preview);
        image_preview_ = preview;
        QStringList facts = {QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()), QStringLiteral("PNG"),
                             format_image_byte_size(stored_bytes)};
        if (item.source_app && !item.source_app->isEmpty())
            facts << tr_text("From {app}").replace(QLatin1String("{app}"), *item.source_app);
        detail_layout_->addWidget(make_hint_label(facts.join(QStringLiteral(" · "))));
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    const std::pair<const char*, void (ManageDialog::*)()> actions[] = {
        {QT_TRANSLATE_NOOP("ManageDialog", "Copy"), &ManageDialog::copy_current_image},
        {QT_TRANSLATE_NOOP("ManageDialog", "Pin to Screen"), &ManageDialog::pin_current_image},
        {QT_TRANSLATE_NOOP("ManageDialog", "Save As..."), &ManageDialog::save_current_image_as}};
    for (const auto& action : actions) {
        auto* button = new PushButton(tr_text(action.first), detail_content_);
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(!image.isNull());
        connect(button, &QPushButton::clicked, this, action.second);
        row->addWidget(button);
    }
    row->addStretch();
    detail_layout_->addLayout(row);
    detail_layout_->addStretch();
}

void ManageDialog::set_chosen_image(const QImage& image)
{
    if (image.isNull())
        chosen_image_.reset();
    else
        chosen_image_ = image.copy();
    if (image_drop_zone_)
        show_drop_zone_image(image_drop_zone_, chosen_image_);
}

void ManageDialog::paste_image_from_clipboard()
{
    const QImage image = system_clipboard_image();
    if (image.isNull()) {
        show_message("Hint", "There is no image on the clipboard");
        return;
    }
    set_chosen_image(image);
}

void ManageDialog::choose_image_file()
{
    const QString path =
        get_open_file_name(this, tr_text("Choose Image File"), QString(),
                           tr_text("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff *.ico)"))
            .first;
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (image.isNull()) {
        show_message("Hint", "This file could not be opened as an image");
        return;
    }
    set_chosen_image(image);
}

std::optional<ClipboardItem> ManageDialog::current_image_item()
{
    if (!detail_item_)
        return std::nullopt;
    std::optional<ClipboardItem> item = store_->item(*detail_item_);
    if (!item || item->content_type != ContentKind::Image)
        return std::nullopt;
    return item;
}

void ManageDialog::copy_current_image()
{
    const QImage image = load_item_image(*store_, current_image_item());
    if (!image.isNull())
        copy_image_to_clipboard(image.copy());
}

void ManageDialog::pin_current_image()
{
    if (const std::optional<ClipboardItem> item = current_image_item())
        create_pin_from_clipboard_item(item->id, store_, this, std::nullopt);
}

void ManageDialog::save_current_image_as()
{
    save_item_image_as(this, *store_, current_image_item());
}

void ManageDialog::save_image_edit(const ClipboardItem& item)
{
    const std::optional<QString> title = title_edit_ ? trimmed_or_none(title_edit_->text()) : std::nullopt;
    // Only the text that names the image follows its size; the stored image stays.
    const QString content = stored_image_size_known_ ? image_content_key(stored_image_size_) : item.content;
    if (!store_->update_item(item.id, content, title)) {
        show_message("Failed", "Failed to update content");
        return;
    }
    emit content_added(current_group_.value_or(0));
    emit data_changed();
    refresh_contents();
}

void ManageDialog::start_image_save()
{
    if (!chosen_image_) {
        show_message("Hint", "Please choose an image first");
        return;
    }
    if (pending_image_)
        return;
    PendingImageSave pending;
    pending.target_group = current_group_;
    pending.title = title_edit_ ? trimmed_or_none(title_edit_->text()) : std::nullopt;
    pending.content_key = image_content_key(chosen_image_->size());
    pending.request_time = QDateTime::currentSecsSinceEpoch();
    pending.deadline = steady_ms() + 3000;
    pending_image_ = pending;
    if (title_edit_)
        title_edit_->setFocus();
    save_button_->setEnabled(false);
    copy_image_to_clipboard(chosen_image_->copy());
    image_poll_timer_->start();
}

void ManageDialog::poll_pending_image()
{
    if (!pending_image_) {
        image_poll_timer_->stop();
        return;
    }
    const std::optional<ClipboardItem> item = find_recorded_image(*pending_image_);
    if (!item && steady_ms() < pending_image_->deadline)
        return;
    image_poll_timer_->stop();
    const PendingImageSave pending = *pending_image_;
    pending_image_.reset();
    save_button_->setEnabled(true);
    if (item)
        finish_image_save(*item, pending);
    else
        show_message("Failed", "The image was not recorded. Make sure clipboard history is turned on.");
}

std::optional<ClipboardItem> ManageDialog::find_recorded_image(const PendingImageSave& pending)
{
    const FilterRule images{content_kind_name(ContentKind::Image), std::nullopt};
    for (const ClipboardItem& item :
         store_->history_page(0, 30, pending.content_key, images, std::nullopt, std::nullopt, false)) {
        if (item.content == pending.content_key && recorded_since(item.updated_at, pending.request_time))
            return item;
    }
    return std::nullopt;
}

void ManageDialog::finish_image_save(const ClipboardItem& item, const PendingImageSave& pending)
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
    if (!recorded_since(item.created_at, pending.request_time)) {
        for (const ClipboardGroup& group : groups) {
            const QList<ClipboardItem> members = store_->group_items(group.id, 0, 100000);
            if (std::any_of(members.cbegin(), members.cend(),
                            [&](const ClipboardItem& member) { return member.id == item.id; })) {
                present = group;
                break;
            }
        }
    }
    if (present && present->id != target->id &&
        !StandardDialog::askYesNo(this, tr_text("Image Already Saved"),
                                  tr_text("This image is already in \"{group}\". Move it to \"{target}\"?")
                                      .replace(QLatin1String("{group}"), present->name)
                                      .replace(QLatin1String("{target}"), target->name)))
        return;
    if (pending.title)
        store_->update_item(item.id, item.content, pending.title);
    if (!(present && present->id == target->id) && !store_->move_item_to_group(item.id, target->id)) {
        show_message("Failed", "Failed to move to group");
        return;
    }
    emit content_added(target->id);
    emit data_changed();
    if (released_ || current_group_ != target->id)
        return;
    refresh_contents();
    items_->scroll_to(item.id);
    if (detail_mode_ == u"content" && !detail_item_ && content_kind_ == content_kind_key(ContentKind::Image)) {
        set_chosen_image(QImage());
        if (title_edit_)
            title_edit_->clear();
    }
}

} // namespace velqa::clipboard
