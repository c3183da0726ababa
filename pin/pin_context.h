#pragma once
// What the parts of a pin window share. The window owns one and hands it by reference to every
// part it makes, so that no part sees the window: the window itself as the parent of the parts'
// widgets, dialogs and jobs; the store; what the window made (the canvas, its view, the one content,
// the recognition, the toolbar, the indicator); the picture's size, its turn and the scale it shows
// at; and the window's modes, each answered here once. The window writes this state (the thumbnail
// mode its part, the toolbar the part that makes it); the parts read it. What the parts ask the
// window itself to do goes through PinFrame. GUI thread.

#include "pin/image_transform.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace velqa {

class CanvasView;
class PinCanvas;
class PinContent;
class PinIndicator;
class PinOCRManager;
class Toolbar;
class ToolSettingsManager;

// How long the pin's indicator words stay, unless a caller asks for another time.
inline constexpr int PIN_INDICATOR_MS = 1000;

struct PinModes {
    // The pin is going: nothing starts any more.
    bool closing = false;
    // A drawing tool other than the cursor is current.
    bool drawing = false;
    bool thumbnail = false;
    bool click_through = false;
    bool locked = false;
    // The frame around the pin while it is not locked.
    bool border = true;
    // The drawing items kept but not shown, in the view and every export.
    bool annotations_hidden = false;
};

// What more than one of the parts asks the window itself to do: the end of its move (the
// click-through bar's handle, a bound drag), leaving click-through (the bar, the mode's switch),
// its menu (the view's right click, a bound click) and its end (the hover button, the close
// rows). What only one part asks stands on that part's own narrower frame: the window's rows'
// (PinCommandFrame), the content's (PinContentFrame), the click-through bar's
// (PinClickThroughFrame) and the thumbnail's (PinThumbnailFrame).
class PinFrame {
  public:
    virtual void end_drag() = 0;
    virtual void set_click_through(bool on) = 0;
    virtual void show_context_menu(QPoint global) = 0;
    virtual void close_pin() = 0;

  protected:
    ~PinFrame() = default;
};

class PinContext {
  public:
    PinContext(QWidget& window, ToolSettingsManager* settings, PinFrame& frame);
    ~PinContext();
    PinContext(const PinContext&) = delete;
    PinContext& operator=(const PinContext&) = delete;

    // The pin's window: the parent of the parts' widgets, dialogs and jobs, and the window its
    // dialogs and the windows it opens belong to.
    QWidget& window;
    // Null for a pin made without a store (the galleries).
    ToolSettingsManager* const settings;
    PinFrame& frame;

    // Made by the window; the canvas and its view go when the pin closes.
    PinCanvas* canvas = nullptr;
    QPointer<CanvasView> view;
    PinOCRManager* ocr = nullptr;
    // None before the toolbar first shows, and again once a hidden one was let go.
    Toolbar* toolbar = nullptr;
    PinIndicator* indicator = nullptr;

    // The pinned picture's size, the scene's, unturned.
    QSize base_size;
    // From scene to window pixels.
    QSizeF display_scale{1.0, 1.0};
    // How the shown picture is turned and mirrored (the scene stays unturned).
    ImageTransform transform;
    PinModes modes;
    // What the pin shows; the last member, so that it goes first, while the rest is still there.
    std::unique_ptr<PinContent> content;

    // The content plays an animation.
    bool animated() const;
    // The pin or its toolbar is the active window.
    bool is_active() const;
    // The top-level window under the pointer is the pin.
    bool pointer_over() const;

    // A pin setting of the store, its default without one.
    QVariant setting(const QString& key) const;
    void show_indicator(const QString& text, int ms = PIN_INDICATOR_MS) const;
    // The lock holds action off ("move", "click_close", "key_close").
    bool lock_blocks(const QString& action) const;
    void show_lock_hint() const;
    // The lock refuses the action with its hint; true when it did.
    bool lock_refuses(const QString& action) const;

    // The image with its annotations, at base size and the window's pixel ratio, turned as shown.
    QImage current_image() const;
    // The same, a drawing tool suspended meanwhile.
    QImage rendered_image() const;
    // Drawing ends and the toolbar's tool goes back to the cursor.
    void leave_annotation_mode() const;
};

} // namespace velqa
