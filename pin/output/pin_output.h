#pragma once
// How a pin's content leaves it as data: the copy action, the text on the clipboard, saving
// through the program's save dialog (or the system one), quick saving into the save folder and
// uploading. The content makes its own output first (an animation leaves as its file); else the
// pin's rendered image goes, through the editor's own dialogs, quick save and upload. Owned by its
// pin window, over the pin's context. GUI thread.

#include "pin/pin_commands.h"

#include <QImage>

class QString;

namespace velqa {

class PinContext;
class ToolSettingsManager;
struct SaveOptions;

// Text (with its HTML when given) on the clipboard, with the pin's feedback.
void copy_text_to_clipboard(const PinContext& context, const QString& text, const QString& html);

class PinOutput {
  public:
    explicit PinOutput(const PinContext& context);
    // The rows of the copy (of an image), save, quick save and upload.
    static std::span<const PinCommand> commands();

    // The copy action: the content's own copy (the selected files, the animation file, a text
    // pin's text), else the image.
    void copy_content();
    void copy_image();
    void save();
    void quick_save();
    void upload();

  private:
    ToolSettingsManager* settings_store() const;
    // The pin's picture for an output in the format; null, having said why, when none can be had.
    QImage output_picture(const QString& format, const SaveOptions& options) const;

    const PinContext& context_;
};

} // namespace velqa
