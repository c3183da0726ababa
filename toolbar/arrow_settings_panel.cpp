/*
 * Builds the row of controls for an arrow's style, line width, opacity and colour. One table of
 * styles feeds the ids, the labels and the combo's entries, and each entry's picture is painted by
 * ArrowItem itself, so it follows the real drawing code. A change made by the user goes from a
 * control through the connected lambdas into the panel's fields and out as a signal. The setters
 * go the other way: they write the field and then bring the control into line. Icons are cached by
 * everything that shapes them, and apply_scale fetches them again.
 */
#include "toolbar/arrow_settings_panel.h"

#include "canvas/items/arrow_item.h"
#include "canvas/widgets/color_picker_button.h"
#include "toolbar/color_chooser.h"
#include "toolbar/color_row.h"
#include "toolbar/frosted_background.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace velqa {

namespace {

const char* const kContext = "ArrowSettingsPanel";

struct ArrowStyle {
    const char* id;
    const char* label;
};

// The order here is the order of the combo's entries. The id is what the signals carry and what
// ArrowItem receives; the label is source text still to be translated in kContext.
const ArrowStyle kArrowStyles[] = {
    {"single", "Solid Arrow"},
    {"double", "Solid Double Arrow"},
    {"hollow", "Outlined Arrow"},
    {"line", "Line Arrow"},
    {"line_double", "Line Double Arrow"},
    {"triangle", "Thin Arrow"},
    {"triangle_double", "Thin Double Arrow"},
    {"bar", "Dimension Line"},
    {"bar_arrow", "Dimension Arrow"},
};

// Gives the fewest digits that read back as the same double, so 2.0 becomes "2" and 1.25 stays
// "1.25". Equal ratios therefore give equal cache keys.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

const QStringList& arrow_style_ids()
{
    static const QStringList ids = [] {
        QStringList list;
        for (const ArrowStyle& style : kArrowStyles)
            list.append(QString::fromLatin1(style.id));
        return list;
    }();
    return ids;
}

// Returns the untranslated label, or nullptr for an id that is not in the table, so callers check
// before translating.
const char* arrow_style_label(const QString& id)
{
    static const QHash<QString, const char*> labels = [] {
        QHash<QString, const char*> map;
        for (const ArrowStyle& style : kArrowStyles)
            map.insert(QString::fromLatin1(style.id), style.label);
        return map;
    }();
    return labels.value(id, nullptr);
}

// Before scaling, 96 x 26 leaves 8 pixels at each side and 2 above and below the 80 x 22 icon.
QSize style_preview_item_size()
{
    return {ui_px(96), ui_px(26)};
}

QSize style_preview_icon_size()
{
    return {ui_px(80), ui_px(22)};
}

QPixmap render_arrow_preview(const QString& id, const QColor& color, QSize size, double dpr)
{
    // The pixmap is allocated in device pixels and then told its ratio, so painting below uses
    // logical units: 80 x 22 at a ratio of 2 gives 160 x 44 pixels.
    QPixmap pixmap(int(round_half_even(size.width() * dpr)), int(round_half_even(size.height() * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    // The square caps reach half the pen's width past the end points, 1.5 against a margin of 6
    // before scaling, so the margin keeps them inside the pixmap.
    const double margin = ui_pxf(6);
    const double cy = size.height() * 0.5;
    const QPen pen(color, ui_pxf(3), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    ArrowItem item(QPointF(margin, cy), QPointF(size.width() - margin, cy), pen, id);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QStyleOptionGraphicsItem option;
    item.paint(&painter, &option, nullptr);
    return pixmap;
}

QIcon arrow_style_icon(const QString& id, double dpr)
{
    static QHash<QString, QIcon> cache;
    const QSize size = style_preview_icon_size();
    const QColor ink = panel_glyph_color();
    // Size and ink are part of the key, so a new scale or glyph colour misses the cache and is
    // drawn afresh. An example is "single|2|80|22|" followed by the colour's name.
    const QString key =
        QStringLiteral("%1|%2|%3|%4|%5").arg(id, shortest(dpr)).arg(size.width()).arg(size.height()).arg(ink.name());
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QIcon icon;
    icon.addPixmap(render_arrow_preview(id, ink, size, dpr), QIcon::Normal, QIcon::Off);
    // The same picture is registered for the selected state; otherwise QIcon would derive a tinted
    // one from the normal pixmap.
    icon.addPixmap(render_arrow_preview(id, ink, size, dpr), QIcon::Selected, QIcon::Off);
    cache.insert(key, icon);
    return icon;
}

void StylePreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    // The icon is taken out of the copy so that the style draws just the row's background and
    // state; the icon is then painted centred, at a size the delegate chooses.
    const QIcon icon = copy.icon;
    copy.icon = QIcon();
    copy.text.clear();
    QStyle* style = copy.widget != nullptr ? copy.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, copy.widget);
    // A row smaller than the icon limits it: with 60 pixels of width the target is 60 wide, not
    // 80.
    const QSize target(std::min(ui_px(80), option.rect.width()), std::min(ui_px(22), option.rect.height()));
    QRect rect(QPoint(0, 0), target);
    rect.moveCenter(option.rect.center());
    const QIcon::Mode mode = option.state & QStyle::State_Selected ? QIcon::Selected : QIcon::Normal;
    icon.paint(painter, rect, Qt::AlignCenter, mode, QIcon::Off);
}

QSize StylePreviewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return style_preview_item_size();
}

ArrowSettingsPanel::ArrowSettingsPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The controls must exist before they are connected. Filling the combo also moves its index
    // from -1 to 0, which goes unheard because nothing is connected yet.
    init_ui();
    setup_connections();
}

void ArrowSettingsPanel::init_ui()
{
    auto* row = new QHBoxLayout(this);
    style_combo_ = new PillComboBox(nullptr, Qt::AlignLeft);
    for (const QString& id : arrow_style_ids()) {
        // Entries have no text: the id travels as user data, where the lookups find it, and the
        // label appears as a tooltip.
        style_combo_->addItem(arrow_style_icon(id, 2.0), QString(), id);
        if (const char* label = arrow_style_label(id))
            style_combo_->setItemData(style_combo_->count() - 1, velqa::tr(label, kContext), Qt::ToolTipRole);
    }
    style_combo_->setToolTip(velqa::tr("Arrow Style", kContext));
    style_combo_->setMaxVisibleItems(int(arrow_style_ids().size()));
    style_combo_->setItemDelegate(new StylePreviewDelegate(style_combo_));
    row->addWidget(style_combo_);

    width_stepper_ = new StepperWidget(size_, 1, 99, QString(), nullptr, QStringLiteral("width"));
    width_stepper_->set_tooltip(velqa::tr("Line Width", kContext));
    row->addWidget(width_stepper_);
    opacity_stepper_ = new StepperWidget(opacity_to_percent(opacity_), 0, 100, QStringLiteral("%"), nullptr,
                                         QStringLiteral("opacity"));
    opacity_stepper_->set_tooltip(velqa::tr("Opacity (%)", kContext));
    row->addWidget(opacity_stepper_);
    row->addWidget(make_panel_separator());

    color_button_ = make_color_button(color_, true, 28);
    color_button_->setToolTip(velqa::tr("Custom Color", kContext));
    color_row_ = new ColorRow(color_button_, preset_colors(), [this](const QString& text) {
        color_ = QColor(text);
        color_button_->set_color(color_);
        emit color_changed(color_);
    });
    row->addWidget(color_row_);
    row->addStretch(0);
    // Comes last because it reaches into the layout and all the controls created above.
    apply_scale();
}

void ArrowSettingsPanel::setup_connections()
{
    connect(style_combo_, &QComboBox::currentIndexChanged, this, [this] {
        QString id = style_combo_->currentData().toString();
        if (id.isEmpty())
            id = style_combo_->currentText();
        arrow_style_ = id;
        emit arrow_style_changed(id);
    });
    connect(width_stepper_, &StepperWidget::valueChanged, this, [this](int v) {
        size_ = v;
        emit size_changed(v);
    });
    connect(opacity_stepper_, &StepperWidget::valueChanged, this, [this](int percent) {
        opacity_ = percent_to_opacity(percent);
        emit opacity_changed(opacity_);
    });
    connect(color_button_, &ColorPickerButton::color_changed, this, [this](const QColor& c) {
        color_ = c;
        opacity_ = c.alpha();
        // Opacity is kept on the alpha scale of 0 to 255 while the stepper has 101 percent steps.
        // Without the blocker, the stepper's change could write a rounded value back over the
        // exact alpha and emit opacity_changed as well.
        const QSignalBlocker blocker(opacity_stepper_);
        opacity_stepper_->set_value(opacity_to_percent(opacity_));
        emit color_changed(c);
    });
}

// An unknown id is ignored, leaving both the field and the combo as they were.
void ArrowSettingsPanel::set_arrow_style(const QString& id)
{
    if (!arrow_style_ids().contains(id))
        return;
    arrow_style_ = id;
    const int index = style_combo_->findData(id, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // Keeps a style set from code from coming back as arrow_style_changed.
    const QSignalBlocker blocker(style_combo_);
    style_combo_->setCurrentIndex(index);
}

void ArrowSettingsPanel::set_color(const QColor& color)
{
    color_ = color;
    color_button_->set_color(color);
}

void ArrowSettingsPanel::set_opacity(int opacity)
{
    // The field keeps the exact alpha; the stepper shows its percentage.
    opacity_ = opacity;
    const QSignalBlocker blocker(opacity_stepper_);
    opacity_stepper_->set_value(opacity_to_percent(opacity));
}

void ArrowSettingsPanel::set_size(int size)
{
    size_ = size;
    const QSignalBlocker blocker(width_stepper_);
    width_stepper_->set_value(size);
}

void ArrowSettingsPanel::apply_scale()
{
    setStyleSheet(build_panel_style_sheet(true, 104, 104));
    layout()->setContentsMargins(ui_px(12), ui_px(6), ui_px(12), ui_px(6));
    layout()->setSpacing(ui_px(10));
    style_combo_->setIconSize(style_preview_icon_size());
    style_combo_->view()->setMinimumWidth(ui_px(96));
    // Icons are pixmaps of a fixed size, so each is fetched again for the current scale and glyph
    // colour. The selected index is untouched, so no style change is reported.
    for (int i = 0; i < style_combo_->count(); ++i) {
        const QString id = style_combo_->itemData(i).toString();
        if (!id.isEmpty())
            style_combo_->setItemIcon(i, arrow_style_icon(id, 2.0));
    }
    width_stepper_->set_stepper_width(ui_px(68));
    opacity_stepper_->set_stepper_width(ui_px(80));
    color_row_->apply_scale();
    // Must follow the changes to margins, icons and stepper widths, since it fits the panel to the
    // resulting size hint.
    adjustSize();
    update();
}

void ArrowSettingsPanel::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
