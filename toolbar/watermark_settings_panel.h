#pragma once
// The watermark tool's settings panel: the text field (click to edit, a clear button), the
// position, the style button that opens the style popup on hover, and the font. It keeps its own
// copy of the style and reports each change as a (key, value) pair. GUI thread only.

#include "canvas/items/watermark_style.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QPushButton;

namespace velqa {

class PillComboBox;
class WatermarkStylePopup;

// The translated label of a layout id, empty for an unknown id.
QString watermark_layout_label(const QString& id);

class WatermarkTextField : public QWidget {
    Q_OBJECT

  public:
    explicit WatermarkTextField(QWidget* parent = nullptr);

    // time: the capture time the placeholders are filled with (now when invalid).
    void set_text(const QString& text, const QDateTime& time);
    const QString& text() const { return text_; }
    const QString& display_text() const { return display_text_; }
    QRectF clear_button_rect() const;
    // The tooltip for the current display text, translated anew.
    void refresh_tooltip();

  signals:
    void clicked();
    void cleared();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QString display_text_;
};

class WatermarkSettingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit WatermarkSettingsPanel(QWidget* parent = nullptr);

    void set_style(const WatermarkStyle& style);
    void set_text(const QString& text, const QDateTime& time);
    void refresh_style();
    void retranslate();

    const WatermarkStyle& watermark_style() const { return style_; }
    WatermarkTextField* text_field() const { return text_field_; }
    PillComboBox* position_combo() const { return position_combo_; }
    PillComboBox* font_combo() const { return font_combo_; }
    QPushButton* style_button() const { return style_button_; }
    WatermarkStylePopup* style_popup() const;

  signals:
    void style_changed(const QString& key, const QVariant& value);
    void text_edit_requested();
    void text_cleared();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fit_position_combo();
    void apply_combo_widths();
    void populate_fonts();
    void change_style(const QString& key, const QVariant& value);

    WatermarkTextField* text_field_ = nullptr;
    PillComboBox* position_combo_ = nullptr;
    QPushButton* style_button_ = nullptr;
    PillComboBox* font_combo_ = nullptr;
    WatermarkStyle style_;
    QPointer<WatermarkStylePopup> popup_;
};

} // namespace velqa
