#pragma once
// What the parts of a pin window ask of it, each part its own few calls (as CanvasHost is for the
// canvas view). PinWindow implements them and hands each part its host when it makes the part;
// a part never sees the whole window. GUI thread.

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

class QWidget;

namespace velqa {

class CanvasView;
class PinCanvas;
class ImageTransform;
class PinContent;
class ToolSettingsManager;

// How long the pin's indicator words stay, unless a caller asks for another time.
inline constexpr int PIN_INDICATOR_MS = 1000;

// The pin toolbar: the canvas its tools and styles drive, and the pointer over the toolbar, which
// keeps it shown like the pointer over the pin.
class PinToolbarPartHost {
  public:
    virtual PinCanvas* canvas() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual void set_toolbar_engaged(bool engaged) = 0;

  protected:
    ~PinToolbarPartHost() = default;
};

// Copying, saving and uploading: the content with its own output, the rendered image, the
// feedback, the store and the window the dialogs belong to.
class PinOutputHost {
  public:
    virtual bool is_closing() const = 0;
    virtual PinContent& content() const = 0;
    // The image with its annotations, a drawing tool suspended meanwhile.
    virtual QImage rendered_image() = 0;
    virtual void show_indicator(const QString& text, int ms = PIN_INDICATOR_MS) = 0;
    virtual ToolSettingsManager* settings_store() const = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinOutputHost() = default;
};

// The mouse bindings: the modes that hold them off, the view they draw the region band over,
// and what a gesture or a bound click ends in.
class PinMouseHost {
  public:
    virtual bool is_closing() const = 0;
    virtual bool drawing_active() const = 0;
    virtual bool in_thumbnail_mode() const = 0;
    virtual ToolSettingsManager* settings_store() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual QWidget* host_widget() = 0;
    // The window move stops (a double click took the press).
    virtual void end_drag() = 0;
    // The lock refuses a move with its hint; true when it did.
    virtual bool lock_refuses_move() = 0;
    virtual void enter_thumbnail_region(const QRectF& scene_rect) = 0;
    virtual void drag_content_out(QPoint press_global) = 0;
    // The pin command of a bound click (see pin_commands).
    virtual void run_mouse_command(QStringView action, std::optional<QPoint> global) = 0;

  protected:
    ~PinMouseHost() = default;
};

// Thumbnail mode: the window it shrinks, the view it fits, the picture's size, and the parts that
// step aside while the pin is a thumbnail.
class PinThumbnailHost {
  public:
    virtual bool is_closing() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual PinCanvas* canvas() const = 0;
    virtual QSize base_size() const = 0;
    virtual QWidget* host_widget() = 0;
    // Drawing, the toolbar and the recognised text's layer step aside.
    virtual void thumbnail_entered() = 0;
    // The full pin's view comes back with its text layer.
    virtual void thumbnail_left() = 0;

  protected:
    ~PinThumbnailHost() = default;
};

// The recognised text: the picture it reads as the pin shows it turned, the modes that hold the
// selection off, the feedback, the store, the view's scale and the window a text pin opens beside.
class PinRecognisedTextHost {
  public:
    virtual bool is_closing() const = 0;
    virtual bool drawing_active() const = 0;
    virtual PinContent& content() const = 0;
    virtual const ImageTransform& image_transform() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual void show_indicator(const QString& text, int ms = PIN_INDICATOR_MS) = 0;
    virtual ToolSettingsManager* settings_store() const = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinRecognisedTextHost() = default;
};

} // namespace velqa
