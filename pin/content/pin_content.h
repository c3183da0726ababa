#pragma once
// What a pin shows, behind its window: an image, an animation, a page of text or a page of file
// cards. The window keeps the frame, the zoom, the opacity and the modes; it asks its content to
// draw the canvas background for the size it shows, for the output only the content knows how to
// make and for the input over it. Owned by its pin window, over the pin's context. GUI thread.

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWheelEvent;

namespace velqa {

class AnimationPinContent;
class BackgroundItem;
class FilePinContent;
class PinAnimation;
class PinFileCard;
class PinFileSelection;
class PinContext;
class PinTextContent;
class TextPinContent;
class ToolSettingsManager;
struct DragOutContent;
struct PinMenuState;
struct QuickSaveResult;
struct SaveOptions;

class PinContent : public QObject {
  public:
    explicit PinContent(const PinContext& context, QPixmap pixmap = {});
    ~PinContent() override;
    PinContent(const PinContent&) = delete;
    PinContent& operator=(const PinContent&) = delete;

    // The full-size picture behind the pin; null for a page drawn afresh for every size.
    virtual QPixmap pixmap() const { return pixmap_; }
    // The same pixels for one comparison, without keeping them at hand.
    virtual QImage compared_image() const { return pixmap_.toImage(); }
    virtual QSize pixmap_size() const { return pixmap_.size(); }
    // Whether the content holds its pixels packed only, nothing unpacked beside the window's surface.
    virtual bool pixels_packed() const { return false; }
    // Draws the background for the window's display size, unless it shows that size already.
    virtual void refresh_background() = 0;
    // A copy of the picture at the size the window first shows, made off the GUI thread: shown
    // in place of a scaling of its own when it has that size (see pin_first_copy).
    virtual void show_first_copy(QImage) {}
    void invalidate_background() { background_valid_ = false; }
    // The content at a scale, for an output that draws the annotations over it.
    virtual QPixmap render_pixmap(double scale) const;
    // Whether an output takes a picture of the content's own (render_output) rather than the
    // window's size of it.
    virtual bool renders_own_output() const { return false; }
    // That picture at a scale with the annotations (drawn over a clear background at the window's
    // size and that scale) laid where the window shows them; null when it cannot be had.
    virtual QImage render_output(double, const QImage&) const { return {}; }
    // Why no picture of the content can be written in the format, in words; none when it can.
    virtual std::optional<QString> picture_refusal(double, const QString&, const SaveOptions&) const
    {
        return std::nullopt;
    }
    // The pin closes: the work in flight stops and the picture goes.
    virtual void shutdown();

    // What the pin offers with this content.
    virtual bool recognises_on_open() const { return false; }
    virtual bool selects_recognised_text() const { return true; }
    virtual bool takes_annotations() const { return true; }

    // The output the content makes its own way; false leaves it to the pin's rendered image.
    virtual bool copy() { return false; }
    virtual bool copy_own_text() { return false; }
    // The selection copied the content's own way (more than the text layer holds); false leaves
    // it to the text layer.
    virtual bool copy_selected_text() { return false; }
    virtual bool save() { return false; }
    virtual std::optional<QuickSaveResult> quick_save(ToolSettingsManager& settings);
    // The picture uploaded instead of the rendered image.
    virtual std::optional<QImage> upload_frame() const;

    // What the kind tells the context menu (its kind, its playback, its page, its selection).
    virtual void describe(PinMenuState&) const {}
    // The kind's own rows at the top of the menu, for the pointer at global.
    virtual void add_menu_rows(QMenu*, QPoint) {}
    // What a drag out of the pin pressed at global offers (see pin_drag_out); the scene rectangle
    // the preview shows, empty for the whole view. An image offers the selected recognised text
    // under the press, else itself.
    virtual QRectF fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base);

    // The input over the content, before the pin's own handling.
    virtual bool handle_key(QKeyEvent*) { return false; }
    // A key the content takes before the text selection sees it.
    virtual bool handle_key_before_selection(QKeyEvent*) { return false; }
    // A wheel without modifiers the content uses itself (a page that scrolls).
    virtual bool handle_plain_wheel(QWheelEvent*) { return false; }
    virtual bool takes_press(const QMouseEvent*) const { return false; }
    virtual void click(QPoint, Qt::KeyboardModifiers) {}
    virtual void double_click(QPoint) {}
    virtual void focus_changed() {}
    virtual void window_resized() {}

    // The kinds, for the callers that act on one of them: none for another kind.
    virtual AnimationPinContent* animation_content() { return nullptr; }
    virtual TextPinContent* text_page() { return nullptr; }
    virtual FilePinContent* files() { return nullptr; }
    // What the callers of one kind read most: the playback, the page, the cards and their selection.
    virtual PinAnimation* animation() const { return nullptr; }
    virtual const PinTextContent* text() const { return nullptr; }
    virtual const PinFileCard* file_card() const { return nullptr; }
    virtual PinFileSelection* file_selection() const { return nullptr; }

    // The pixel size the background was last drawn for; none before the first.
    std::optional<QSize> drawn_background_size() const
    {
        return background_valid_ ? std::optional<QSize>(background_size_) : std::nullopt;
    }

  protected:
    BackgroundItem* background() const;
    // The pixel size the base image shows at in the window, turned with it; none while the
    // window shows no background yet.
    std::optional<QSize> shown_image_size() const;
    // Whether the background shows this size already; records it as shown otherwise.
    bool shows_size(QSize size);
    QSize background_size() const { return background_size_; }

    const PinContext& context_;
    QPixmap pixmap_;

  private:
    QSize background_size_;
    bool background_valid_ = false;
};

// The log line of a pin's content saved to a file.
void log_pin_save(bool ok, const QString& path);

} // namespace velqa
