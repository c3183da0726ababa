#pragma once
// The arrow tool's settings panel: a style picker whose entries are previews drawn by the
// canvas's own arrow item, width and opacity steppers and the colour row. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QWidget>

namespace velqa {

class ColorPickerButton;
class ColorRow;
class PillComboBox;
class StepperWidget;

const QStringList& arrow_style_ids();
// The interface source text of a style id, or null for an unknown id.
const char* arrow_style_label(const QString& id);
QIcon arrow_style_icon(const QString& id, double dpr);
QPixmap render_arrow_preview(const QString& id, const QColor& color, QSize size, double dpr);
QSize style_preview_item_size();
QSize style_preview_icon_size();

// Paints only the item's icon, centred, so that the list shows what the tool draws.
class StylePreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ArrowSettingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit ArrowSettingsPanel(QWidget* parent = nullptr);

    const QString& arrow_style() const { return arrow_style_; }
    int size() const { return size_; }
    QColor color() const { return color_; }
    int opacity() const { return opacity_; }
    PillComboBox* style_combo() const { return style_combo_; }
    StepperWidget* width_stepper() const { return width_stepper_; }
    StepperWidget* opacity_stepper() const { return opacity_stepper_; }
    ColorPickerButton* color_button() const { return color_button_; }
    ColorRow* color_row() const { return color_row_; }

    void set_arrow_style(const QString& id);
    void set_color(const QColor& color);
    void set_opacity(int opacity);
    void set_size(int size);
    void apply_scale();

  signals:
    void arrow_style_changed(const QString& id);
    void size_changed(int size);
    void color_changed(const QColor& color);
    void opacity_changed(int opacity);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void init_ui();
    void setup_connections();

    QString arrow_style_ = QStringLiteral("single");
    int size_ = 3;
    QColor color_ = QColor(255, 0, 0, 255);
    PillComboBox* style_combo_ = nullptr;
    StepperWidget* width_stepper_ = nullptr;
    StepperWidget* opacity_stepper_ = nullptr;
    ColorPickerButton* color_button_ = nullptr;
    int opacity_ = 255;
    ColorRow* color_row_ = nullptr;
};

} // namespace velqa
