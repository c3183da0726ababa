/*
 * Declares the marker pictures, the popup that offers them and the panel that owns that popup. The
 * panel fills in hooks of BaseSettingsPanel for its rows, width range, style sheet and scaling.
 * Its state flows two ways: setters bring values in without emitting, and the signals carry out
 * what the user did. The accessors hand out child widgets that the panel keeps, so callers must
 * not delete them.
 */
#pragma once
// The numbered-marker tool's panel: a pill previewing the marker style with the two buttons that
// step the next number (hovering it opens the style popup), the font-size and opacity steppers,
// the colour row, and a label group that stays hidden until the canvas edits a labelled marker.
// GUI thread only.

#include "toolbar/base_settings_panel.h"
#include "toolbar/hover_popup.h"

#include <QMap>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace velqa {

class PillComboBox;
class PillFrame;

const QStringList& number_style_ids();
QPixmap number_style_pixmap(const QString& style, const QColor& color, int side, int number);
void draw_font_glyph(QPainter& painter, const QRectF& rect);
QIcon guide_line_icon(int side, double dpr);

// Reports a click through style_selected and then hides itself; set_current_style() only moves the
// check mark.
class NumberStylePopup : public HoverPopup {
    Q_OBJECT

  public:
    explicit NumberStylePopup(QWidget* parent = nullptr);
    void set_current_style(const QString& id);
    // Returns null for an id that has no button.
    QToolButton* style_button(const QString& id) const { return buttons_.value(id); }

  public slots:
    void apply_style() override;

  signals:
    void style_selected(const QString& id);

  private:
    QMap<QString, QToolButton*> buttons_;
};

class NumberSettingsPanel : public BaseSettingsPanel {
    Q_OBJECT

  public:
    explicit NumberSettingsPanel(QWidget* parent = nullptr);

    // The id is normalized before it is stored, so style() may differ from what was passed in.
    void set_style(const QString& id);
    const QString& style() const { return style_; }
    void set_next_number(int n);
    int next_number() const { return next_number_; }
    // size_index is a position in the size combo, not a point size.
    void set_label_settings(const QString& font, int size_index, bool outline, bool guide, const QString& arrow_style);
    // Shows or hides the whole label group and refits the panel; repeating the current state does
    // nothing.
    void set_label_rows_visible(bool visible);
    bool label_rows_visible() const { return label_rows_visible_; }
    void set_next_buttons_enabled(bool enabled);

    QLabel* style_preview() const { return style_preview_; }
    QToolButton* next_up_button() const { return next_up_; }
    QToolButton* next_down_button() const { return next_down_; }
    PillComboBox* label_font_combo() const { return label_font_combo_; }
    PillComboBox* label_size_combo() const { return label_size_combo_; }
    PillComboBox* arrow_style_combo() const { return arrow_style_combo_; }
    QPushButton* label_outline_button() const { return label_outline_; }
    QPushButton* label_guide_button() const { return label_guide_; }
    const QList<QWidget*>& label_row_widgets() const { return label_row_widgets_; }
    NumberStylePopup* style_popup() const { return style_popup_; }

    QString width_key() const override { return {}; }
    // The base's width setting serves as the font size here, from 6 to 72 and starting at 16.
    std::pair<int, int> width_range() const override { return {6, 72}; }
    int default_width() const override { return 16; }
    const char* width_label() const override { return "Font Size"; }
    void build_extra_rows(QBoxLayout* layout) override;
    QString panel_style_sheet() const override;
    void apply_scale() override;

  signals:
    // Sent for clicks on the step buttons, not for set_next_number().
    void next_number_changed(int value);
    void style_changed(const QString& id);
    void label_font_changed(const QString& font);
    void label_size_changed(int index);
    void label_outline_changed(bool on);
    void label_guide_changed(bool on);
    void arrow_style_changed(const QString& id);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_label_group(QBoxLayout* layout);
    void connect_label_group();
    void step_next(int delta);
    void on_style_selected(const QString& id);
    void refresh_preview(std::optional<int> number = std::nullopt);
    void refresh_icons();

    QLabel* style_preview_ = nullptr;
    QToolButton* next_up_ = nullptr;
    QToolButton* next_down_ = nullptr;
    PillComboBox* label_font_combo_ = nullptr;
    PillComboBox* label_size_combo_ = nullptr;
    PillComboBox* arrow_style_combo_ = nullptr;
    QPushButton* label_outline_ = nullptr;
    QPushButton* label_guide_ = nullptr;
    // Controls and separators in display order, switched together by set_label_rows_visible().
    QList<QWidget*> label_row_widgets_;
    QLabel* font_glyph_label_ = nullptr;
    bool label_rows_visible_ = false;
    PillFrame* style_pill_ = nullptr;
    int next_number_ = 1;
    QString style_ = QStringLiteral("solid");
    // Null until the preview is first hovered, then a child of the panel.
    NumberStylePopup* style_popup_ = nullptr;
};

} // namespace velqa
