/*
 * Provides the kit's themed line edit, combo box, spin boxes and slider with a number beside it.
 * Line edits and combo boxes begin with a natively painted look made of a shared style, palette
 * and font, and switch to a style sheet once they stop being eligible for it; a latch makes that
 * switch final. Spin boxes and the slider use style sheets from the start. Themed controls apply
 * their look in the constructor and again whenever follow_theme calls back, with sizes passed
 * through widget_px.
 */
#include "ui/kit/inputs.h"

#include "ui/color_text.h"
#include "ui/kit/fluent_control_style.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/menus.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace velqa {
namespace {

// Used by both the native frame colours and the style sheet, so a focused field looks the same
// either way.
QString focus_fill(const UIThemeTokens& t)
{
    return t.mode == 2 ? QStringLiteral("#1F1F1F") : QStringLiteral("#FFFFFF");
}

// The frame colours both inputs share; a line edit adds its focus colours.
ControlFrameColors input_frame_colors(int state, bool with_focus)
{
    // The order of the tests sets the priority: disabled beats focus, and focus beats hover.
    const UIThemeTokens& t = theme_tokens();
    const auto c = [](const QString& text) { return parse_color(text); };
    if (!(state & QStyle::State_Enabled))
        return {c(t.control_fill_pressed), c(t.control_stroke), c(t.control_stroke), 1};
    // The 0 stands for a thicker focus line. No widget is at hand here to scale it, so
    // LineEdit::frame_colors puts in the real width.
    if (with_focus && (state & QStyle::State_HasFocus))
        return {c(focus_fill(t)), c(t.control_stroke), c(t.accent), 0};
    if (state & QStyle::State_MouseOver)
        return {c(t.control_fill_hover), c(t.control_stroke), c(t.control_stroke_secondary), 1};
    return {c(t.control_fill), c(t.control_stroke), c(t.control_stroke_secondary), 1};
}

// The native appearance both inputs take.
void apply_native_input_look(QWidget* widget)
{
    const UIThemeTokens& t = theme_tokens();
    apply_input_palette(widget, parse_color(t.text_primary), parse_color(t.text_disabled), parse_color(t.control_fill),
                        parse_color(t.control_fill_pressed), parse_color(t.accent));
    widget->setFont(input_font(widget, 14, 400));
    // Content, two one-pixel borders and the padding above and below: 20 + 2 + 2 * 5 = 32 when
    // unscaled. The style sheet uses the same parts, so falling back keeps the height.
    widget->setMinimumHeight(widget_px(widget, 20) + 2 + 2 * widget_px(widget, 5));
    widget->updateGeometry();
    widget->update();
}

void enter_native_look(QWidget* widget, bool& native_look)
{
    // Later theme changes come through here too; they need only new colours and sizes, not another
    // setStyle.
    if (native_look)
        return;
    native_look = true;
    // Makes Qt repaint when the pointer enters or leaves, without which the hover colours would
    // not appear in time.
    widget->setAttribute(Qt::WA_Hover);
    widget->setAttribute(Qt::WA_MouseTracking);
    widget->setStyle(fluent_control_style());
}

// The one-way fallback: the kit sheet only when the caller set none of its own.
void leave_native_look(QWidget* widget, bool& native_look, bool& latched)
{
    // Read first, before anything below can change the widget's sheet.
    const bool had_own_sheet = !widget->styleSheet().isEmpty();
    latched = true;
    if (native_look) {
        // Both flags change before setStyle, because that call sends a StyleChange event straight
        // back into the widget's event(). With native_look still true, it would start the fallback
        // a second time.
        native_look = false;
        widget->setStyle(nullptr);
        // A default font and palette remove the ones set for the native look, so they do not
        // linger beneath the sheet.
        widget->setFont(QFont());
        widget->setPalette(QPalette());
    }
    if (!had_own_sheet)
        set_style_sheet_if_changed(widget, input_style_sheet(widget));
}

} // namespace

// Builds one sheet for all the input types, with pixel sizes scaled for w. Rules for hover, focus
// and disabled have equal weight, so the later one wins: focus overrides hover, and disabled
// overrides both. Moving a block changes that.
QString input_style_sheet(const QWidget* w)
{
    const UIThemeTokens& t = theme_tokens();
    const auto px = [w](double n) { return QString::number(widget_px(w, n)); };
    // The first arg call fills %1 to %9 in one pass and leaves %10, the font family, to the
    // second.
    QString sheet =
        QStringLiteral(
            "QComboBox, QLineEdit, QSpinBox, QDoubleSpinBox { min-height: %1px; padding: %2px %3px; color: %4; "
            "background: %5; border: 1px solid %6; border-bottom-color: %7; border-radius: %8px; font: %9px %10; ")
            .arg(px(20), px(5), px(12), t.text_primary, t.control_fill, t.control_stroke, t.control_stroke_secondary,
                 px(4), px(14))
            .arg(ui_font_family_css);
    sheet += QStringLiteral("selection-background-color: %1; }").arg(t.accent);
    sheet +=
        QStringLiteral("QComboBox:hover, QLineEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover { background: %1; }")
            .arg(t.control_fill_hover);
    // The bottom line grows from 1 to 2 pixels while the padding shrinks from 5 to 4. Unscaled,
    // both add up to 6, so the text does not jump when the field gains focus.
    sheet +=
        QStringLiteral(
            "QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus { background: %1; border-bottom: %2px solid %3; "
            "padding-bottom: %4px; }")
            .arg(focus_fill(t), px(2), t.accent, px(4));
    // A focused combo box repeats its resting border colours, just as the native look gives it no
    // focus colours.
    sheet += QStringLiteral("QComboBox:focus { border-color: %1; border-bottom-color: %2; }")
                 .arg(t.control_stroke, t.control_stroke_secondary);
    sheet += QStringLiteral(
                 "QComboBox:disabled, QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled { color: %1; "
                 "background: %2; border-color: %3; }")
                 .arg(t.text_disabled, t.control_fill_pressed, t.control_stroke);
    sheet += QStringLiteral("QComboBox::drop-down { width: %1px; border: none; }").arg(px(24));
    sheet += QStringLiteral(
                 "QComboBox QAbstractItemView { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; "
                 "padding: %5px; outline: none; selection-background-color: %6; selection-color: %1; }")
                 .arg(t.text_primary, t.flyout_fill, t.control_stroke, px(8), px(4), t.subtle_fill_hover);
    sheet +=
        QStringLiteral("QComboBox QAbstractItemView::item { min-height: %1px; padding: 0 %2px; border-radius: %3px; }")
            .arg(px(32), px(12), px(4));
    sheet += QStringLiteral(
                 "QSpinBox::up-button, QDoubleSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::down-button "
                 "{ width: %1px; border: none; background: transparent; }")
                 .arg(px(18));
    return sheet;
}

// LineEdit

LineEdit::LineEdit(QWidget* parent, bool themed) : QLineEdit(parent), themed_(themed)
{
    // An unthemed edit never enters the native look nor follows the theme, but it still gets the
    // kit's context menu.
    if (!themed_)
        return;
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

// Says whether the native look may be used. While this constructor runs, metaObject() is
// LineEdit's own even for a derived class, so a subclass passes at first and is caught later, when
// event() checks again on Polish.
bool LineEdit::eligible() const
{
    return !style_sheet_latched_ && actions().isEmpty() && !isClearButtonEnabled() &&
           metaObject() == &LineEdit::staticMetaObject && !style_sheet_applies_to(this);
}

void LineEdit::fall_back()
{
    leave_native_look(this, native_look_, style_sheet_latched_);
}

// Takes one of three paths: an eligible edit gets the native look with fresh colours, one that has
// just lost eligibility falls back and is latched, and a latched one only has its sheet rebuilt
// for the current theme and scale.
void LineEdit::_apply_theme()
{
    if (!themed_)
        return;
    if (eligible()) {
        enter_native_look(this, native_look_);
        apply_native_input_look(this);
    } else if (!style_sheet_latched_) {
        fall_back();
    } else {
        set_style_sheet_if_changed(this, input_style_sheet(this));
    }
}

ControlFrameColors LineEdit::frame_colors(int state) const
{
    ControlFrameColors colors = input_frame_colors(state, true);
    if (colors.bottom_stroke_width == 0)
        colors.bottom_stroke_width = widget_px(this, 2);
    return colors;
}

bool LineEdit::event(QEvent* event)
{
    // Handling the event can run code that deletes this widget, so the guard is checked before any
    // member is read.
    QPointer<LineEdit> guard(this);
    const QEvent::Type type = event->type();
    const bool result = QLineEdit::event(event);
    if (!guard || !native_look_)
        return result;
    if ((type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::ActionAdded) && !eligible())
        fall_back();
    // native_look_ is tested again because the fallback just above may have cleared it. A child is
    // announced while it is still being set up, when a new clear button may not yet be
    // recognisable, so the check is queued until the current call is over.
    if (native_look_ && type == QEvent::ChildAdded) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (native_look_ && !eligible())
                    fall_back();
            },
            Qt::QueuedConnection);
    }
    return result;
}

void LineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    show_text_context_menu(this, event->globalPos());
}

// ComboBox

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

// The subclass test works as in LineEdit: a derived class passes during construction and is caught
// at Polish.
bool ComboBox::eligible() const
{
    return !style_sheet_latched_ && !isEditable() && metaObject() == &ComboBox::staticMetaObject &&
           !style_sheet_applies_to(this);
}

void ComboBox::fall_back()
{
    leave_native_look(this, native_look_, style_sheet_latched_);
}

void ComboBox::_apply_theme()
{
    if (eligible()) {
        enter_native_look(this, native_look_);
        apply_native_input_look(this);
    } else if (!style_sheet_latched_) {
        fall_back();
    } else {
        set_style_sheet_if_changed(this, input_style_sheet(this));
    }
    // Equal limits mean the caller fixed the width, and it is left alone. Otherwise the minimum
    // becomes 96 scaled pixels, capped by the maximum: a maximum of 80 gives a minimum of 80.
    if (minimumWidth() != maximumWidth())
        setMinimumWidth(std::min(maximumWidth(), widget_px(this, 96)));
}

ControlFrameColors ComboBox::frame_colors(int state) const
{
    return input_frame_colors(state, false);
}

bool ComboBox::event(QEvent* event)
{
    QPointer<ComboBox> guard(this);
    const QEvent::Type type = event->type();
    const bool result = QComboBox::event(event);
    if (guard && native_look_ && (type == QEvent::Polish || type == QEvent::StyleChange) && !eligible())
        fall_back();
    return result;
}

void ComboBox::showPopup()
{
    // The list's colours and item sizes come from the sheet, so the first opening ends the native
    // look for good. It happens before the base call so that the popup opens already styled.
    if (native_look_)
        fall_back();
    QComboBox::showPopup();
}

QSize ComboBox::sizeHint() const
{
    // The text is painted into the style's edit field, which the style's own hint can leave a few
    // pixels short of the longest item at larger scales: widen until the field holds it.
    const int base = QComboBox::sizeHint().width();
    int longest = 0;
    for (int i = 0; i < count(); ++i)
        longest = std::max(longest, fontMetrics().horizontalAdvance(itemText(i)));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Lays the field out in a box of the hinted width, as the widget's present size may be
    // unrelated.
    option.rect = QRect(0, 0, base, widget_px(this, 32));
    const QRect field = text_field(option);
    // The difference is what the style keeps for frame and arrow. With a base of 120, a field of
    // 90 and a longest item of 95, the result is 95 + 30 + 1 = 126.
    const int needed = longest + (base - field.width()) + 1;
    return QSize(std::max(base, needed), widget_px(this, 32));
}

void ComboBox::setArrowVisible(bool visible)
{
    if (arrow_visible_ == visible)
        return;
    arrow_visible_ = visible;
    // The text area changes with the arrow, and the size hint with it.
    updateGeometry();
    update();
}

QRect ComboBox::text_rect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return text_field(option);
}

// Size hint, text_rect and painting all take the text area from here, so what is measured matches
// what is drawn. Without the arrow it is the whole rectangle less 6 scaled pixels on each side:
// 120 becomes 108 when unscaled.
QRect ComboBox::text_field(const QStyleOptionComboBox& option) const
{
    if (arrow_visible_)
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int inset = widget_px(this, 6);
    return option.rect.adjusted(inset, 0, -inset, 0);
}

QSize ComboBox::minimumSizeHint() const
{
    return QSize(QComboBox::minimumSizeHint().width(), widget_px(this, 32));
}

void ComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString text = option.currentText;
    // Emptied so that the style has no text to draw; it is drawn below, shortened to fit the same
    // field the size hint measured.
    option.currentText.clear();
    if (!arrow_visible_)
        option.subControls &= ~QStyle::SC_ComboBoxArrow;
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    const QColor color = parse_color(isEnabled() ? theme_tokens().text_primary : theme_tokens().text_disabled);
    if (!text.isEmpty()) {
        const QRect field = text_field(option);
        painter.setPen(color);
        const Qt::Alignment across = arrow_visible_ ? Qt::AlignLeft : Qt::AlignHCenter;
        painter.drawText(field, across | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text, Qt::ElideRight, field.width()));
    }
    if (!arrow_visible_)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max(1, widget_px(this, 1.4)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow's centre lies 18 scaled pixels from the right edge. Unscaled, a box of 200 by 32
    // has it at (182, 16), with the line running (178, 14), (182, 18), (186, 14).
    const double cx = width() - widget_px(this, 18);
    const double cy = height() * 0.5;
    const double dx = widget_px(this, 4);
    const double dy = widget_px(this, 2);
    const QPointF chevron[] = {{cx - dx, cy - dy}, {cx, cy + dy}, {cx + dx, cy - dy}};
    painter.drawPolyline(chevron, 3);
}

// Spin boxes: always the sheet; their inner line edit gets the kit's edit menu.

template <class Box> void set_up_spin_box(Box* box, QLineEdit* edit)
{
    box->setAlignment(Qt::AlignCenter);
    // This covers the inner edit present at construction; one put in its place later would need
    // its own call.
    install_text_context_menu(edit);
}

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent)
{
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
    // lineEdit() is protected in Qt's spin boxes, so each box passes its own to the shared helper.
    set_up_spin_box(this, lineEdit());
}

void SpinBox::_apply_theme()
{
    set_style_sheet_if_changed(this, input_style_sheet(this));
}

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
    set_up_spin_box(this, lineEdit());
}

void DoubleSpinBox::_apply_theme()
{
    set_style_sheet_if_changed(this, input_style_sheet(this));
}

// ValueSlider

ValueSlider::ValueSlider(QWidget* parent) : QWidget(parent)
{
    slider_ = new QSlider(Qt::Horizontal, this);
    value_label_ = new PlainLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_, 1);
    layout->addWidget(value_label_, 0);
    value_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The label is updated before the signal goes out, so listeners already see the new number
        // beside the slider.
        value_label_->setText(QString::number(value));
        emit valueChanged(value);
    });
    // valueChanged fires on changes only, so the starting value has to be written by hand.
    value_label_->setText(QString::number(slider_->value()));
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

// The slider pulls its value into the new range: 0 with a range of 10 to 50 becomes 10, and
// listeners are told through valueChanged.
void ValueSlider::setRange(int minimum, int maximum)
{
    slider_->setRange(minimum, maximum);
    value_label_->setText(QString::number(slider_->value()));
}

void ValueSlider::_apply_theme()
{
    const UIThemeTokens& t = theme_tokens();
    const auto px = [this](double n) { return QString::number(widget_px(this, n)); };
    layout()->setSpacing(widget_px(this, 10));
    slider_->setMinimumWidth(widget_px(this, 96));
    slider_->setFixedHeight(widget_px(this, 32));
    // The handle is 16 high on a groove of 4, so a margin of -6 above and below centres it: 4 + 6
    // + 6 = 16. The radius of 8 makes it round. Change these sizes together.
    set_style_sheet_if_changed(
        slider_,
        QStringLiteral("QSlider { background: transparent; }"
                       "QSlider::groove:horizontal { height: %1px; background: %2; border-radius: %3px; }"
                       "QSlider::sub-page:horizontal { background: %4; border-radius: %3px; }"
                       "QSlider::add-page:horizontal { background: %2; border-radius: %3px; }"
                       "QSlider::handle:horizontal { width: %5px; height: %5px; margin: -%6px 0; background: white; "
                       "border: 1px solid %2; border-radius: %7px; }"
                       "QSlider::handle:horizontal:hover { border-color: %4; }"
                       "QSlider::sub-page:horizontal:disabled { background: %8; }"
                       "QSlider::handle:horizontal:disabled { background: %8; border-color: transparent; }")
            .arg(px(4), t.control_stroke_secondary, px(2), t.accent, px(16), px(6), px(8), t.text_disabled));
    set_style_sheet_if_changed(value_label_,
                               QStringLiteral(".QLabel { color: %1; font: %2px %3; background: transparent; } "
                                              ".QLabel:disabled { color: %4; }")
                                   .arg(t.text_secondary, px(13), ui_font_family_css, t.text_disabled));
    // Applies the sheet's font now; otherwise the width below could be measured with the previous
    // one.
    value_label_->ensurePolished();
    // A fixed width with room for three digits keeps the slider from changing length as the number
    // goes from 9 to 10 or from 99 to 100.
    value_label_->setFixedWidth(widget_px(this, 6) +
                                value_label_->fontMetrics().horizontalAdvance(QStringLiteral("100")));
}

} // namespace velqa
