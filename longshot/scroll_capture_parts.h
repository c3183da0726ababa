#pragma once
// The parts a scrolling capture is made of, made by the window over its context in this order
// and gone in the reverse one: what the toolbar's buttons, the mouse bindings and the window's
// own events reach. A part reaches another one only when it acts, never while it is made. GUI
// thread.

#include <memory>

namespace velqa {

class ScrollAutoScroll;
class ScrollContext;
class ScrollControls;
class ScrollEdgeExtension;
class ScrollFrameSource;
class ScrollGlobalInput;
class ScrollHandOver;
class ScrollOutput;
class ScrollPreviewCard;
class ScrollStitchDriver;
class ScrollWindowPlacement;

struct ScrollParts {
    explicit ScrollParts(ScrollContext& context);
    ~ScrollParts();
    ScrollParts(const ScrollParts&) = delete;
    ScrollParts& operator=(const ScrollParts&) = delete;

    ScrollContext& context;
    // The stitcher on its thread and what its answers change.
    std::unique_ptr<ScrollStitchDriver> stitching;
    // The automatic scrolling and its toolbar button.
    std::unique_ptr<ScrollAutoScroll> auto_scroll;
    // The grabs: on a change of the region, after the page settled, the first and the last one.
    std::unique_ptr<ScrollFrameSource> frames;
    // Dragging an edge of the border outward over more of the page.
    std::unique_ptr<ScrollEdgeExtension> edges;
    // The mouse bindings over the region and the Shift key of the horizontal mode.
    std::unique_ptr<ScrollGlobalInput> input;
    // Copying and saving the result, and the actions the bindings name.
    std::unique_ptr<ScrollOutput> output;
    // The result pinned, recognised or translated.
    std::unique_ptr<ScrollHandOver> hand_over;
    // The floating toolbar, its direction and its crop.
    std::unique_ptr<ScrollControls> controls;
    // The preview card and the hint badge on it.
    std::unique_ptr<ScrollPreviewCard> preview;
    // The window kept over the captured area, its companions beside it.
    std::unique_ptr<ScrollWindowPlacement> placement;
};

} // namespace velqa
