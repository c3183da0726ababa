#pragma once
// What the first capture session in a process would do once and every later one reuses, done
// ahead: the toolbar's icons drawn into the process's icon cache, the fonts of the toolbar and
// panels loaded, and the editor's paint paths run (library code touched for the first time). A
// throwaway session over a small image, in a surface of its own that never shows, is built,
// painted into an offscreen image with its toolbar, and ended. It runs in parts, one per call,
// so that the event loop turns between them. GUI thread.

#include <QPointer>

namespace velqa {

class ScreenshotWindow;
class ToolSettingsManager;

class EditorWarmUp {
  public:
    explicit EditorWarmUp(ToolSettingsManager* settings);
    // A session still open is ended.
    ~EditorWarmUp();
    EditorWarmUp(const EditorWarmUp&) = delete;
    EditorWarmUp& operator=(const EditorWarmUp&) = delete;

    // Runs the next part; false once the last has run (the session is then ended and what it
    // handed to deleteLater goes on the next turn).
    bool run_next();

  private:
    void end_session();

    ToolSettingsManager* settings_;
    QPointer<ScreenshotWindow> window_;
    int next_part_ = 0;
};

} // namespace velqa
