// The text's part in editing: its font size in the snapshot, the scale handle that sizes the
// font with the box, and its copy.
#include "canvas/items/text_item.h"
#include "canvas/variant_rules.h"

namespace velqa {

namespace {

// The font size at the press; the scale handle multiplies it by how far the box corner moved
// along the box diagonal.
class TextScaleDrag : public ItemHandleDrag {
  public:
    explicit TextScaleDrag(TextItem& text) : text_(text), start_size_(text.font().pointSizeF()) {}

    void restore() override { text_.set_font_point_size(start_size_); }

    bool apply(const HandleDragStep& step) override
    {
        if (step.handle.kind != TextScale)
            return false;
        const std::optional<QRectF>& box = step.start_scene_rect;
        if (!box || box->width() <= 0 || box->height() <= 0)
            return true;
        const double w = box->width();
        const double h = box->height();
        const double ratio = (w * (w + step.delta.x()) + h * (h + step.delta.y())) / (w * w + h * h);
        text_.set_font_point_size((ratio > 0 ? ratio : 0.01) * start_size_);
        return true;
    }

  private:
    TextItem& text_;
    double start_size_;
};

} // namespace

void TextItem::save_state(QVariantMap& state) const
{
    state.insert("font_point_size", font().pointSizeF());
}

void TextItem::restore_state(const QVariantMap& state)
{
    if (map_holds_number(state, "font_point_size"))
        set_font_point_size(state.value("font_point_size").toDouble());
}

std::optional<std::vector<EditHandle>> TextItem::edit_handles(const HandleMetrics& metrics) const
{
    return edit_handles(metrics.item_scale);
}

std::unique_ptr<ItemHandleDrag> TextItem::begin_handle_drag(const EditHandle&)
{
    return std::make_unique<TextScaleDrag>(*this);
}

QGraphicsItem* TextItem::clone() const
{
    auto* copy = new TextItem(toPlainText(), pos(), font(), defaultTextColor(), true, false);
    if (textWidth() >= 0)
        copy->setTextWidth(textWidth());
    copy->set_outline(outline_enabled, outline_color, QVariant(outline_ratio));
    copy->set_shadow(shadow_enabled, shadow_color);
    copy->background_enabled = background_enabled;
    copy->background_color = background_color;
    return copy;
}

} // namespace velqa
