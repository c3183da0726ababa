/*
 * Draws the marker-style pictures and runs the controls that pick a numbered marker's style, its
 * next number and the options of its label. build_extra_rows() creates the pill and then the label
 * group; apply_scale() sizes them and redraws their icons, and several methods return early while
 * those widgets are still null. Hovering the preview creates the style popup, whose choice comes
 * back through on_style_selected(). User actions leave the panel as signals, while the public
 * setters change the same state and controls silently. refresh_preview() paints style_ and a
 * number into the pill, so it follows a change to either.
 */
#include "toolbar/number_settings_panel.h"

#include "canvas/items/number_item.h"
#include "core/environment.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionGraphicsItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace velqa {

namespace {

// id names the style in signals and keys its popup button; tooltip is source text that is passed
// through velqa::tr before it is shown.
struct MarkerStyle {
    const char* id;
    const char* tooltip;
};

// The order here is also the order of number_style_ids() and of the buttons in the popup's row.
const MarkerStyle kMarkerStyles[] = {
    {"solid", "Solid"}, {"hollow_bg", "Hollow Circle"}, {"hollow_all", "Outline Only"}, {"no_circle", "Number Only"}};

// These ids become the item data of the arrow combo, so their order fixes the indexes there.
const char* const kGuideArrowStyles[] = {"single", "hollow", "line", "triangle"};

// The stroke grows with the icon, 1.4 wide at a side of 18 and 2.8 at 36, so glyphs keep the same
// visual weight at each scale.
QPen glyph_pen(double side)
{
    return QPen(QColor(panel_text_color()), side * 1.4 / 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A fresh icon canvas with the glyph pen, handed to draw.
QPixmap glyph(int side, double dpr, const std::function<void(QPainter&, double)>& draw)
{
    IconCanvas canvas = make_icon_canvas(side, dpr);
    QPainter painter(&canvas.pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(glyph_pen(side));
    painter.setBrush(Qt::NoBrush);
    // The callback gets canvas.side, so it should place its points as fractions of the length it
    // is handed and not of a size captured elsewhere.
    draw(painter, canvas.side);
    return canvas.pixmap;
}

// The button starts without a parent and gets one through the layout it is inserted into. NoFocus
// lets it be clicked without taking the keyboard focus from the widget that has it.
QPushButton* make_label_toggle(const QString& tooltip)
{
    auto* button = new QPushButton;
    button->setCheckable(true);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& number_style_ids()
{
    static const QStringList ids = [] {
        QStringList list;
        for (const MarkerStyle& style : kMarkerStyles)
            list.append(QString::fromLatin1(style.id));
        return list;
    }();
    return ids;
}

// Paints a real NumberItem, so the preview uses the same drawing code as the marker itself. The
// origin moves to the middle and the radius stops 2 short of the edge: a side of 22 gives a radius
// of 9 around (11, 11). A side of zero or less still yields a 1 × 1 pixmap, because a painter
// cannot open on an empty one.
QPixmap number_style_pixmap(const QString& style, const QColor& color, int side, int number)
{
    QPixmap pixmap(std::max(1, side), std::max(1, side));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    NumberItem marker(number, QPointF(0, 0), side / 2.0 - 2, color, style);
    const QStyleOptionGraphicsItem option;
    marker.paint(&painter, &option, nullptr);
    return pixmap;
}

// Draws a capital A that fills r. The bar's inset follows from its height: 0.64 of the way down,
// each leg is 0.5 - 0.64 / 2 = 0.18 of the width from its side, so the bar ends exactly on the
// legs. Changing one number means changing the other.
void draw_font_glyph(QPainter& painter, const QRectF& r)
{
    const QPointF letter[] = {
        {r.x(), r.y() + r.height()}, {r.x() + r.width() / 2, r.y()}, {r.x() + r.width(), r.y() + r.height()}};
    painter.drawPolyline(letter, 3);
    const double bar = r.y() + 0.64 * r.height();
    painter.drawLine(QPointF(r.x() + 0.18 * r.width(), bar), QPointF(r.x() + r.width() - 0.18 * r.width(), bar));
}

// The ring's centre and the upright part of the line share x = 0.24, so the line appears to drop
// from the ring before it turns right.
QIcon guide_line_icon(int side, double dpr)
{
    return QIcon(glyph(side, dpr, [](QPainter& p, double s) {
        p.drawEllipse(QPointF(0.24 * s, 0.24 * s), 0.09 * s, 0.09 * s);
        const QPointF line[] = {{0.24 * s, 0.38 * s}, {0.24 * s, 0.8 * s}, {0.84 * s, 0.8 * s}};
        p.drawPolyline(line, 3);
    }));
}

// Builds one checkable button for each marker style. The buttons are in no exclusive group, so
// set_current_style() is what keeps a single one checked.
NumberStylePopup::NumberStylePopup(QWidget* parent) : HoverPopup(parent)
{
    const QColor accent = theme_color();
    set_extra_style(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: %1px; background: "
                                   "transparent; }QToolButton:hover { background-color: rgba(15, 23, 42, 0.06); }"
                                   "QToolButton:checked, QToolButton:checked:hover { background-color: rgba(%2, %3, "
                                   "%4, 0.15); border: 2px solid %5; }")
                        .arg(ui_px(6))
                        .arg(accent.red())
                        .arg(accent.green())
                        .arg(accent.blue())
                        .arg(accent.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ui_px(4), ui_px(4), ui_px(4), ui_px(4));
    row->setSpacing(ui_px(2));
    for (const MarkerStyle& style : kMarkerStyles) {
        const QString id = QString::fromLatin1(style.id);
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The velqa:: prefix is needed: inside a QObject class a bare tr would find QObject::tr,
        // which also accepts two strings and would compile without complaint.
        button->setToolTip(velqa::tr(style.tooltip, "ArrowSettingsPanel"));
        // A click toggles a checkable button, so clicking the current style would uncheck it.
        // Setting the style first restores the check marks before listeners hear of the choice. id
        // is captured by value because it ends with the loop pass.
        connect(button, &QToolButton::clicked, this, [this, id] {
            set_current_style(id);
            emit style_selected(id);
            hide();
        });
        row->addWidget(button);
        buttons_.insert(id, button);
    }
    apply_style();
}

void NumberStylePopup::set_current_style(const QString& id)
{
    const QString style = normalize_number_style(id);
    for (auto it = buttons_.constBegin(); it != buttons_.constEnd(); ++it)
        it.value()->setChecked(it.key() == style);
}

// Redraws the icons as well as resizing the buttons, since each pixmap is made for one pixel size.
// The sample number is 1 whatever the panel's next number is.
void NumberStylePopup::apply_style()
{
    HoverPopup::apply_style();
    const int side = ui_px(20);
    for (auto it = buttons_.constBegin(); it != buttons_.constEnd(); ++it) {
        it.value()->setFixedSize(side + ui_px(6), side + ui_px(6));
        it.value()->setIconSize(QSize(side, side));
        it.value()->setIcon(number_style_pixmap(it.key(), panel_glyph_color(), side, 1));
    }
    adjustSize();
}

// Calling init_ui() from this constructor's body matters: by now virtual calls reach this class's
// overrides and the in-class member defaults are set. From the base constructor neither would
// hold.
NumberSettingsPanel::NumberSettingsPanel(QWidget* parent) : BaseSettingsPanel(parent)
{
    init_ui();
}

void NumberSettingsPanel::build_extra_rows(QBoxLayout* layout)
{
    style_preview_ = new PlainLabel;
    style_preview_->setAlignment(Qt::AlignCenter);
    style_preview_->setStyleSheet(QStringLiteral("background: transparent;"));
    style_preview_->setAttribute(Qt::WA_Hover);
    style_preview_->setToolTip(translated("Number Style"));
    // This filter is what brings the preview's Enter and Leave events to eventFilter(), which
    // opens and closes the popup.
    style_preview_->installEventFilter(this);

    style_pill_ = new PillFrame;
    auto* pill = new QHBoxLayout(style_pill_);
    pill->addWidget(style_preview_);
    auto* arrows = new QWidget;
    auto* column = new QVBoxLayout(arrows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    next_up_ = new QToolButton;
    next_down_ = new QToolButton;
    for (QToolButton* button : {next_up_, next_down_}) {
        button->setToolTip(translated("Next Number"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        column->addWidget(button);
    }
    pill->addWidget(arrows);
    // Index 0 puts the pill ahead of whatever rows the layout already holds.
    layout->insertWidget(0, style_pill_);
    next_number_ = 1;
    style_ = QStringLiteral("solid");
    // The group is filled before it is connected, so choosing the initial font and size does not
    // send change signals out of the panel.
    build_label_group(layout);
    connect_label_group();
    connect(next_up_, &QToolButton::clicked, this, [this] { step_next(1); });
    connect(next_down_, &QToolButton::clicked, this, [this] { step_next(-1); });
}

void NumberSettingsPanel::build_label_group(QBoxLayout* layout)
{
    font_glyph_label_ = new PlainLabel;
    font_glyph_label_->setStyleSheet(QStringLiteral("background: transparent;"));
    label_font_combo_ = new PillComboBox;
    label_font_combo_->addItems(font_family_candidates());
    label_font_combo_->setCurrentText(default_font_family());
    label_font_combo_->setToolTip(velqa::tr("Font", "TextSettingsPanel"));
    label_font_combo_->setMaxVisibleItems(15);
    label_outline_ = make_label_toggle(velqa::tr("Text Outline", "TextSettingsPanel"));
    label_guide_ = make_label_toggle(translated("Text Guide Line"));
    label_size_combo_ = new PillComboBox;
    // The five entries carry no text; refresh_icons() gives each a letter of growing size. Index
    // 2, the middle one, is the starting choice.
    for (int i = 0; i < 5; ++i)
        label_size_combo_->addItem(QString());
    label_size_combo_->setCurrentIndex(2);
    label_size_combo_->setToolTip(velqa::tr("Font Size", "TextSettingsPanel"));
    // Each entry has empty text and keeps its id as item data, which is how set_label_settings()
    // finds it and what arrow_style_changed reports.
    arrow_style_combo_ = new PillComboBox;
    for (const char* id : kGuideArrowStyles)
        arrow_style_combo_->addItem(arrow_style_icon(QString::fromLatin1(id), 2.0), QString(), QString::fromLatin1(id));
    arrow_style_combo_->setItemDelegate(new StylePreviewDelegate(arrow_style_combo_));
    arrow_style_combo_->setToolTip(velqa::tr("Arrow Style", "ArrowSettingsPanel"));

    // Listed in the order shown. The separators belong to the list so that they appear and vanish
    // with the controls.
    label_row_widgets_ = {make_panel_separator(), font_glyph_label_, label_font_combo_,      label_outline_,
                          label_guide_,           label_size_combo_, make_panel_separator(), arrow_style_combo_};
    // After the colour row, before the trailing stretch.
    int at = layout->count() - 1;
    // Each insert pushes the stretch one place on. With 6 items in the layout, the eight widgets
    // take indexes 5 to 12 and the stretch ends at 13. The explicit hide() matches
    // label_rows_visible_ being false and keeps them hidden when the panel is shown.
    for (QWidget* widget : label_row_widgets_) {
        layout->insertWidget(at++, widget);
        widget->hide();
    }
}

void NumberSettingsPanel::connect_label_group()
{
    connect(label_font_combo_, &QComboBox::currentTextChanged, this, &NumberSettingsPanel::label_font_changed);
    connect(label_size_combo_, &QComboBox::currentIndexChanged, this, &NumberSettingsPanel::label_size_changed);
    connect(label_outline_, &QPushButton::toggled, this, &NumberSettingsPanel::label_outline_changed);
    connect(label_guide_, &QPushButton::toggled, this, &NumberSettingsPanel::label_guide_changed);
    // Listeners get the style id and not the index, so they do not depend on the order of the
    // entries.
    connect(arrow_style_combo_, &QComboBox::currentIndexChanged, this,
            [this] { emit arrow_style_changed(arrow_style_combo_->currentData().toString()); });
}

// Numbers stop at 1: stepping down from 1 leaves 1. The signal is sent even then, so listeners
// must accept a repeated value.
void NumberSettingsPanel::step_next(int delta)
{
    next_number_ = std::max(1, next_number_ + delta);
    refresh_preview(next_number_);
    emit next_number_changed(next_number_);
}

void NumberSettingsPanel::set_next_buttons_enabled(bool enabled)
{
    next_up_->setEnabled(enabled);
    next_down_->setEnabled(enabled);
}

bool NumberSettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != style_preview_)
        return BaseSettingsPanel::eventFilter(watched, event);
    if (event->type() == QEvent::Enter) {
        // The popup is created on the first hover and reused afterwards, so other methods must
        // expect a null style_popup_.
        if (style_popup_ == nullptr) {
            style_popup_ = new NumberStylePopup(this);
            connect(style_popup_, &NumberStylePopup::style_selected, this, &NumberSettingsPanel::on_style_selected);
        }
        style_popup_->set_current_style(style_);
        style_popup_->show_for(this, style_preview_);
    } else if (event->type() == QEvent::Leave && style_popup_ != nullptr) {
        // The popup is closed by a timer and not at once, since the pointer has to leave the
        // preview to reach it.
        style_popup_->hide_timer.start();
    }
    // Returning false lets the label handle the event as well, so its own tooltip and hover
    // behaviour still work.
    return false;
}

// The route for a choice made in the popup: the same update as set_style(), followed by the
// signal.
void NumberSettingsPanel::on_style_selected(const QString& id)
{
    style_ = normalize_number_style(id);
    if (style_popup_ != nullptr)
        style_popup_->set_current_style(style_);
    refresh_preview();
    emit style_changed(id);
}

void NumberSettingsPanel::set_style(const QString& id)
{
    style_ = normalize_number_style(id);
    if (style_popup_ != nullptr)
        style_popup_->set_current_style(style_);
    refresh_preview();
}

// Values below 1 become 1. An unchanged number returns before the preview is painted again, and
// next_number_changed is not sent on any path.
void NumberSettingsPanel::set_next_number(int n)
{
    if (style_preview_ == nullptr)
        return;
    n = std::max(1, n);
    if (n == next_number_)
        return;
    next_number_ = n;
    refresh_preview(n);
}

void NumberSettingsPanel::set_label_settings(const QString& font, int size_index, bool outline, bool guide,
                                             const QString& arrow_style)
{
    // The blockers silence the five controls until the method returns, so loading stored settings
    // is not reported as a user's edit.
    const QSignalBlocker b1(label_font_combo_);
    const QSignalBlocker b2(label_size_combo_);
    const QSignalBlocker b3(label_outline_);
    const QSignalBlocker b4(label_guide_);
    const QSignalBlocker b5(arrow_style_combo_);
    const int arrow =
        arrow_style_combo_->findData(arrow_style, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An id that is not in the combo leaves the current arrow style as it was.
    if (arrow >= 0)
        arrow_style_combo_->setCurrentIndex(arrow);
    int font_index = label_font_combo_->findText(font, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A font outside the candidate list is appended so that it can be shown and selected. The next
    // call with the same name finds that entry, so it is added once.
    if (font_index < 0) {
        label_font_combo_->addItem(font);
        font_index = label_font_combo_->count() - 1;
    }
    label_font_combo_->setCurrentIndex(font_index);
    // An index out of range moves to the nearest entry: 7 becomes 4 and -1 becomes 0.
    label_size_combo_->setCurrentIndex(std::clamp(size_index, 0, label_size_combo_->count() - 1));
    label_outline_->setChecked(outline);
    label_guide_->setChecked(guide);
}

void NumberSettingsPanel::set_label_rows_visible(bool visible)
{
    if (visible == label_rows_visible_)
        return;
    label_rows_visible_ = visible;
    for (QWidget* widget : label_row_widgets_)
        widget->setVisible(visible);
    adjustSize();
}

// A number passed in affects this picture alone; without one, next_number_ is drawn. The pixmap is
// as wide as the label, so the label must have its size first.
void NumberSettingsPanel::refresh_preview(std::optional<int> number)
{
    if (style_preview_ == nullptr)
        return;
    style_preview_->setPixmap(
        number_style_pixmap(style_, panel_glyph_color(), style_preview_->width(), number.value_or(next_number_)));
}

void NumberSettingsPanel::refresh_icons()
{
    if (label_size_combo_ == nullptr)
        return;
    const int s = ui_px(18);
    const double dpr = devicePixelRatioF();
    font_glyph_label_->setFixedSize(s, ui_px(28));
    font_glyph_label_->setPixmap(glyph(s, dpr, [](QPainter& p, double side) {
        p.drawLine(QPointF(0.24 * side, 0.2 * side), QPointF(0.76 * side, 0.2 * side));
        p.drawLine(QPointF(0.5 * side, 0.2 * side), QPointF(0.5 * side, 0.82 * side));
    }));
    label_font_combo_->setFixedWidth(ui_px(120));
    // The open list is wider than the closed field, 200 against 120 before scaling, which leaves
    // more room for long family names.
    label_font_combo_->view()->setMinimumWidth(ui_px(200));
    label_outline_->setIcon(QIcon(glyph(s, dpr, [](QPainter& p, double side) {
        draw_font_glyph(p, QRectF(0.12 * side, 0.22 * side, 0.56 * side, 0.6 * side));
        p.drawEllipse(QPointF(0.8 * side, 0.26 * side), 0.09 * side, 0.09 * side);
    })));
    label_guide_->setIcon(guide_line_icon(s, dpr));
    for (QPushButton* button : {label_outline_, label_guide_}) {
        button->setFixedSize(ui_px(28), ui_px(28));
        button->setIconSize(QSize(s, s));
    }
    label_size_combo_->setIconSize(QSize(s, s));
    label_size_combo_->setFixedWidth(ui_px(62));
    for (int i = 0; i < label_size_combo_->count(); ++i) {
        // Letter heights run from 0.34 of the side at index 0 to 0.78 at index 4. All stand on the
        // same baseline at 0.84, so the largest one's top is at 0.06 and still fits the icon.
        label_size_combo_->setItemIcon(i, QIcon(glyph(s, dpr, [i](QPainter& p, double side) {
                                           const double h = (0.34 + 0.11 * i) * side;
                                           const double w = 0.84 * h;
                                           draw_font_glyph(p, QRectF((side - w) / 2, 0.84 * side - h, w, h));
                                       })));
    }
    arrow_style_combo_->setFixedWidth(ui_px(84));
    arrow_style_combo_->setIconSize(style_preview_icon_size());
    arrow_style_combo_->view()->setMinimumWidth(style_preview_item_size().width());
    // Only the icon is replaced; the id in the item data stays, and with it the selection.
    for (int i = 0; i < arrow_style_combo_->count(); ++i)
        arrow_style_combo_->setItemIcon(i, arrow_style_icon(arrow_style_combo_->itemData(i).toString(), 2.0));
}

QString NumberSettingsPanel::panel_style_sheet() const
{
    return build_panel_style_sheet(false, 32, 90) + combo_popup_style_sheet();
}

void NumberSettingsPanel::apply_scale()
{
    BaseSettingsPanel::apply_scale();
    // The scale can be applied before build_extra_rows() has created the widgets, and there is
    // nothing to size then.
    if (style_preview_ == nullptr)
        return;
    // This must come before refresh_preview() below, which reads the label's width to choose the
    // pixmap size.
    style_preview_->setFixedSize(ui_px(22), ui_px(22));
    style_pill_->apply_scale();
    style_pill_->layout()->setContentsMargins(ui_px(4), 0, ui_px(3), 0);
    style_arrow_button(next_up_, true);
    style_arrow_button(next_down_, false);
    for (QToolButton* button : {next_up_, next_down_})
        button->setFixedSize(ui_px(13), ui_px(26) / 2);
    if (style_popup_ != nullptr)
        style_popup_->apply_style();
    refresh_icons();
    refresh_preview();
}

} // namespace velqa
