#pragma once
// The application's receivers of what the capture editor hands on: code scanning, text
// recognition (straight to the clipboard or into its window), the scrolling screenshot, GIF
// recording over the selection and the translation window. GUI thread, apart from the two static
// checks, which any thread may ask.

#include "screenshot/capture_hand_over.h"

#include <QString>

#include <optional>

namespace velqa {

class ToolSettingsManager;

class AppCaptureHandOffs : public CaptureHandOffs {
  public:
    // Installs itself for the process while it lives.
    explicit AppCaptureHandOffs(ToolSettingsManager* settings);
    ~AppCaptureHandOffs() override;
    AppCaptureHandOffs(const AppCaptureHandOffs&) = delete;
    AppCaptureHandOffs& operator=(const AppCaptureHandOffs&) = delete;

    // What this program receives, whether or not an instance is installed yet.
    static bool receives(HandOff kind);
    bool accepts(HandOff kind) const override;
    void recognize_text(const QImage& image, const QRect& region, bool copy_directly) override;
    void scan_codes(const QImage& image, bool copy_single, const std::function<void()>& close_editor) override;
    void translate_image(const QImage& image, const QVariantMap& options) override;
    void record_gif(const QRect& region) override;
    bool scroll_capture(const QRect& region) override;
    CodeReader code_reader() const override;
    InPlaceTranslation* make_in_place_translation(CanvasScene* scene, ToolSettingsManager* settings) override;

  private:
    ToolSettingsManager* settings_;
};

// The hand-off a capture action of the command line ends in; nothing for the actions the
// editor finishes itself.
std::optional<HandOff> capture_action_hand_off(const QString& action);
// Why a start may not ask for the action, for the user's terminal; empty when it may.
QString unavailable_capture_action(const QString& action);

} // namespace velqa
