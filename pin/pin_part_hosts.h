#pragma once
// What the parts of a pin window ask of it, each part its own few calls (as CanvasHost is for the
// canvas view). PinWindow implements them and hands each part its host when it makes the part;
// a part never sees the whole window. GUI thread.

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>

class QWidget;

namespace velqa {

class CanvasView;
class PinCanvas;
class ImageTransform;
class PinContent;
struct PinCommand;
struct PinMenuState;
class PinOCRManager;
class Toolbar;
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
    // Recognised text is selected on the pin (what the click copying it needs).
    virtual bool has_selected_text() const = 0;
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

// Translation: the content that decides whether and how the pin translates, the canvas the layer
// is painted on, the recognition it reads, the toolbar it keeps in step, the drawing tool it sets
// aside while it works and the window the translation window opens beside.
class PinTranslationHost {
  public:
    virtual bool is_closing() const = 0;
    virtual PinContent& content() const = 0;
    virtual PinCanvas* canvas() const = 0;
    virtual QSize base_size() const = 0;
    virtual ToolSettingsManager* settings_store() const = 0;
    virtual PinOCRManager* ocr_manager() const = 0;
    virtual Toolbar* toolbar() = 0; // may be null
    virtual void clear_current_tool() = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinTranslationHost() = default;
};

// The context menu: the window's state it shows, the kind's own rows, the window it opens over,
// and the window a chosen row runs on.
class PinMenuHost {
  public:
    virtual PinMenuState menu_state() const = 0;
    virtual PinContent& content() const = 0;
    virtual QWidget* host_widget() = 0;
    // The row chosen in a menu shown for state.
    virtual void run_menu_row(const PinCommand& row, const PinMenuState& state) = 0;

  protected:
    ~PinMenuHost() = default;
};

// A drag out of the pin: the content that fills it, the store that names and encodes its file,
// and the view (else the window) its preview is taken from.
class PinDragOutHost {
  public:
    virtual PinContent& content() const = 0;
    virtual ToolSettingsManager* settings_store() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinDragOutHost() = default;
};

// What a pin's content asks of its window: the canvas whose background it draws and the view its
// input and drops come through, the sizes and the turn it shows at, the modes that hold its input
// off, the recognition its text feeds, the copy and the feedback it hands over, and the window its
// own dialogs and jobs belong to.
class PinContentHost {
  public:
    virtual bool is_closing() const = 0;
    virtual bool drawing_active() const = 0;
    virtual PinCanvas* canvas() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual QSize base_size() const = 0;
    // From scene to window pixels.
    virtual QSizeF display_scale() const = 0;
    virtual const ImageTransform& image_transform() const = 0;
    virtual ToolSettingsManager* settings_store() const = 0;
    virtual PinOCRManager* ocr_manager() const = 0;
    // The image with its annotations, at base size.
    virtual QImage current_image() const = 0;
    // A new image of another size in place of the pinned one, at the same zoom and corner.
    virtual void replace_base_image(const QImage& image) = 0;
    // The background drawn again for the size the window shows.
    virtual void refresh_background_for_scale() = 0;
    // The selected recognised text copied; false when none is selected.
    virtual bool copy_selected_text() = 0;
    // Text on the clipboard, with its HTML when it has one.
    virtual void copy_text(const QString& plain, const QString& html) = 0;
    virtual void show_indicator(const QString& text, int ms = PIN_INDICATOR_MS) = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinContentHost() = default;
};

// Recognition: the picture it reads (as the pin shows it turned) and the size its lines are placed
// at in the scene, the modes that stop it or hold the selection off, the view the selection works
// on and the window its thread's answer is delivered to.
class PinOCRHost {
  public:
    virtual bool is_closing() const = 0;
    virtual bool drawing_active() const = 0;
    virtual QImage ocr_image() const = 0;
    virtual QSize base_size() const = 0;
    virtual const ImageTransform& image_transform() const = 0;
    virtual CanvasView* canvas_view() const = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinOCRHost() = default;
};

// The bar of a click-through pin: the window move its handle drives, the opacity its slider sets,
// leaving click-through, and the window it sits above.
class PinClickThroughHost {
  public:
    virtual void begin_drag(QPoint global) = 0;
    virtual void drag_to(QPoint global) = 0;
    virtual void end_drag() = 0;
    virtual void set_click_through_opacity(double value) = 0;
    virtual void set_click_through(bool on) = 0;
    virtual QWidget* host_widget() = 0;

  protected:
    ~PinClickThroughHost() = default;
};

} // namespace velqa
