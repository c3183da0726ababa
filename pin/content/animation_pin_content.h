#pragma once
// An animated pin's content: its PinAnimation plays the frames as the pin's image, a wait bar
// shows while a seek skips through the file, and the animation leaves the pin as its file (copy,
// save, quick save) or as the frame on screen (upload, frame copy). It is not annotated.

#include "pin/content/image_pin_content.h"
#include "pin/pin_commands.h"

namespace velqa {

class PinAnimation;
class PinContentFrame;
class WaitBar;
struct AnimationSource;

class AnimationPinContent : public ImagePinContent {
  public:
    AnimationPinContent(const PinContext& context, PinContentFrame& frame, AnimationSource source, QPixmap first);
    ~AnimationPinContent() override;
    // The rows of an animation's copies and of its playback.
    static std::span<const PinCommand> commands();

    PinAnimation* animation() const override { return animation_; }
    WaitBar* wait_bar() const { return wait_bar_; }
    void on_seek_progress(int done, int target);
    void place_wait_bar();

    void copy_current_frame();
    void copy_animation();
    void save_animation();

    void shutdown() override;
    bool recognises_on_open() const override { return false; }
    bool selects_recognised_text() const override { return false; }
    bool takes_annotations() const override { return false; }
    bool copy() override;
    bool save() override;
    std::optional<QuickSaveResult> quick_save(ToolSettingsManager& settings) override;
    std::optional<QImage> upload_frame() const override;
    void window_resized() override { place_wait_bar(); }
    void describe(PinMenuState& state) const override;
    QRectF fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base) override;
    AnimationPinContent* animation_content() override { return this; }

  protected:
    bool packs_pixels() const override { return false; }

  private:
    void show_frame(const QImage& frame);

    PinContentFrame& frame_;
    PinAnimation* animation_ = nullptr;
    WaitBar* wait_bar_ = nullptr;
};

} // namespace velqa
