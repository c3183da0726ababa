#pragma once
// The in-app keys of screen annotation while it draws: Escape back to the pointer, undo, redo,
// delete, and the tool keys of the annotation tools. A text being typed into keeps every key
// but Escape. GUI thread.

#include "input/inapp_binding_text.h"
#include "input/shortcut_handler.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace velqa {

class ScreenAnnotation;

class ScreenAnnotationShortcutHandler : public ShortcutHandler {
  public:
    explicit ScreenAnnotationShortcutHandler(ScreenAnnotation* annotation);

    bool owns_widget(QWidget* window) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    bool handle_mouse(QInputEvent* event) override { return handle_key(event); }
    QString name() override { return QStringLiteral("ScreenAnnotation"); }

    const std::vector<std::pair<QString, QString>>& tool_rows() const { return tool_rows_; }

  private:
    bool matches(QInputEvent* event, const QString& id) const;

    ScreenAnnotation* annotation_;
    QHash<QString, InAppKeyBinding> keys_;
    QHash<QString, InAppMouseBinding> middle_clicks_;
    std::vector<std::pair<QString, QString>> tool_rows_; // action id, tool id
};

} // namespace velqa
