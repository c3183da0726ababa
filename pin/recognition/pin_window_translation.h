#pragma once
// A pin's translation: the translate command and its choice of the translation window or the
// layer painted over the image, the hand-over from the capture editor, and the layer re-rendered
// for the size the pin shows, each owned here. Text pins always use the window; file and animated
// pins have no translation. Owned by its pin window, over the pin's context. GUI thread.

#include "pin/pin_commands.h"

#include <QList>

#include <memory>

class QAbstractButton;

namespace velqa {

class PinDisplayScaler;
class PinOverlayTranslation;
class PinContext;
class PinTranslator;
class TranslationStrip;
struct OverlayTextBlock;

class PinWindowTranslation {
  public:
    explicit PinWindowTranslation(const PinContext& context);
    ~PinWindowTranslation();
    // The rows of the translate command and of the layer painted over the image.
    static std::span<const PinCommand> commands();
    PinWindowTranslation(const PinWindowTranslation&) = delete;
    PinWindowTranslation& operator=(const PinWindowTranslation&) = delete;

    // In the translation window beside the pin ("compare") or painted over the pin's image, as
    // the settings choose.
    void translate();
    // In place, whatever the setting (the scrolling screenshot's pin); false when the pin has none.
    bool show_overlay_translation();
    // The capture editor's translation shown over the pinned selection, taken over as it was.
    void adopt_overlay_translation(const QList<OverlayTextBlock>& blocks, bool showing_untranslated, bool busy);
    void stop_overlay_translation();
    void toggle_translation_view();
    // Re-renders the layer for the size the pin shows, keeping it sharp when zoomed.
    void refresh_for_scale();
    // Made on first use; none for text, file and animated pins, a closing pin or one without canvas.
    PinOverlayTranslation* ensure_overlay_translation();
    PinOverlayTranslation* overlay_translation() const { return overlay_.get(); }
    // The pin's toolbar, made after the layer, gets the layer's controls.
    void attach_toolbar(TranslationStrip* strip, QAbstractButton* mosaic);
    // How many re-rendered layers reached the scene, for tests.
    int overlay_renders() const { return renders_; }
    // The pin closes: the layer goes.
    void shutdown();

  private:
    void start_ocr_for_translation();

    const PinContext& context_;
    std::unique_ptr<PinTranslator> translator_;
    std::unique_ptr<PinOverlayTranslation> overlay_;
    std::shared_ptr<PinDisplayScaler> scaler_;
    quint64 generation_ = 0;
    int renders_ = 0;
};

} // namespace velqa
