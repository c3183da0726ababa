#pragma once
// Image items made the way the history makes them: the store's listener watches the desktop's
// clipboard, the image is put there, and the item it records is waited for. For the forms that
// show a stored image, which the store takes only from its own capture.
#include "clipboard/clipboard_manager.h"
#include "clipboard/system_clipboard_link.h"
#include "platform/integration.h"
#include "save/image_delivery.h"
#include "wait_until.h"

#include <QImage>

#include <memory>
#include <optional>

namespace velqa::test {

class RecordedImages {
  public:
    explicit RecordedImages(clipboard::ClipboardManager& manager) : manager_(manager)
    {
        manager_.start_monitoring([](const clipboard::ClipboardItem&) {});
    }
    ~RecordedImages() { manager_.stop_monitoring(); }

    // The newest history item with this image's content and an image id, once it is recorded.
    std::optional<clipboard::ClipboardItem> find(const QImage& image)
    {
        const QString key = QStringLiteral("[%1x%2]").arg(image.width()).arg(image.height());
        for (const clipboard::ClipboardItem& item : manager_.history_page(
                 0, 30, key, clipboard::FilterRule{QStringLiteral("image"), {}}, std::nullopt, std::nullopt, false)) {
            if (item.content == key && item.image_id)
                return item;
        }
        return std::nullopt;
    }
    // Copies the image and waits for its item; 0 when none came.
    qint64 record(const QImage& image)
    {
        copy_image_to_clipboard(image);
        std::optional<clipboard::ClipboardItem> item;
        wait_until([&] { return (item = find(image)).has_value(); });
        return item ? item->id : 0;
    }

  private:
    clipboard::ClipboardManager& manager_;
    clipboard::SystemClipboardLink link_{platform::integration().clipboard()};
};

} // namespace velqa::test
