/*
 * Runs the watermark tool's button, panel and text prompt, and reports the results as signals for
 * a canvas to act on. The panel is made by the first call that needs it and then reused; its style
 * changes pass straight through, while its text requests go by way of the dialog. Text is put in
 * the panel before watermark_text_changed is emitted.
 */
#include "toolbar/toolbar_watermark.h"

#include "canvas/items/watermark_item.h"
#include "toolbar/toolbar_context.h"
#include "toolbar/watermark_input_dialog.h"
#include "toolbar/watermark_settings_panel.h"

#include <QLineEdit>

namespace velqa {

ToolbarWatermark::ToolbarWatermark(ToolbarContext& context, QObject* parent) : QObject(parent), context_(context) {}

WatermarkSettingsPanel* ToolbarWatermark::watermark_panel()
{
    if (watermark_panel_ != nullptr)
        return watermark_panel_;
    watermark_panel_ = new WatermarkSettingsPanel(context_.popup_parent());
    context_.setup_popup_window(watermark_panel_);
    watermark_panel_->hide();
    watermark_panel_->setProperty("owner_toolbar", QVariant::fromValue<QWidget*>(&context_.row));
    connect(watermark_panel_, &WatermarkSettingsPanel::style_changed, this, &ToolbarWatermark::watermark_style_changed);
    connect(watermark_panel_, &WatermarkSettingsPanel::text_edit_requested, this,
            &ToolbarWatermark::edit_watermark_text);
    connect(watermark_panel_, &WatermarkSettingsPanel::text_cleared, this, [this] {
        watermark_panel_->set_text(QString(), QDateTime());
        emit watermark_text_changed(QString());
    });
    return watermark_panel_;
}

void ToolbarWatermark::set_watermark_text(const QString& text, const QDateTime& time)
{
    if (watermark_panel_ != nullptr)
        watermark_panel_->set_text(text, time);
}

void ToolbarWatermark::edit_watermark_text()
{
    // watermark_panel() makes the panel if needed, which is why the pointer can be used directly
    // below. No value leaves panel and canvas as they were, while an empty string counts as an
    // answer and is reported.
    const std::optional<QString> text = ask_watermark_text(watermark_panel()->text_field(), context_.settings());
    if (!text)
        return;
    watermark_panel_->set_text(*text, QDateTime());
    emit watermark_text_changed(*text);
}

void ToolbarWatermark::on_watermark_clicked()
{
    // A click while the tool is already chosen lets it go and returns to the cursor.
    if (context_.current_tool == QLatin1String("watermark")) {
        context_.frame.set_current_tool(QStringLiteral("cursor"), false);
        return;
    }
    context_.frame.set_current_tool(QStringLiteral("watermark"), false);
    // Emitted before the prompt, so a directly connected canvas handles the request first and any
    // text entered follows as a change.
    emit watermark_requested();
    if (watermark_panel()->text_field()->text().isEmpty())
        edit_watermark_text();
}

void ToolbarWatermark::load_settings()
{
    WatermarkSettingsPanel* panel = watermark_panel();
    panel->set_style(load_watermark_style(context_.settings()));
    panel->set_text(watermark_text_setting(context_.settings()), QDateTime());
}

} // namespace velqa
