#pragma once
// The application's receivers of what the capture editor hands on: the scrolling screenshot and
// GIF recording over the selection. Recognition, code scanning and translation windows are not
// received here yet, so the editor keeps its window for them. GUI thread.

#include "screenshot/capture_hand_over.h"

namespace velqa {

class ToolSettingsManager;

class AppCaptureHandOffs : public CaptureHandOffs {
  public:
    // Installs itself for the process while it lives.
    explicit AppCaptureHandOffs(ToolSettingsManager* settings);
    ~AppCaptureHandOffs() override;
    AppCaptureHandOffs(const AppCaptureHandOffs&) = delete;
    AppCaptureHandOffs& operator=(const AppCaptureHandOffs&) = delete;

    bool accepts(HandOff kind) const override;
    void recognize_text(const QImage&, const QRect&, bool) override {}
    void scan_codes(const QImage&, bool) override {}
    void translate_image(const QImage&, const QVariantMap&) override {}
    void record_gif(const QRect& region) override;
    bool scroll_capture(const QRect& region) override;

  private:
    ToolSettingsManager* settings_;
};

} // namespace velqa
