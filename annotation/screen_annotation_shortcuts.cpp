#include "annotation/screen_annotation_shortcuts.h"

#include "annotation/annotation_view.h"
#include "annotation/screen_annotation.h"
#include "canvas/edit/smart_edit_controller.h"
#include "input/shortcut_matching.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"

#include <QInputEvent>

namespace velqa {

ScreenAnnotationShortcutHandler::ScreenAnnotationShortcutHandler(ScreenAnnotation* annotation) : annotation_(annotation)
{
    QStringList ids = {QStringLiteral("inapp_undo"), QStringLiteral("inapp_redo"), QStringLiteral("inapp_delete")};
    for (const ToolShortcutSpec& row : annotation_tool_shortcut_specs()) {
        if (row.tool != QLatin1String("cursor") && !ScreenAnnotation::annotation_tools().contains(row.tool))
            continue;
        ids.append(row.settings_key);
        tool_rows_.emplace_back(row.settings_key, row.tool);
    }
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const InAppShortcutReader read = [settings](const QString& id) { return settings->inapp_shortcut(id); };
    keys_ = load_inapp_key_bindings(ids, read);
    middle_clicks_ = load_inapp_middle_click_bindings(ids, read);
}

bool ScreenAnnotationShortcutHandler::owns_widget(QWidget* window)
{
    return annotation_->owns_widget(window);
}

bool ScreenAnnotationShortcutHandler::is_active()
{
    return annotation_->mode() == ScreenAnnotation::Drawing;
}

bool ScreenAnnotationShortcutHandler::matches(QInputEvent* event, const QString& id) const
{
    return shortcut_matches(event, id, keys_, middle_clicks_);
}

bool ScreenAnnotationShortcutHandler::handle_key(QInputEvent* event)
{
    if (event_key(event) == Qt::Key_Escape) {
        annotation_->select_tool(QStringLiteral("cursor"));
        return true;
    }
    AnnotationView* view = annotation_->view();
    if (view != nullptr && view->editing_text_item() != nullptr)
        return false; // the text being typed into takes the key
    if (matches(event, QStringLiteral("inapp_undo"))) {
        annotation_->undo();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_redo"))) {
        annotation_->redo();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_delete"))) {
        if (view != nullptr)
            view->smart_edit()->delete_current_item(false, false);
        return true;
    }
    for (const auto& [action, tool] : tool_rows_) {
        if (!matches(event, action))
            continue;
        if (!event_is_auto_repeat(event))
            annotation_->select_tool(tool);
        return true;
    }
    return false;
}

} // namespace velqa
