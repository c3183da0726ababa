/*
 * Runs the mosaic tool's panel: drawing mode, brush size, style and strength, with strength icons
 * that preview the effect. init_ui builds the buttons from the spec tables and files them in maps
 * from id or block size to button; clicks look up the key for a button, setters the button for a
 * key. The style also affects the strength row, so a style change redraws those icons and may
 * disable them. setup_connections runs last, which keeps the initial state from being reported as
 * a change.
 */
#include "toolbar/mosaic_settings_panel.h"

#include "canvas/items/mosaic_item.h"
#include "toolbar/frosted_background.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace velqa {

namespace {

// The context under which tr looks up this panel's texts. It differs from the class name, so new
// strings have to be registered under this one.
const char* const kMosaicSettingsContext = "ArrowSettingsPanel";

struct StyleSpec {
    const char* id;
    const char* tooltip;
    const char* icon;
};

const StyleSpec kStyles[] = {
    {"pixelate", "Mosaic", "马赛克.svg"},
    {"blur", "Blur", "模糊.svg"},
    {"smart_erase", "Smart Erase", "智能擦除.svg"},
};

// block_size is the value reported to the outside and the key of the button map. grid is the
// number of cells per side in the button's preview; it shrinks as blocks grow, from 8 cells at
// block size 4 to 2 at 32.
struct StrengthSpec {
    int block_size;
    const char* tooltip;
    int grid;
};

const StrengthSpec kStrengths[] = {
    {4, "Strength: Subtle", 8},
    {10, "Strength: Medium", 5},
    {16, "Strength: Strong", 3},
    {32, "Strength: Maximum", 2},
};

const char* const kFreehandTip = "Freehand Mosaic";
const char* const kRectTip = "Rect Mosaic";
const char* const kSizeTip = "Brush Size";

QString mosaic_text(const char* source)
{
    return velqa::tr(source, kMosaicSettingsContext);
}

// A null icon leaves the button blank, for the strength buttons whose pictures are drawn later.
// Without focus the button cannot take the keyboard when clicked.
QPushButton* make_icon_button(QWidget* parent, const char* icon)
{
    auto* button = new QPushButton(parent);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    if (icon != nullptr)
        button->setIcon(panel_svg_icon(svg_path(QString::fromUtf8(icon))));
    return button;
}

QHBoxLayout* make_row(QWidget* container)
{
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

// Light square with its lower right half dark. The slanted edge is what makes the size of the
// cells visible once the picture is scaled down and up again. side must be at least 1, or there is
// no image to paint on.
QImage mosaic_preview_source(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor("#e8e8e8"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(0, side);
    triangle.lineTo(side, 0);
    triangle.lineTo(side, side);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor("#7a7a7a"));
    return image;
}

int mosaic_preview_grid(int block_size)
{
    const int snapped = snap_mosaic_block_size(block_size);
    for (const StrengthSpec& spec : kStrengths) {
        if (spec.block_size == snapped)
            return spec.grid;
    }
    // Reached when the snapped size has no entry in kStrengths; 5 is the grid of the medium
    // strength.
    return 5;
}

MosaicSettingsPanel::MosaicSettingsPanel(QWidget* parent) : QWidget(parent)
{
    // Leaves the area outside the card's rounded corners see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    init_ui();
    setup_connections();
}

void MosaicSettingsPanel::init_ui()
{
    auto* outer = new QHBoxLayout(this);

    mode_container_ = new QWidget(this);
    auto* modes = make_row(mode_container_);
    mode_group_ = new QButtonGroup(this);
    mode_group_->setExclusive(true);
    freehand_button_ = make_icon_button(mode_container_, "画笔.svg");
    rect_button_ = make_icon_button(mode_container_, "方框.svg");
    for (QPushButton* button : {freehand_button_, rect_button_}) {
        modes->addWidget(button);
        mode_group_->addButton(button);
    }
    outer->addWidget(mode_container_);

    size_stepper_ = new StepperWidget(size_, 1, 99, QString(), this, QStringLiteral("width"));
    outer->addWidget(size_stepper_);
    outer->addWidget(make_panel_separator());

    auto* styles = new QWidget(this);
    style_row_ = make_row(styles);
    style_group_ = new QButtonGroup(this);
    style_group_->setExclusive(true);
    for (const StyleSpec& spec : kStyles) {
        QPushButton* button = make_icon_button(styles, spec.icon);
        style_row_->addWidget(button);
        style_group_->addButton(button);
        style_buttons_.insert(QString::fromLatin1(spec.id), button);
    }
    outer->addWidget(styles);
    outer->addWidget(make_panel_separator());

    auto* strengths = new QWidget(this);
    strength_row_ = make_row(strengths);
    strength_icon_size_ = ui_px(22);
    strength_group_ = new QButtonGroup(this);
    strength_group_->setExclusive(true);
    for (const StrengthSpec& spec : kStrengths) {
        QPushButton* button = make_icon_button(strengths, nullptr);
        // Drops the sheet set by make_icon_button; apply_scale gives these buttons one with a
        // border for hover and checked states.
        button->setStyleSheet(QString());
        strength_row_->addWidget(button);
        strength_group_->addButton(button);
        strength_buttons_.insert(spec.block_size, button);
    }
    outer->addWidget(strengths);

    // These calls look buttons up in the maps, so they have to follow the loops that fill them.
    retranslate();
    apply_scale();
    set_draw_mode(draw_mode_);
    set_style(style_);
    // Snapped first, because check_strength looks for an exact key and does nothing when there is
    // none.
    block_size_ = snap_mosaic_block_size(block_size_);
    check_strength(block_size_);
}

void MosaicSettingsPanel::setup_connections()
{
    // The mode is emitted on each click, even on the active button, while the style and strength
    // handlers below return early when the value is unchanged.
    connect(mode_group_, &QButtonGroup::buttonClicked, this, [this] {
        draw_mode_ = rect_button_->isChecked() ? QStringLiteral("rect") : QStringLiteral("freehand");
        emit draw_mode_changed(draw_mode_);
    });
    connect(size_stepper_, &StepperWidget::valueChanged, this, [this](int v) {
        size_ = v;
        emit size_changed(v);
    });
    connect(style_group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        const QString id = style_buttons_.key(static_cast<QPushButton*>(button), QStringLiteral("pixelate"));
        if (id == style_)
            return;
        // Stored before the icons are redrawn, since update_strength_icons reads style_ to choose
        // scaling and enabled state.
        style_ = id;
        update_strength_icons();
        emit style_changed(id);
    });
    connect(strength_group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        const int v = strength_buttons_.key(static_cast<QPushButton*>(button), 0);
        if (v == block_size_)
            return;
        block_size_ = v;
        emit block_size_changed(v);
    });
}

void MosaicSettingsPanel::set_draw_mode(const QString& mode)
{
    draw_mode_ = mode == QLatin1String("rect") ? QStringLiteral("rect") : QStringLiteral("freehand");
    // Checking one button is enough: the exclusive group unchecks the other.
    const QSignalBlocker freehand(freehand_button_);
    const QSignalBlocker rect(rect_button_);
    (draw_mode_ == QLatin1String("rect") ? rect_button_ : freehand_button_)->setChecked(true);
}

void MosaicSettingsPanel::set_style(const QString& style)
{
    // An unknown style falls back to "pixelate", so style_ is the key of an existing button.
    style_ = style_buttons_.contains(style) ? style : QStringLiteral("pixelate");
    for (auto it = style_buttons_.constBegin(); it != style_buttons_.constEnd(); ++it) {
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(it.key() == style_);
    }
    update_strength_icons();
}

// Takes the value to one of the offered sizes and checks its button. block_size_changed is not
// emitted, as it hangs on buttonClicked, which setChecked does not trigger.
void MosaicSettingsPanel::set_block_size(const QVariant& value)
{
    block_size_ = snap_mosaic_block_size(value);
    check_strength(block_size_);
}

void MosaicSettingsPanel::check_strength(int block_size)
{
    if (QPushButton* button = strength_buttons_.value(block_size))
        button->setChecked(true);
}

void MosaicSettingsPanel::set_size(int size)
{
    size_ = size;
    // valueChanged is connected to a slot that emits size_changed; without the blocker a size set
    // by code would be reported as the user's.
    const QSignalBlocker blocker(size_stepper_);
    size_stepper_->set_value(size);
}

void MosaicSettingsPanel::apply_scale()
{
    setStyleSheet(build_panel_style_sheet(false, 32, 90));
    layout()->setContentsMargins(ui_px(12), ui_px(6), ui_px(12), ui_px(6));
    layout()->setSpacing(ui_px(10));
    const QSize button(ui_px(28), ui_px(28));
    const QSize icon(ui_px(22), ui_px(22));
    QList<QPushButton*> icon_buttons{freehand_button_, rect_button_};
    icon_buttons += style_buttons_.values();
    for (QPushButton* b : icon_buttons) {
        b->setFixedSize(button);
        b->setIconSize(icon);
    }
    for (QLayout* row :
         {mode_container_->layout(), static_cast<QLayout*>(style_row_), static_cast<QLayout*>(strength_row_)})
        row->setSpacing(ui_px(2));
    size_stepper_->set_stepper_width(ui_px(68));
    // %1 is the scaled corner radius and %2 the accent colour of the checked ring. The
    // checked:disabled rule hides the ring while smart erase disables the row; the button stays
    // checked, so the ring returns with the next style.
    const QString strength_sheet =
        QStringLiteral("QPushButton { padding: 0px; border: 1px solid transparent; border-radius: %1px; }"
                       "QPushButton:hover { border-color: rgba(15, 23, 42, 0.25); }"
                       "QPushButton:checked { border: 2px solid %2; }"
                       "QPushButton:checked:disabled { border: 1px solid transparent; background-color: "
                       "transparent; }")
            .arg(ui_px(6))
            .arg(theme_color().name());
    const QString themed_strength_sheet = themed_panel_sheet(strength_sheet);
    for (QPushButton* b : std::as_const(strength_buttons_)) {
        b->setFixedSize(button);
        b->setIconSize(icon);
        b->setStyleSheet(themed_strength_sheet);
    }
    // Kept in logical units; the device pixel ratio is applied when the icons are drawn.
    strength_icon_size_ = ui_px(22);
    update_strength_icons();
    adjustSize();
    update();
}

// Imitates the effect on each strength button by shrinking the sample picture to a few cells and
// enlarging it again. It has to run after a change of style or scale, as both shape the result.
void MosaicSettingsPanel::update_strength_icons()
{
    const double dpr = std::max(devicePixelRatioF(), 1.0);
    // An icon of 22 logical units at ratio 1.5 is drawn with 33 device pixels per side, so it
    // stays sharp.
    const int side = std::max<int>(1, int(round_half_even(strength_icon_size_ * dpr)));
    const QImage source = mosaic_preview_source(side);
    // Smooth enlarging melts the cells into a blur; fast enlarging repeats pixels and keeps
    // hard-edged blocks.
    const Qt::TransformationMode back =
        style_ == QLatin1String("blur") ? Qt::SmoothTransformation : Qt::FastTransformation;
    for (auto it = strength_buttons_.constBegin(); it != strength_buttons_.constEnd(); ++it) {
        const int n = mosaic_preview_grid(it.key());
        // Smooth shrinking averages the source into n x n cells. Block size 10 gives 5 cells per
        // side, each about 6.6 pixels wide in a 33-pixel icon.
        const QImage small = source.scaled(n, n, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(small.scaled(side, side, Qt::IgnoreAspectRatio, back));
        pixmap.setDevicePixelRatio(dpr);
        it.value()->setIcon(QIcon(pixmap));
        it.value()->setEnabled(style_ != QLatin1String("smart_erase"));
    }
}

void MosaicSettingsPanel::update_style_tooltips()
{
    // value returns null for an id without a button, so each entry of kStyles needs the button
    // that init_ui makes for it.
    for (const StyleSpec& spec : kStyles)
        style_buttons_.value(QString::fromLatin1(spec.id))->setToolTip(mosaic_text(spec.tooltip));
}

// Sets the tooltips again in the current language; init_ui uses it for the first texts too, so
// they are assigned in one place.
void MosaicSettingsPanel::retranslate()
{
    freehand_button_->setToolTip(mosaic_text(kFreehandTip));
    rect_button_->setToolTip(mosaic_text(kRectTip));
    size_stepper_->set_tooltip(mosaic_text(kSizeTip));
    for (const StrengthSpec& spec : kStrengths)
        strength_buttons_.value(spec.block_size)->setToolTip(mosaic_text(spec.tooltip));
    update_style_tooltips();
    adjustSize();
}

void MosaicSettingsPanel::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
