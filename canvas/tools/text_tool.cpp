/*
 * Creates an empty text item at a left click and puts the keyboard into it. on_press takes font,
 * outline, shadow and background from the "text" settings, adds the item to the scene, and then
 * gives the focus to the view and to the item in that order. No undo command is pushed here, and
 * deactivate takes the focus away again.
 */
#include "canvas/tools/text_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/text_item.h"
#include "canvas/variant_rules.h"
#include "core/environment.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QTextCursor>

namespace velqa {

bool TextTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    // The style comes from the shared settings instance; ctx supplies only the scene and the text
    // colour.
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    auto value = [&](const char* key, const QVariant& fallback = {}) {
        return settings->tool_value("text", key, fallback);
    };
    QFont font = tool_font(resolve_font_family(value("font_family", QString()).toString()));
    font.setPointSize(value("font_size", 16).toInt());
    font.setWeight(value("font_bold", false).toBool() ? QFont::Bold : QFont::Normal);
    font.setItalic(value("font_italic", false).toBool());
    font.setUnderline(value("font_underline", false).toBool());

    auto* text = new TextItem(QString(), scene_pos, font, ctx.color, settings->text_always_on_top(), true);
    const QVariant outline_color = value("outline_color");
    // An unset colour is passed as an empty optional, which keeps "none chosen" apart from a real
    // colour; the shadow below does the same.
    text->set_outline(value("outline_enabled").toBool(),
                      is_unset(outline_color) ? std::optional<QColor>() : QColor(outline_color.toString()),
                      value("outline_width"));
    const QVariant shadow_color = value("shadow_color");
    text->set_shadow(value("shadow_enabled").toBool(),
                     is_unset(shadow_color) ? std::optional<QColor>() : QColor(shadow_color.toString()));
    const int background_opacity = value("background_opacity", 255).toInt();
    QColor background(value("background_color", QStringLiteral("#FFFFFF")).toString());
    // QColor takes alpha from 0 to 255, so a stored 300 becomes 255 and -5 becomes 0. The
    // unclamped number is still passed along beside the colour.
    background.setAlpha(std::clamp(background_opacity, 0, 255));
    text->set_background(value("background_enabled", false).toBool(), background, background_opacity);

    ctx.scene->addItem(text);
    // The keys typed next reach the text only while its view holds the keyboard inside its
    // window; the window may have taken it back to itself meanwhile (an editor reclaiming the
    // keyboard as it opens or as a dialog closes).
    if (QWidget* view = ctx.scene->view())
        view->setFocus(Qt::MouseFocusReason);
    // Needs the item to be in the scene already, since the scene sends key events to its focus
    // item.
    text->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    emit ctx.scene->item_auto_select_requested(text);
    log_debug({"创建文字: {pos}", {{"pos", debug_text(scene_pos)}}}, "TextTool");
    return true;
}

void TextTool::deactivate(ToolContext& ctx)
{
    if (!ctx.scene)
        return;
    // Applies to whichever item holds the focus, not just one that this tool created.
    if (QGraphicsItem* focused = ctx.scene->focusItem())
        focused->clearFocus();
}

} // namespace velqa
