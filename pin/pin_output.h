#pragma once
// How a pin's content leaves it as data: the copy action, the text on the clipboard, saving
// through the program's save dialog (or the system one), quick saving into the save folder and
// uploading. The content makes its own output first (an animation leaves as its file); else the
// pin's rendered image goes, through the editor's own dialogs, quick save and upload. Owned by its
// PinWindow. GUI thread.

class QString;

namespace velqa {

class PinOutputHost;
class ToolSettingsManager;

class PinOutput {
  public:
    explicit PinOutput(PinOutputHost& host);

    // The copy action: the content's own copy (the selected files, the animation file, a text
    // pin's text), else the image.
    void copy_content();
    void copy_image();
    // Text (with its HTML when given) on the clipboard, with feedback.
    void copy_text_to_clipboard(const QString& text, const QString& html);
    void save();
    void quick_save();
    void upload();

  private:
    ToolSettingsManager* settings_store() const;

    PinOutputHost& host_;
};

} // namespace velqa
