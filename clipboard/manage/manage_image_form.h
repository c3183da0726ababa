#pragma once
// The manage dialog's image forms. A new image, taken from a drop, the system clipboard or a
// file, is saved through the clipboard history, whose capture records it; the form then finds
// it there and moves it into the group it was added from. An existing image item shows its
// preview, its facts and the actions Copy, Pin to Screen and Save As. The forms are built into
// the dialog's detail column and their widgets go with that column's next form. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/manage/image_drop_zone.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>

class QPushButton;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace velqa::clipboard {

class ItemTitleEdit;
class ClipboardManager;

class ManageImageForm : public QObject {
    Q_OBJECT
  public:
    struct PendingSave {
        std::optional<qint64> target_group;
        std::optional<QString> title;
        QString content_key;     // "[<width>x<height>]", the content the history gives an image
        qint64 request_time = 0; // UTC seconds
        qint64 deadline = 0;     // steady-clock milliseconds
    };

    // window: the parent of the file chooser, the questions and the messages.
    ManageImageForm(ClipboardManager* store, QWidget* window);

    // Both forms add their widgets to layout as children of page and return their title field.
    ItemTitleEdit* build_new_form(QWidget* page, QVBoxLayout* layout, bool monitoring);
    ItemTitleEdit* build_item_form(QWidget* page, QVBoxLayout* layout, const ClipboardItem& item);
    // The form's widgets are about to go: their late signals are not heard.
    void forget_form();

    void set_chosen_image(const QImage& image);
    void paste_image_from_clipboard();
    void choose_image_file();
    void copy_current_image();
    void pin_current_image();
    void save_current_image_as();
    // The shown item's title rewritten (the text that names it follows its stored size); false,
    // with the message shown, when the store refused.
    bool save_item_edit(const ClipboardItem& item, const std::optional<QString>& title);
    // Puts the chosen image on the clipboard for the history to record, for group_id.
    void start_save(std::optional<qint64> group_id, const std::optional<QString>& title);

    const std::optional<QImage>& chosen_image() const { return chosen_image_; }
    const std::optional<PendingSave>& pending_save() const { return pending_; }
    ImageDropZone* drop_zone() const { return drop_zone_; }
    QPushButton* paste_button() const;
    ImagePreview* preview() const { return preview_; }
    QTimer* poll_timer() const { return poll_timer_; }

  signals:
    // A save began (false) or ended (true): the form's Save button follows.
    void save_allowed(bool allowed);
    // The recorded image now stands in group_id.
    void image_saved(qint64 item_id, qint64 group_id);

  private:
    std::optional<ClipboardItem> current_image_item() const;
    void poll_pending();
    std::optional<ClipboardItem> find_recorded(const PendingSave& pending) const;
    void finish_save(const ClipboardItem& item, const PendingSave& pending);
    void show_message(const char* title, const char* text);

    ClipboardManager* store_;
    QWidget* window_;
    QPointer<ImageDropZone> drop_zone_;
    QPointer<QPushButton> paste_button_;
    QPointer<ImagePreview> preview_;
    QPointer<ItemTitleEdit> title_edit_;
    std::optional<QImage> chosen_image_;
    // The item the item form shows, read again for each action.
    std::optional<qint64> shown_item_;
    std::optional<QSize> stored_size_;
    std::optional<PendingSave> pending_;
    QTimer* poll_timer_;
};

} // namespace velqa::clipboard
