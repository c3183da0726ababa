#pragma once
// The parts a pin window is made of, made by the window over its context in this order and gone
// in the reverse one: what the pin's commands run on, and what the mouse bindings, which run them,
// reach. GUI thread.

#include <memory>

namespace velqa {

class PinContext;
class PinMouseBindings;
class PinOutput;
class PinRecognisedText;
class PinThumbnailState;
class PinToolbarHolder;
class PinWindowTranslation;

struct PinParts {
    explicit PinParts(PinContext& context);
    ~PinParts();
    PinParts(const PinParts&) = delete;
    PinParts& operator=(const PinParts&) = delete;

    PinContext& context;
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
