#pragma once
// The translation part of a toolbar: whether a translation is painted over the image and which
// layer shows, the strip that switches between them (made hidden on first use, where the tool
// panels would stand while no drawing tool is active; the translate button puts it away and
// brings it back), the busy ring and progress on the translate button and the strip's Cancel
// while a translation is under way. GUI thread.

#include <QObject>

namespace velqa {

class BusyRing;
class ToolbarContext;
class TranslationPanel;

class TranslationStrip : public QObject {
    Q_OBJECT

  public:
    TranslationStrip(ToolbarContext& context, QObject* parent);

    void set_translation_mode(bool on);
    void toggle_translation_layer();
    void set_translate_busy(bool on);
    void set_translate_progress(int value, int total);
    bool translation_mode() const { return translation_mode_; }
    bool translated_layer_shown() const { return translated_layer_shown_; }
    // The strip, made hidden on first use.
    TranslationPanel* translation_panel();
    // Shows or hides the strip for the mode and the current tool.
    void update_translation_panel();

  private:
    BusyRing* busy_ring();

    ToolbarContext& context_;
    bool translation_mode_ = false;
    bool translated_layer_shown_ = false;
    TranslationPanel* translation_panel_ = nullptr;
    BusyRing* busy_ring_ = nullptr;
};

} // namespace velqa
