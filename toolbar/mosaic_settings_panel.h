#pragma once
// The mosaic tool's settings panel: freehand or rectangle, the brush size, the effect (pixelate,
// blur or smart erase) and four strengths, each shown as a live preview of the chosen effect.
// Setters never emit; only clicks do. GUI thread only.

#include <QMap>
#include <QVariant>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;

namespace velqa {

class StepperWidget;

// side × side: light grey with the lower-right half dark grey, the picture each strength
// button shows through the effect.
QImage mosaic_preview_source(int side);
// The preview cells of a block size's strength button (8, 5, 3 or 2).
int mosaic_preview_grid(int block_size);

class MosaicSettingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit MosaicSettingsPanel(QWidget* parent = nullptr);

    const QString& draw_mode() const { return draw_mode_; }
    const QString& style() const { return style_; }
    int size() const { return size_; }
    int block_size() const { return block_size_; }
    QPushButton* freehand_button() const { return freehand_button_; }
    QPushButton* rect_button() const { return rect_button_; }
    StepperWidget* size_stepper() const { return size_stepper_; }
    QPushButton* strength_button(int block_size) const { return strength_buttons_.value(block_size); }
    QPushButton* style_button(const QString& id) const { return style_buttons_.value(id); }

    void set_draw_mode(const QString& mode);
    void set_style(const QString& style);
    void set_block_size(const QVariant& value);
    void set_size(int size);
    void apply_scale();
    void retranslate();

  signals:
    void draw_mode_changed(const QString& mode);
    void style_changed(const QString& style);
    void size_changed(int size);
    void block_size_changed(int block_size);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void init_ui();
    void setup_connections();
    void update_strength_icons();
    void update_style_tooltips();
    void check_strength(int block_size);

    QString draw_mode_ = QStringLiteral("freehand");
    QString style_ = QStringLiteral("pixelate");
    int size_ = 30;
    int block_size_ = 10;
    QWidget* mode_container_ = nullptr;
    QPushButton* freehand_button_ = nullptr;
    QPushButton* rect_button_ = nullptr;
    QButtonGroup* mode_group_ = nullptr;
    StepperWidget* size_stepper_ = nullptr;
    QButtonGroup* strength_group_ = nullptr;
    QMap<int, QPushButton*> strength_buttons_;
    QButtonGroup* style_group_ = nullptr;
    QMap<QString, QPushButton*> style_buttons_;
    QHBoxLayout* strength_row_ = nullptr;
    QHBoxLayout* style_row_ = nullptr;
    int strength_icon_size_ = 0;
};

} // namespace velqa
