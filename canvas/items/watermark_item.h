#pragma once
// The watermark over a canvas's selection, and the operations through which the editor, pins
// and the tool bars add it, change its text or style, and reapply the last one automatically.
// A scene holds at most one; it is never hit, selected or moved.

#include "canvas/items/canvas_item.h"
#include "canvas/items/watermark_style.h"

#include <QGraphicsItem>

namespace velqa {

class CanvasScene;

class WatermarkItem : public QGraphicsItem, public CanvasItem {
  public:
    WatermarkItem(const QString& text, const WatermarkStyle& style, const QDateTime& time = {});

    QRectF boundingRect() const override { return rect_; }
    QPainterPath shape() const override { return {}; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_text(const QString& text, const QDateTime& time);
    void set_style(const WatermarkStyle& style);
    void set_scene_rect(const QRectF& scene_rect);

    QString type_name() const override { return QStringLiteral("WatermarkItem"); }
    QGraphicsItem* clone() const override;

    const QDateTime& timestamp() const { return timestamp_; }
    const QString& text() const { return text_; }
    const QString& display_text() const { return display_text_; }
    const WatermarkStyle& style() const { return style_; }
    const QFont& font() const { return font_; }

  protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

  private:
    QDateTime timestamp_;
    QString text_;
    QString display_text_;
    WatermarkStyle style_;
    QFont font_;
    QRectF rect_;
};

WatermarkItem* find_watermark_item(const QGraphicsScene* scene);
WatermarkItem* add_watermark(CanvasScene* scene, bool undoable);
void set_watermark_text(CanvasScene* scene, const QString& text);
WatermarkStyle apply_watermark_style(CanvasScene* scene, const QVariantMap& changes);
// The text a new capture starts with: only when the option is on and the last capture had one.
QString auto_watermark_text(ToolSettingsManager* settings);
QImage apply_auto_watermark(const QImage& image, ToolSettingsManager* settings, const QDateTime& time = {});
QString watermark_text_setting(ToolSettingsManager* settings);

} // namespace velqa
