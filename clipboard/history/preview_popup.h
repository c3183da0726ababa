#pragma once
// The floating preview beside a resting pointer or the keyboard cursor's row: the full image of
// an image item, the text of a text item (with its time, source and a colour swatch), or the
// file list of a file item. One per process; it never takes focus and is driven by the window,
// which enables it while shown. It opens once both the delay has passed and the requested image,
// if any, has come back. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/item_preview_requests.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace velqa {
class TextEdit;
}

namespace velqa::clipboard {

class PreviewImageSource;
struct PreviewImageRequest;

class PreviewPopup : public QWidget, public ItemPreviewRequests {
    Q_OBJECT
  public:
    static PreviewPopup* instance();

    // The window's thumbnail loader; without one, images and single files show as text.
    void set_image_source(PreviewImageSource* source);
    void set_enabled(bool enabled);
    bool is_enabled() const { return enabled_; }
    // placement: "auto" (beside the pointer or right of rect) or "left" (left of rect).
    void show_preview(const std::optional<ClipboardItem>& item, QPoint anchor, int delay_ms, const QString& placement,
                      const std::optional<QRect>& rect);
    void hide_preview() override;
    // Fixed colours, lengths at the current interface scale; again when the scale changes.
    void apply_style();

    void show_preview(const ClipboardItem& item, QPoint anchor, int delay_ms, const QString& side,
                      std::optional<QRect> window_frame) override;

    static std::optional<PreviewImageRequest> image_request_for(const ClipboardItem& item);
    // The lines of a file item's list: one file, one folder, or numbered folders.
    static QStringList file_list_lines(const QStringList& paths);

  private:
    PreviewPopup();
    void build_ui();
    void reset();
    void on_delay_elapsed();
    void on_loaded(quint64 request_id, const QImage& image);
    void show_pending();
    bool show_image(const QImage& image);
    void show_text(const ClipboardItem& item);
    void show_file_list(const ClipboardItem& item);
    void show_plain(const QString& text);
    void fit_text();

    QLabel* title_ = nullptr;
    QWidget* separator_ = nullptr;
    QLabel* swatch_ = nullptr;
    TextEdit* text_view_ = nullptr;
    QLabel* image_label_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QPointer<PreviewImageSource> source_;
    std::optional<qint64> shown_id_;
    bool shown_ = false;
    bool enabled_ = false;
    QTimer delay_;
    quint64 request_id_ = 0;
    std::optional<QImage> loaded_;
    bool ready_ = false;
    std::optional<ClipboardItem> pending_;
    QPoint anchor_;
    QString placement_ = QStringLiteral("auto");
    std::optional<QRect> rect_;
};

} // namespace velqa::clipboard
