/*
 * Builds a one-row panel for editing a watermark and keeps the current style in style_. A choice
 * in the position or font list goes through change_style, which merges it into style_ and emits
 * style_changed; edits in the hover popup are merged and reported by a lambda in eventFilter.
 * Values from outside enter through set_style and set_text, and the lists are then set with their
 * signals blocked, so loading is not reported as an edit. The popup is created on first hover, so
 * calls into popup_ are guarded.
 */
#include "toolbar/watermark_settings_panel.h"

#include "core/environment.h"
#include "toolbar/frosted_background.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "toolbar/watermark_style_popup.h"
#include "ui/i18n.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace velqa {

namespace {

const char* const kWatermarkSettingsContext = "WatermarkPanel";
const char* const kPlaceholder = "Input watermark";

QString watermark_settings_translated(const char* source)
{
    return velqa::tr(source, kWatermarkSettingsContext);
}

// Labels are stored untranslated and translated at each lookup. The order on screen comes from
// watermark_layouts(), not from this table.
const std::pair<const char*, const char*> kLayoutLabels[] = {
    {"tile", "Tiled"},
    {"diamond", "Diamond"},
    {"center", "Center"},
    {"top_left", "Top Left"},
    {"top", "Top Center"},
    {"top_right", "Top Right"},
    {"bottom_left", "Bottom Left"},
    {"bottom", "Bottom Center"},
    {"bottom_right", "Bottom Right"},
};

void select_data(PillComboBox* combo, const QString& data)
{
    const QSignalBlocker blocker(combo);
    const int index = combo->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findData returns -1 for a value that is not in the list; max turns that into 0, so the first
    // entry is shown, which in the font list is the default font.
    combo->setCurrentIndex(std::max(index, 0));
}

} // namespace

QString watermark_layout_label(const QString& id)
{
    for (const auto& [key, label] : kLayoutLabels) {
        if (id == QLatin1String(key))
            return watermark_settings_translated(label);
    }
    return {};
}

WatermarkTextField::WatermarkTextField(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ui_px(168), ui_px(26));
    refresh_tooltip();
}

void WatermarkTextField::set_text(const QString& text, const QDateTime& time)
{
    text_ = text;
    display_text_ = expand_watermark_text(text, time.isValid() ? time : QDateTime::currentDateTime());
    refresh_tooltip();
    update();
}

void WatermarkTextField::refresh_tooltip()
{
    setToolTip(display_text_.isEmpty() ? watermark_settings_translated(kPlaceholder) : display_text_);
}

// Painting and click handling share this rectangle, so the drawn disc and the area that reacts
// agree. With ui_px at a scale of 1, a 168 by 26 field gives x = 168 - 5 - 16 = 147 and y = (26 -
// 16) / 2 = 5.
QRectF WatermarkTextField::clear_button_rect() const
{
    const double s = ui_pxf(16);
    return {width() - ui_pxf(5) - s, (height() - s) / 2, s, s};
}

void WatermarkTextField::mouseReleaseEvent(QMouseEvent* event)
{
    // A press released outside the field does nothing. With no text there is no clear button, so a
    // click at its place counts as a click on the field. Emitting cleared leaves text_ as it is
    // until set_text is called.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (!text_.isEmpty() && clear_button_rect().contains(event->position()))
            emit cleared();
        else
            emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void WatermarkTextField::mouseMoveEvent(QMouseEvent* event)
{
    // paintEvent works out the clear button's highlight from the pointer's position, so each move
    // has to request a repaint.
    update();
    QWidget::mouseMoveEvent(event);
}

void WatermarkTextField::enterEvent(QEnterEvent*)
{
    update();
}

void WatermarkTextField::leaveEvent(QEvent*)
{
    update();
}

void WatermarkTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse();
    const QRectF field = rect();
    fill_pill(painter, field, hovered);

    const double left = ui_pxf(12);
    const QRectF clear = clear_button_rect();
    // In the same example the text ends at 147 - 4 = 143, while an empty field lets the
    // placeholder run to 168 - 12 = 156.
    const double right = text_.isEmpty() ? width() - ui_pxf(12) : clear.left() - ui_pxf(4);
    const QRectF area(left, 0, std::max(0.0, right - left), height());

    QString shown = display_text_;
    shown.replace(QLatin1Char('\n'), QStringLiteral("  "));
    const bool placeholder = shown.isEmpty();
    if (placeholder)
        shown = watermark_settings_translated(kPlaceholder);
    painter.setPen(QColor(placeholder ? panel_icon_color() : panel_text_color()));
    painter.setFont(font());
    const QString elided = painter.fontMetrics().elidedText(shown, Qt::ElideRight, int(area.width()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, elided);

    // Tests text_ rather than the shown string, so a text that expands to nothing can still be
    // cleared.
    if (text_.isEmpty())
        return;
    const bool over_clear = hovered && clear.contains(mapFromGlobal(QCursor::pos()));
    QColor fill(panel_icon_color());
    fill.setAlpha(over_clear ? 200 : 120);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(clear);
    painter.setPen(QPen(Qt::white, ui_pxf(1.4), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const QPointF c = clear.center();
    const double d = 0.2 * clear.width();
    painter.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
    painter.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
}

WatermarkSettingsPanel::WatermarkSettingsPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);

    text_field_ = new WatermarkTextField(this);
    connect(text_field_, &WatermarkTextField::clicked, this, &WatermarkSettingsPanel::text_edit_requested);
    connect(text_field_, &WatermarkTextField::cleared, this, &WatermarkSettingsPanel::text_cleared);
    row->addWidget(text_field_);
    row->addWidget(make_panel_separator());

    position_combo_ = new PillComboBox(this, Qt::AlignCenter);
    // The items are added before the signal is connected, because the first one moves the current
    // index from -1 to 0 and would otherwise be reported as an edit.
    for (const QString& id : watermark_layouts())
        position_combo_->addItem(watermark_layout_label(id), id);
    position_combo_->setToolTip(watermark_settings_translated("Position"));
    connect(position_combo_, &QComboBox::currentIndexChanged, this, [this] {
        QString id = position_combo_->currentData().toString();
        if (id.isEmpty())
            id = QStringLiteral("tile");
        change_style(QStringLiteral("layout"), id);
    });
    row->addWidget(position_combo_);

    style_button_ = new QPushButton(this);
    style_button_->setIcon(panel_svg_icon(svg_path(QStringLiteral("颜色设置.svg"))));
    style_button_->setToolTip(watermark_settings_translated("Watermark Style"));
    style_button_->setFocusPolicy(Qt::NoFocus);
    style_button_->setAttribute(Qt::WA_Hover);
    style_button_->installEventFilter(this);
    row->addWidget(style_button_);

    font_combo_ = new PillComboBox(this, Qt::AlignLeft);
    font_combo_->setToolTip(watermark_settings_translated("Font"));
    font_combo_->setMaxVisibleItems(12);
    populate_fonts();
    connect(font_combo_, &QComboBox::currentIndexChanged, this,
            [this] { change_style(QStringLiteral("font_family"), font_combo_->currentData().toString()); });
    row->addWidget(font_combo_);
    // Comes last because refresh_style uses the layout and all four controls without null checks.
    refresh_style();
}

WatermarkStylePopup* WatermarkSettingsPanel::style_popup() const
{
    return popup_;
}

void WatermarkSettingsPanel::change_style(const QString& key, const QVariant& value)
{
    // style_ is updated before the signal goes out, so a slot that reads watermark_style() sees
    // the new value.
    style_ = merge_watermark_style(style_, {{key, value}});
    // The layout decides which popup controls are enabled and which angle the slider shows, so an
    // existing popup must be reloaded. The font has no control there.
    if (popup_ && key == QLatin1String("layout"))
        popup_->load_style(style_);
    emit style_changed(key, value);
}

// Fixed sizes do not follow a new interface scale by themselves, so they are computed again here.
// The combo widths come after the style sheet, which can override them.
void WatermarkSettingsPanel::refresh_style()
{
    setStyleSheet(build_panel_style_sheet(true, 0, 2000));
    layout()->setContentsMargins(ui_px(12), ui_px(6), ui_px(12), ui_px(6));
    layout()->setSpacing(ui_px(10));
    text_field_->setFixedSize(ui_px(168), ui_px(26));
    QFont field_font = text_field_->font();
    field_font.setPixelSize(ui_px(12));
    text_field_->setFont(field_font);
    apply_combo_widths();
    style_button_->setFixedSize(ui_px(28), ui_px(28));
    style_button_->setIconSize(QSize(ui_px(20), ui_px(20)));
    style_button_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; border: none; border-radius: %1px; "
                                                "background: transparent; }QPushButton:hover { background: %2; }")
                                     .arg(ui_px(6))
                                     .arg(panel_ink(26).name(QColor::HexArgb)));
    if (popup_)
        popup_->apply_style();
    adjustSize();
    update();
}

void WatermarkSettingsPanel::apply_combo_widths()
{
    fit_position_combo();
    font_combo_->setFixedWidth(ui_px(132));
}

void WatermarkSettingsPanel::showEvent(QShowEvent* event)
{
    // Every polish (a new window set-up, a new style sheet) applies the sheet's width bounds
    // again, so the fixed widths are set anew once the panel shows.
    apply_combo_widths();
    adjustSize();
    QWidget::showEvent(event);
}

void WatermarkSettingsPanel::fit_position_combo()
{
    // Polishing applies the style sheet's font first; without it the labels could be measured in
    // another font than the one drawn.
    position_combo_->ensurePolished();
    const QFontMetrics metrics(position_combo_->font());
    int widest = 0;
    for (int i = 0; i < position_combo_->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(position_combo_->itemText(i)));
    // A widest label of 40 pixels gives 90, raised to 96; one of 60 gives 110.
    position_combo_->setFixedWidth(std::max(96, 50 + widest));
}

void WatermarkSettingsPanel::populate_fonts()
{
    // Clearing and refilling moves the current index; unblocked, that would reach change_style and
    // overwrite the font in style_.
    const QSignalBlocker blocker(font_combo_);
    font_combo_->clear();
    font_combo_->addItem(watermark_settings_translated("Default Font"), QString());
    font_combo_->setItemData(0, default_font_family(), Qt::ToolTipRole);
    for (const QString& family : font_family_candidates())
        font_combo_->addItem(family, family);
}

void WatermarkSettingsPanel::set_style(const WatermarkStyle& style)
{
    style_ = watermark_style_from_map(watermark_style_to_map(style));
    select_data(position_combo_, style_.layout);
    select_data(font_combo_, style_.font_family);
    if (popup_)
        popup_->load_style(style_);
}

void WatermarkSettingsPanel::set_text(const QString& text, const QDateTime& time)
{
    text_field_->set_text(text, time);
}

void WatermarkSettingsPanel::retranslate()
{
    const QStringList& layouts = watermark_layouts();
    // Replacing the texts in place keeps the ids and the selection. It relies on the items
    // standing in the order of watermark_layouts(), as the constructor added them.
    for (int i = 0; i < layouts.size() && i < position_combo_->count(); ++i)
        position_combo_->setItemText(i, watermark_layout_label(layouts[i]));
    position_combo_->setToolTip(watermark_settings_translated("Position"));
    style_button_->setToolTip(watermark_settings_translated("Watermark Style"));
    font_combo_->setToolTip(watermark_settings_translated("Font"));
    fit_position_combo();
    const QString family = style_.font_family;
    // The default entry's text is translated, so the list is rebuilt and the selection restored
    // from the style. A family missing from the list shows the first entry, while style_ keeps its
    // name.
    populate_fonts();
    select_data(font_combo_, family);
    text_field_->refresh_tooltip();
    text_field_->update();
    if (popup_)
        popup_->retranslate();
}

bool WatermarkSettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != style_button_)
        return false;
    if (event->type() == QEvent::Enter) {
        // Also true after the popup has been destroyed, since popup_ is a QPointer and resets
        // itself; the next hover then makes a new one.
        if (!popup_) {
            popup_ = new WatermarkStylePopup(this);
            connect(popup_, &WatermarkStylePopup::changed, this, [this](const QString& key, const QVariant& value) {
                // Merged without reloading the popup, which already shows the edit it reports.
                style_ = merge_watermark_style(style_, {{key, value}});
                emit style_changed(key, value);
            });
        }
        popup_->load_style(style_);
        popup_->show_for(this, style_button_);
    } else if (event->type() == QEvent::Leave && popup_) {
        popup_->hide_timer.start();
    }
    // The filter only observes: returning false lets the button handle its own events, its hover
    // look included.
    return false;
}

void WatermarkSettingsPanel::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
