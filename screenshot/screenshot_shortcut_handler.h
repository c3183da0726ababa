#pragma once
// The keyboard and middle-button shortcuts of an open capture editor: confirm, pin, undo and
// redo, delete, the last region, magnifier zoom, translation and recognition, save, quick save
// and upload, the tools by letter and the pointer moved pixel by pixel. While a text annotation
// is being typed into, every key without Ctrl or Alt belongs to the text; only Esc is taken, and
// it ends the typing. Bindings are read once, when the handler is built. GUI thread.

#include "input/inapp_binding_text.h"
#include "input/shortcut_handler.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QKeyEvent;

namespace velqa {

class ScreenshotWindow;
class ToolSettingsManager;

class ScreenshotShortcutHandler : public ShortcutHandler {
  public:
    ScreenshotShortcutHandler(ScreenshotWindow* window, const ToolSettingsManager& settings);

    bool owns_widget(QWidget* window) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    bool handle_mouse(QInputEvent* event) override;
    QString name() override { return QStringLiteral("ScreenshotWindow"); }

    // The window's teardown: the handler is inactive from now on.
    void detach() { window_ = nullptr; }

  private:
    bool matches(QInputEvent* event, const QString& id) const;
    bool confirmed() const;
    bool magnifier_on() const;
    bool restore_last_region();
    bool run_finishing_key(QInputEvent* event, bool repeat);
    bool switch_tool(QInputEvent* event, bool repeat);
    bool move_cursor(int key, Qt::KeyboardModifiers modifiers);

    QPointer<ScreenshotWindow> window_;
    std::vector<std::pair<QString, QString>> tool_shortcuts_; // settings key, tool id
    QHash<QString, InAppKeyBinding> key_bindings_;
    QHash<QString, InAppMouseBinding> middle_click_bindings_;
    QHash<int, QPoint> cursor_move_keys_;
};

} // namespace velqa
