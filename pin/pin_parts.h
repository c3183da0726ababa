#pragma once
// The parts a pin window is made of, made by the window over its context in this order and gone
// in the reverse one: what the pin's commands run on, and what the mouse bindings, which run them,
// reach; and the narrower frames of what only one of the window's own parts asks of it (the rows,
// the thumbnail, the click-through bar). GUI thread.

#include <QPoint>

#include <memory>

namespace velqa {

struct ImageTransform;
class PinContext;
class PinMouseBindings;
class PinOutput;
class PinRecognisedText;
class PinThumbnailState;
class PinToolbarHolder;
class PinWindowTranslation;

// What only the window's own rows (its geometry and modes) and the mouse bindings that run rows ask
// the window itself to do; what the parts share is the context's PinFrame.
class PinCommandFrame {
  public:
    // The size the picture has at 100 %, where the window stands.
    virtual void reset_size() = 0;
    // Quarter turns and mirrors of the shown image: the window turns about its centre.
    virtual void set_image_transform(const ImageTransform& transform) = 0;
    virtual void set_locked(bool on) = 0;
    virtual void set_border(bool on) = 0;
    virtual void set_annotations_hidden(bool hidden) = 0;
    // Whether the pointer is still over the pin (after a drag out).
    virtual void recheck_pointer() = 0;

  protected:
    ~PinCommandFrame() = default;
};

// What only the thumbnail's part asks the window: the mode was entered or left, so that drawing,
// the toolbar and the text layer step aside, or the full view comes back.
class PinThumbnailFrame {
  public:
    virtual void thumbnail_changed(bool entered) = 0;

  protected:
    ~PinThumbnailFrame() = default;
};

// What only the click-through bar asks the window: the move its handle starts and leads (its end
// is the shared frame's) and the opacity its slider sets.
class PinClickThroughFrame {
  public:
    virtual void begin_drag(QPoint global) = 0;
    virtual void drag_to(QPoint global) = 0;
    virtual void set_click_through_opacity(double value) = 0;

  protected:
    ~PinClickThroughFrame() = default;
};

struct PinParts {
    PinParts(PinContext& context, PinCommandFrame& frame);
    ~PinParts();
    PinParts(const PinParts&) = delete;
    PinParts& operator=(const PinParts&) = delete;

    PinContext& context;
    // The window's own rows' asks; a part's shared ones go through context.frame.
    PinCommandFrame& frame;
    // The recognition, the selection over the recognised lines, "Pin as text".
    std::unique_ptr<PinRecognisedText> recognition;
    // Copying, saving, quick saving and uploading.
    std::unique_ptr<PinOutput> output;
    // The translate command, in the translation window or painted over the image.
    std::unique_ptr<PinWindowTranslation> translation;
    // The toolbar with its rule and the hover buttons.
    std::unique_ptr<PinToolbarHolder> toolbar;
    std::unique_ptr<PinThumbnailState> thumbnail;
    std::unique_ptr<PinMouseBindings> mouse;
};

} // namespace velqa
