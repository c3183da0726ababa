#pragma once
// The keyboard and middle-button shortcuts of an open capture editor: the rows of the editor's
// command table (screenshot/screenshot_commands.h) walked over each press, which run on the
// window through ScreenshotCommandHost, and the finishing mouse action bound to the middle
// button. While a text annotation is being typed into, every key without Ctrl or Alt belongs to
// the text; only Esc is taken, and it ends the typing. Bindings are read once, when the handler
// is built. GUI thread.

#include "input/command.h"
#include "input/shortcut_handler.h"
#include "screenshot/screenshot_commands.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>

class QKeyEvent;

namespace velqa {

class ScreenshotWindow;
class ToolSettingsManager;

class ScreenshotShortcutHandler : public ShortcutHandler, private ScreenshotCommandHost {
  public:
    ScreenshotShortcutHandler(ScreenshotWindow* window, const ToolSettingsManager& settings);

    bool owns_widget(QWidget* window) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    bool handle_mouse(QInputEvent* event) override;
    QString name() override { return QStringLiteral("ScreenshotWindow"); }

    // The editor's toolbar button clicked: its command row runs, as its key would.
    void run_button(const QString& button);
    // What that button shows of its row now.
    std::optional<CommandButtonFace> button_face(const QString& button) const;

    // The window's teardown: the handler is inactive from now on.
    void detach();

  private:
    // The editor's state; a key's or a click's own (repeat, modifiers) come from its event.
    ScreenshotKeyState editor_state() const;
    ScreenshotKeyState key_state(QInputEvent* event) const;

    // ScreenshotCommandHost
    void close_session() override;
    void end_text_edit() override;
    bool restore_last_region() override;
    void copy_selection() override;
    void pin_selection() override;
    void undo() override;
    void redo() override;
    void delete_current_item() override;
    void translate_selection() override;
    void recognize_text() override;
    void scan_code() override;
    void start_long_screenshot() override;
    void record_screen() override;
    void run_finishing_action(const QString& action) override;
    void zoom_magnifier(int step) override;
    void choose_tool(const QString& tool) override;
    void move_pointer(QPoint step) override;
    void cycle_colour_format() override;
    bool copy_colour() override;

    QPointer<ScreenshotWindow> window_;
    InAppShortcutReader read_;
    CommandBindings bindings_;
    QHash<int, QPoint> cursor_move_keys_;
};

} // namespace velqa
