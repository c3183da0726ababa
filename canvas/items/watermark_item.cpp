/*
 * Draws the watermark over the selection and keeps it in step with the stored tool settings. The
 * free functions that change text or style write the settings, then update the watermark in the
 * scene if there is one. The item caches the expanded text and the font, so set_text() and
 * set_style() must renew them along with their sources. Its rectangle comes from the selection
 * when it enters a CanvasScene, and set_scene_rect() can change it later.
 */
#include "canvas/items/watermark_item.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/selection_model.h"
#include "settings/tool_settings_manager.h"

#include <QImage>
#include <QStyleOptionGraphicsItem>

namespace velqa {

namespace {

constexpr int kWatermarkZ = 50;

// Sends the style through its map form and back, so that the item compares, stores and draws what
// that conversion yields.
WatermarkStyle validated(const WatermarkStyle& style)
{
    return watermark_style_from_map(watermark_style_to_map(style));
}

} // namespace

// Members are initialised in order of declaration, so timestamp_ and style_ must be declared ahead
// of display_text_ and font_, which read them.
WatermarkItem::WatermarkItem(const QString& text, const WatermarkStyle& style, const QDateTime& time)
    : CanvasItem(this), timestamp_(time.isValid() ? time : QDateTime::currentDateTime()), text_(text),
      display_text_(expand_watermark_text(text, timestamp_)), style_(validated(style)), font_(watermark_font(style_))
{
    setZValue(kWatermarkZ);
    setAcceptedMouseButtons(Qt::NoButton);
    // Without this flag exposedRect covers the whole item, and paint() could not pass on just the
    // part to be redrawn.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

QGraphicsItem* WatermarkItem::clone() const
{
    // Handing on the timestamp makes the copy's time fields read the same.
    return new WatermarkItem(text_, style_, timestamp_);
}

void WatermarkItem::set_text(const QString& text, const QDateTime& time)
{
    // The same text with a new valid time must still be expanded again.
    if (text == text_ && !time.isValid())
        return;
    text_ = text;
    if (time.isValid())
        timestamp_ = time;
    display_text_ = expand_watermark_text(text_, timestamp_);
    update();
}

void WatermarkItem::set_style(const WatermarkStyle& style)
{
    const WatermarkStyle checked = validated(style);
    if (checked == style_)
        return;
    style_ = checked;
    font_ = watermark_font(style_);
    update();
}

void WatermarkItem::set_scene_rect(const QRectF& scene_rect)
{
    const QRectF local = mapRectFromScene(scene_rect);
    if (local.topLeft() == rect_.topLeft() && local.size() == rect_.size())
        return;
    prepareGeometryChange();
    rect_ = local;
}

QVariant WatermarkItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Also sent on removal, when scene() is null and the cast fails, leaving the rectangle as it
    // was.
    if (change == ItemSceneHasChanged) {
        if (auto* canvas = dynamic_cast<CanvasScene*>(scene()))
            set_scene_rect(canvas->selection_model()->rect());
    }
    return QGraphicsItem::itemChange(change, value);
}

void WatermarkItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QRectF visible;
    if (option && option->exposedRect.width() > 0 && option->exposedRect.height() > 0)
        visible = option->exposedRect;
    render_watermark(painter, rect_, display_text_, style_, visible, font_);
}

WatermarkItem* find_watermark_item(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* watermark = dynamic_cast<WatermarkItem*>(item))
            return watermark;
    }
    return nullptr;
}

WatermarkItem* add_watermark(CanvasScene* scene, bool undoable)
{
    if (!scene)
        return nullptr;
    // A repeated call returns the existing watermark and pushes nothing, so undo gets no empty
    // step.
    if (WatermarkItem* existing = find_watermark_item(scene))
        return existing;
    ToolSettingsManager* settings = scene->settings();
    const QString text = settings ? settings->screenshot_watermark_text() : QString();
    auto* item = new WatermarkItem(text, load_watermark_style(settings));
    if (undoable)
        scene->undo_stack()->push(new AddItemCommand(scene, make_item_lease(item), QStringLiteral("Add Watermark")));
    else
        scene->addItem(item);
    return item;
}

void set_watermark_text(CanvasScene* scene, const QString& text)
{
    if (ToolSettingsManager* settings = scene ? scene->settings() : ToolSettingsManager::instance())
        settings->set_screenshot_watermark_text(text);
    // Takes the current time, so entering the same text again refreshes its time fields.
    if (WatermarkItem* item = find_watermark_item(scene))
        item->set_text(text, QDateTime::currentDateTime());
}

WatermarkStyle apply_watermark_style(CanvasScene* scene, const QVariantMap& changes)
{
    // Without a scene the shared settings are still updated; the item search below then finds
    // nothing.
    ToolSettingsManager* settings = scene ? scene->settings() : ToolSettingsManager::instance();
    const WatermarkStyle style = merge_watermark_style(load_watermark_style(settings), changes);
    if (settings)
        settings->update_tool_settings(QStringLiteral("watermark"), watermark_style_to_map(style), true);
    if (WatermarkItem* item = find_watermark_item(scene))
        item->set_style(style);
    return style;
}

QString auto_watermark_text(ToolSettingsManager* settings)
{
    if (!settings || !settings->screenshot_watermark_auto() || !settings->screenshot_watermark_last_on())
        return {};
    return settings->screenshot_watermark_text();
}

QImage apply_auto_watermark(const QImage& image, ToolSettingsManager* settings, const QDateTime& time)
{
    const QString text = expand_watermark_text(auto_watermark_text(settings), time);
    // With nothing to draw the result is still a detached copy that shares no pixels with the
    // input.
    if (text.isEmpty())
        return image.copy();
    return watermark_image(image, text, load_watermark_style(settings));
}

QString watermark_text_setting(ToolSettingsManager* settings)
{
    return settings ? settings->screenshot_watermark_text() : QString();
}

} // namespace velqa
