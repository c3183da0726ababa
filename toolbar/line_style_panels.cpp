/*
 * Builds the paint and shape settings panels and keeps their controls in step with the selected
 * line style, pen and highlighter mode. User input flows from a control through a lambda into the
 * panel's field and out as a signal. Values set by code flow the other way, through the setters or
 * load_from_item, with signals blocked so that they do not come back as user changes. Both panels
 * share the combo helpers and load_pen_of; the style id stored as item data links the combo rows
 * to the rest of the code.
 */
#include "toolbar/line_style_panels.h"

#include "canvas/items/drawing_item_mixin.h"
#include "canvas/widgets/color_picker_button.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractGraphicsShapeItem>
#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace velqa {

namespace {

// id is stored as the row's user data; fallback is the text shown when the icon file does not
// exist.
struct LineStyle {
    const char* id;
    const char* icon;
    const char* fallback;
};

const LineStyle kLineStyles[] = {
    {"solid", "line_solid.svg", "──"},
    {"dashed", "line_dash.svg", "- - -"},
    {"dashed_dense", "line_dot.svg", "- -"},
};

PillComboBox* make_line_style_combo(const QString& tooltip)
{
    auto* combo = new PillComboBox;
    combo->set_item_painter(draw_line_style_preview);
    add_line_style_items(combo);
    combo->setToolTip(tooltip);
    combo->setMaxVisibleItems(10);
    return combo;
}

// Returns false and leaves the combo alone for an unknown id. A known id returns true even if the
// combo has no row for it, so the caller's field still follows.
bool select_line_style(QComboBox* combo, const QString& id)
{
    if (!line_style_ids().contains(id))
        return false;
    const int index = combo->findData(id, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        // currentIndexChanged also fires for changes made by code; without the blocker the panel
        // would emit line_style_changed here.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }
    return true;
}

// The pen width of a shape item; a highlighter stroke or box reports its own, narrower width.
std::optional<double> item_width(QGraphicsItem* item, bool read_highlighter)
{
    auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item);
    if (shape == nullptr)
        return std::nullopt;
    if (read_highlighter) {
        const DrawingItemMixin* drawn = drawing_item(item);
        if (drawn != nullptr && drawn->tool_id() == QLatin1String("highlighter"))
            return drawn->stroke_width();
    }
    return shape->pen().widthF();
}

// Copies style, width, colour and opacity from the item's pen into the panel. An item that is not
// a shape leaves the panel as it was.
template <typename Panel> void load_pen_of(Panel* panel, QGraphicsItem* item, bool read_highlighter)
{
    auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item);
    if (shape == nullptr)
        return;
    const QSignalBlocker blocker(panel);
    const QPen pen = shape->pen();
    panel->set_line_style(line_style_name(pen));
    if (const auto width = item_width(item, read_highlighter)) {
        // The stepper is a sender of its own, so the blocker on the panel does not silence it.
        // Halves round to the even number: a width of 2.5 shows as 2.
        const QSignalBlocker stepper_blocker(panel->width_stepper());
        panel->width_stepper()->set_value(int(round_half_even(*width)));
    }
    panel->set_color(pen.color());
    panel->set_opacity(pen.color().alpha());
}

} // namespace

const QStringList& line_style_ids()
{
    static const QStringList ids = {"solid", "dashed", "dashed_dense"};
    return ids;
}

void add_line_style_items(QComboBox* combo)
{
    for (const LineStyle& style : kLineStyles) {
        // Both branches put the id into Qt::UserRole, where findData and currentData look. Rows
        // with an icon have no text, so they can be told apart by that data alone.
        const QString path = svg_path(QString::fromLatin1(style.icon));
        if (QFile::exists(path))
            combo->addItem(panel_svg_icon(path), QString(), QString::fromLatin1(style.id));
        else
            combo->addItem(QString::fromUtf8(style.fallback), QString::fromLatin1(style.id));
    }
}

// Prefers the stored id. A row without one is matched by its fallback text, so "- -" gives
// "dashed_dense"; other text is returned unchanged, and an empty combo gives an empty string.
QString line_style_of_combo(const QComboBox* combo)
{
    const QString id = combo->currentData().toString();
    if (!id.isEmpty())
        return id;
    const QString text = combo->currentText();
    for (const LineStyle& style : kLineStyles) {
        if (text == QString::fromUtf8(style.fallback))
            return QString::fromLatin1(style.id);
    }
    return text;
}

PaintSettingsPanel::PaintSettingsPanel(QWidget* parent) : BaseSettingsPanel(parent)
{
    // init_ui is virtual and is called from this class's constructor, because a call from the base
    // constructor would not reach this override.
    init_ui();
}

void PaintSettingsPanel::init_ui()
{
    set_size(default_width());
    auto* row = new QHBoxLayout(this);

    mode_buttons_ = new QWidget;
    auto* modes = new QHBoxLayout(mode_buttons_);
    modes->setContentsMargins(0, 0, 0, 0);
    mode_group_ = new QButtonGroup(this);
    mode_group_->setExclusive(true);
    // Each entry holds the address of a member pointer, so the loop can create a button and store
    // it in its field.
    const std::pair<QPushButton**, std::pair<const char*, const char*>> buttons[] = {
        {&freehand_button_, {"Freehand Highlight", "画笔.svg"}},
        {&rect_button_, {"Rect Highlight", "方框.svg"}},
    };
    for (const auto& [field, spec] : buttons) {
        auto* button = new QPushButton(mode_buttons_);
        button->setCheckable(true);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
        button->setToolTip(translated(spec.first));
        button->setIcon(panel_svg_icon(svg_path(QString::fromUtf8(spec.second))));
        button->setFocusPolicy(Qt::NoFocus);
        modes->addWidget(button);
        mode_group_->addButton(button);
        *field = button;
    }
    row->addWidget(mode_buttons_);

    line_style_combo_ = make_line_style_combo(translated("Line Style"));
    row->addWidget(line_style_combo_);
    build_width_row(row);

    // The separator and the colour row share one container, so hiding the colours does not leave a
    // lone separator behind.
    color_part_ = new QWidget;
    auto* color_layout = new QHBoxLayout(color_part_);
    color_layout->setContentsMargins(0, 0, 0, 0);
    color_layout->addWidget(make_panel_separator());
    color_layout->addWidget(build_color_row());
    row->addWidget(color_part_);
    row->addStretch();

    // buttonClicked reports user clicks and not setChecked. Clicking the active mode again emits
    // the same mode once more.
    connect(mode_group_, &QButtonGroup::buttonClicked, this, [this] {
        highlighter_mode_ = freehand_button_->isChecked() ? QStringLiteral("freehand") : QStringLiteral("rect");
        emit highlighter_mode_changed(highlighter_mode_);
    });
    connect(line_style_combo_, &QComboBox::currentIndexChanged, this, [this] {
        line_style_ = line_style_of_combo(line_style_combo_);
        emit line_style_changed(line_style_);
    });
    connect_base_controls();
    build_extra_rows(row);
    refresh_style();
    // Comes after the buttons exist and checks the one for the initial mode; the panel emits
    // nothing for it.
    set_highlighter_mode(highlighter_mode_);
}

void PaintSettingsPanel::set_line_style(const QString& id)
{
    if (select_line_style(line_style_combo_, id))
        line_style_ = id;
}

void PaintSettingsPanel::set_highlighter_mode(const QString& mode)
{
    // Anything other than "rect" falls back to "freehand", an empty string included.
    highlighter_mode_ = mode == QLatin1String("rect") ? QStringLiteral("rect") : QStringLiteral("freehand");
    if (freehand_button_ == nullptr || rect_button_ == nullptr)
        return;
    const QSignalBlocker freehand_blocker(freehand_button_);
    const QSignalBlocker rect_blocker(rect_button_);
    // In an exclusive group the checked button ignores setChecked(false). Going from freehand to
    // rect, the first call changes nothing and the second checks rect, which makes the group
    // uncheck freehand.
    freehand_button_->setChecked(highlighter_mode_ == QLatin1String("freehand"));
    rect_button_->setChecked(highlighter_mode_ == QLatin1String("rect"));
}

void PaintSettingsPanel::set_row_visible(QWidget* widget, bool visible)
{
    // isVisibleTo tells whether the widget would show once the panel does. isVisible would be
    // false for every child of a hidden panel, and hiding a row before the panel opens would then
    // be skipped.
    if (widget == nullptr || widget->isVisibleTo(this) == visible)
        return;
    widget->setVisible(visible);
    adjustSize();
}

void PaintSettingsPanel::set_line_style_visible(bool visible)
{
    set_row_visible(line_style_combo_, visible);
}

void PaintSettingsPanel::set_mode_buttons_visible(bool visible)
{
    set_row_visible(mode_buttons_, visible);
}

void PaintSettingsPanel::set_width_visible(bool visible)
{
    set_row_visible(width_stepper(), visible);
}

void PaintSettingsPanel::set_color_row_visible(bool visible)
{
    set_row_visible(color_part_, visible);
}

void PaintSettingsPanel::load_from_item(QGraphicsItem* item)
{
    // true makes highlighter items report their own stroke width instead of the pen's.
    if (item != nullptr)
        load_pen_of(this, item, true);
}

QString PaintSettingsPanel::panel_style_sheet() const
{
    return build_panel_style_sheet(true, 88, 88);
}

void PaintSettingsPanel::apply_scale()
{
    BaseSettingsPanel::apply_scale();
    // The null checks here let the method run before init_ui has created the controls.
    for (QPushButton* button : {freehand_button_, rect_button_}) {
        if (button == nullptr)
            continue;
        button->setFixedSize(ui_px(27), ui_px(27));
        button->setIconSize(QSize(ui_px(22), ui_px(22)));
    }
    if (mode_buttons_ != nullptr)
        mode_buttons_->layout()->setSpacing(ui_px(2));
    if (line_style_combo_ != nullptr)
        line_style_combo_->setIconSize(QSize(ui_px(88), ui_px(16)));
    if (color_part_ != nullptr)
        color_part_->layout()->setSpacing(ui_px(10));
}

ShapeSettingsPanel::ShapeSettingsPanel(QWidget* parent) : BaseSettingsPanel(parent)
{
    init_ui();
}

// Like the paint panel's row but without mode buttons. The separator and colour row sit directly
// in the layout, as this panel has no call to hide them.
void ShapeSettingsPanel::init_ui()
{
    // Resolves to this class's override, so the panel starts at width 3.
    set_size(default_width());
    auto* row = new QHBoxLayout(this);
    line_style_combo_ = make_line_style_combo(translated("Line Style"));
    row->addWidget(line_style_combo_);
    build_width_row(row);
    row->addWidget(make_panel_separator());
    row->addWidget(build_color_row());
    row->addStretch();
    connect(line_style_combo_, &QComboBox::currentIndexChanged, this, [this] {
        line_style_ = line_style_of_combo(line_style_combo_);
        emit line_style_changed(line_style_);
    });
    connect_base_controls();
    build_extra_rows(row);
    refresh_style();
}

void ShapeSettingsPanel::set_line_style(const QString& id)
{
    if (select_line_style(line_style_combo_, id))
        line_style_ = id;
}

void ShapeSettingsPanel::load_from_item(QGraphicsItem* item)
{
    // false takes the width straight from the pen, whatever tool drew the item.
    if (item != nullptr)
        load_pen_of(this, item, false);
}

QString ShapeSettingsPanel::panel_style_sheet() const
{
    return build_panel_style_sheet(true, 88, 88);
}

void ShapeSettingsPanel::apply_scale()
{
    BaseSettingsPanel::apply_scale();
    if (line_style_combo_ != nullptr)
        line_style_combo_->setIconSize(QSize(ui_px(88), ui_px(16)));
}

} // namespace velqa
