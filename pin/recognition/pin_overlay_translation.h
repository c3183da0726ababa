#pragma once
// A pin's in-place translation of its whole image: one session over the pin's scene that takes
// its text from the pin's own recognition (reused when the pin was recognised before), keeps the
// pin's toolbar (translate button, busy ring, progress, mosaic button) and translation panel in
// step, sweeps a translucent window over the pin while it works, and makes the pin's selectable
// text follow what is shown. Made by the pin on first use, destroyed with it. GUI thread.

#include "ocr/ocr_result.h"
#include "recognition/ocr_text_layout.h"
#include "translation_ui/overlay_translation_session.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;

namespace velqa {

class PinContext;
class TranslationStrip;
class ToolSettingsManager;
class TranslationSweepWindow;

class PinOverlayTranslation : public QObject {
    Q_OBJECT
  public:
    // Pins of more pixels than this repaint their layer at most every 200 ms.
    static constexpr qint64 LARGE_IMAGE_PIXELS = 4000000;

    // shown_anew: the layer was painted again (restored, or a translation ended), for the owner to
    // draw it for the size the pin shows.
    PinOverlayTranslation(const PinContext& context, std::function<void()> shown_anew);
    ~PinOverlayTranslation() override;

    // The pin's translate command.
    void toggle();
    // Blocks translated elsewhere (the capture editor), shown at once; run_again carries on with
    // the untranslated ones.
    void restore(const QList<OverlayTextBlock>& blocks, bool show_original, bool run_again);
    void set_show_original(bool original);
    bool is_busy() const { return session->is_busy(); }
    bool is_shown() const { return session->is_shown(); }
    bool shows_original() const { return session->shows_original(); }
    void cancel() { session->cancel(); }
    // The toolbar's translation strip and its mosaic button (disabled while the layer works).
    void attach_toolbar(TranslationStrip* toolbar_strip, QAbstractButton* mosaic);
    void recognize(const OverlayTranslationSession::RecognizedCallback& done);

    OverlayTranslationSession* translation_session() const { return session; }
    TranslationSweepWindow* sweep() const { return sweep_window; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QRectF whole_image() const;
    void sync_toolbar();
    void on_waiting_changed();
    void on_busy_changed(bool busy);
    void update_busy_state();
    void on_failed(const QString& message);
    void show_error(const QString& message);
    void on_nothing_to_translate();
    void on_original_shown_changed(bool original);
    void refresh_text_layer();
    void update_sweep();
    void place_sweep();
    QRect sweep_screen_rect() const;

    const PinContext& context;
    QWidget* pin;
    ToolSettingsManager* settings;
    std::function<void()> shown_anew;
    OverlayTranslationSession* session;
    QPointer<TranslationSweepWindow> sweep_window;
    QPointer<TranslationStrip> strip;
    QPointer<QAbstractButton> mosaic_button;
};

// The pin's selectable text while a translation is shown: the translated lines where a block is
// painted, the original lines elsewhere. offset: the translated rectangle's corner in the image.
OcrResult build_translated_ocr_result(const OcrTextLayout& layout,
                                      const QList<std::optional<OverlayPaintedBlock>>& painted, QPoint offset);

} // namespace velqa
