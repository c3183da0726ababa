#pragma once
// The watermark part of a toolbar: its panel (made on first use, beside the row like the other
// tool panels), the watermark text asked for when the tool is chosen without one, and the
// changes of its text and style reported to the canvas. GUI thread.

#include <QDateTime>
#include <QObject>
#include <QVariant>

namespace velqa {

class ToolbarContext;
class WatermarkSettingsPanel;

class ToolbarWatermark : public QObject {
    Q_OBJECT

  public:
    ToolbarWatermark(ToolbarContext& context, QObject* parent);

    // The panel, made hidden on first use.
    WatermarkSettingsPanel* watermark_panel();
    WatermarkSettingsPanel* existing_watermark_panel() const { return watermark_panel_; }
    // Shows a watermark text in the panel when it exists; time fills the placeholders.
    void set_watermark_text(const QString& text, const QDateTime& time);
    void edit_watermark_text();
    // The watermark button: the tool chosen (its text asked for when there is none) or let go.
    void on_watermark_clicked();
    // The panel filled from the stored style and text.
    void load_settings();

  signals:
    void watermark_requested();
    void watermark_style_changed(const QString& key, const QVariant& value);
    void watermark_text_changed(const QString& text);

  private:
    ToolbarContext& context_;
    WatermarkSettingsPanel* watermark_panel_ = nullptr;
};

} // namespace velqa
