/*
 * Replaces the drawing and geometry of kit controls that report native_look(), and forwards the
 * rest to the base style. Each override first asks one of the native_ helpers about the widget; a
 * null answer, or an element it does not handle, goes to QProxyStyle. Colours come from the
 * control itself, so a running transition shows up with no state kept in the style. The insets
 * used for size, contents and label have to agree, or text is clipped or off centre.
 */
#include "ui/kit/fluent_control_style.h"

#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace velqa {
namespace {

// Returns null for a null widget, for another class and for a button that has fallen back to its
// style sheet, so callers need just one test. The check runs on each call because a button can
// lose its native look while it lives.
const PushButton* native_button(const QWidget* widget)
{
    const auto* button = qobject_cast<const PushButton*>(widget);
    return button && button->native_look() ? button : nullptr;
}

const LineEdit* native_line_edit(const QWidget* widget)
{
    const auto* edit = qobject_cast<const LineEdit*>(widget);
    return edit && edit->native_look() ? edit : nullptr;
}

const ComboBox* native_combo_box(const QWidget* widget)
{
    const auto* combo = qobject_cast<const ComboBox*>(widget);
    return combo && combo->native_look() ? combo : nullptr;
}

// (x1, y1)-(x2, y2), inclusive corners, as a QRect.
QRect corners(int x1, int y1, int x2, int y2)
{
    // QRect counts both corners as inside, so corners(0, 0, 9, 4) is 10 wide and 5 high. The
    // callers pass right() and bottom(), which are inclusive as well.
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

class FluentControlStyle final : public QProxyStyle {
  public:
    // The cast selects the constructor that takes a style rather than a style name; null makes the
    // proxy sit on the default native style.
    FluentControlStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (const LineEdit* edit = native_line_edit(widget)) {
            if (element == PE_PanelLineEdit) {
                paint_control_frame(painter, option->rect, widget_px(widget, 4), edit->frame_colors(option->state));
                return;
            }
            // The panel branch has already painted the border together with the fill, so the
            // separate frame is dropped to avoid drawing a second one over it.
            if (element == PE_FrameLineEdit)
                return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const PushButton* button = native_button(widget);
        const auto* button_option = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Takes over the whole button. The base style would split CE_PushButton into bevel, label
        // and focus rectangle, and none of those is requested for a native button. An option of
        // the wrong type casts to null and goes to the base style.
        if (button && element == CE_PushButton && button_option) {
            paint_control_frame(painter, option->rect, widget_px(widget, 4), button->frame_colors(option->state));
            paint_push_button_label(button, button_option, painter, this);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        const QRect& r = option->rect;
        if (const PushButton* button = native_button(widget); button && element == SE_PushButtonContents) {
            // The extra 1 is the border. With p = 16 and a button covering x 0 to 99, the contents
            // run from 17 to 82, which is 66 wide, or 100 - 2 * 17. paint_push_button_label()
            // repeats these insets.
            const int p = button->horizontal_padding();
            const int v = widget_px(widget, 5) + 1;
            return visualRect(option->direction, r,
                              corners(r.left() + p + 1, r.top() + v, r.right() - p - 1, r.bottom() - v));
        }
        if (native_line_edit(widget) && element == SE_LineEditContents) {
            // Unscaled, the focused sum 2 + 4 and the unfocused sum 5 + 1 are both 6, so the text
            // stays put when the field gains focus.
            const int b = (option->state & State_HasFocus) ? widget_px(widget, 2) + widget_px(widget, 4)
                                                           : widget_px(widget, 5) + 1;
            const int h = widget_px(widget, 12) + 1;
            return visualRect(option->direction, r,
                              corners(r.left() + h, r.top() + widget_px(widget, 5) + 1, r.right() - h, r.bottom() - b));
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (const ComboBox* combo = native_combo_box(widget); combo && control == CC_ComboBox) {
            // Paints the frame alone; the text and the arrow are not part of this branch.
            paint_control_frame(painter, option->rect, widget_px(widget, 4), combo->frame_colors(option->state));
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        if (native_combo_box(widget) && control == CC_ComboBox) {
            const QRect& r = option->rect;
            const int wp12 = widget_px(widget, 12);
            const int wp24 = widget_px(widget, 24);
            const int wp5 = widget_px(widget, 5);
            // Unscaled, for a box covering x 0 to 119: the edit field runs from 13 to 82 and the
            // arrow from 95 to 118, 24 wide, with 12 px of padding between them. visualRect()
            // swaps the sides for right-to-left layouts. Other parts, such as the popup, are left
            // to the base style.
            switch (sub) {
            case SC_ComboBoxFrame:
                return r;
            case SC_ComboBoxEditField:
                return visualRect(
                    option->direction, r,
                    corners(r.left() + wp12 + 1, r.top() + wp5 + 1, r.right() - wp12 - 1 - wp24, r.bottom() - wp5 - 1));
            case SC_ComboBoxArrow:
                return visualRect(option->direction, r,
                                  corners(r.right() - wp24, r.top() + 1, r.right() - 1, r.bottom() - 1));
            default:
                break;
            }
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Zeroes the platform's own margins and the shift of a pressed label, so that they add
        // nothing to the padding this style works out itself.
        if (native_button(widget) && (metric == PM_ButtonMargin || metric == PM_ButtonDefaultIndicator ||
                                      metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (const PushButton* button = native_button(widget); button && type == CT_PushButton)
            return control_size_from_contents(widget, size, button->horizontal_padding());
        // Widens the contents by the arrow column first, since subControlRect() takes that column
        // out of the edit field; without it the longest entry would be cut.
        if (native_combo_box(widget) && type == CT_ComboBox)
            return control_size_from_contents(widget, QSize(size.width() + widget_px(widget, 24) + 2, size.height()),
                                              widget_px(widget, 12));
        if (native_line_edit(widget) && type == CT_LineEdit)
            return control_size_from_contents(widget, size, widget_px(widget, 12));
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

} // namespace

QStyle* fluent_control_style()
{
    // Created on the first call and kept through a pointer that nothing deletes.
    // QWidget::setStyle() does not take ownership, so the style must outlive the widgets that use
    // it.
    static FluentControlStyle* style = new FluentControlStyle();
    return style;
}

void paint_push_button_label(const PushButton* button, const QStyleOptionButton* option, QPainter* painter,
                             const QStyle* style)
{
    const int p = button->horizontal_padding();
    const int v = widget_px(button, 5) + 1;
    // Same insets as SE_PushButtonContents. They are equal left and right, so no mirroring is
    // needed here.
    QRect K = option->rect.adjusted(p + 1, v, -(p + 1), -v);
    const bool underline = style->styleHint(QStyle::SH_UnderlineShortcut, option, button);
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!option->icon.isNull()) {
        QIcon::Mode mode = QIcon::Disabled;
        if (option->state & QStyle::State_Enabled)
            mode = (option->state & QStyle::State_HasFocus) ? QIcon::Active : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_On) ? QIcon::On : QIcon::Off;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = option->icon.pixmap(option->iconSize, ratio, mode, state);
        // The pixmap is measured in device pixels and the layout in logical ones: 32 px at a ratio
        // of 2 takes up 16.
        const int iw = static_cast<int>(std::lround(pixmap.width() / ratio));
        const int ih = static_cast<int>(std::lround(pixmap.height() / ratio));
        int hide = underline ? 0 : Qt::TextHideMnemonic;
        int w = iw;
        if (!option->text.isEmpty())
            w = iw +
                option->fontMetrics.boundingRect(K, Qt::AlignVCenter | Qt::TextShowMnemonic | hide, option->text)
                    .width() +
                4;
        // Centres icon and text as one group. With K starting at 0 and 100 wide, a 16 px icon and
        // 40 px of text, w is 60, the icon covers 20 to 35 and the text starts at 38. An icon
        // without text is centred by itself.
        QRect icon_rect(K.x() + (K.width() - w) / 2, K.y() + (K.height() - ih) / 2, iw, ih);
        icon_rect = QStyle::visualRect(option->direction, option->rect, icon_rect);
        if (option->direction == Qt::RightToLeft)
            K.setRight(icon_rect.left() - 2);
        else
            K.setLeft(icon_rect.right() + 3);
        painter->drawPixmap(icon_rect, pixmap);
        // The painter flips AlignLeft itself when its own layout is right-to-left. AlignRight is
        // therefore needed only when painter and option disagree, and it keeps the text next to
        // the icon.
        flags = (painter->layoutDirection() != option->direction ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                Qt::TextShowMnemonic;
    }
    // Hides the underline but still removes the ampersand. It has to match the flag used for
    // measuring above, or the group would be off centre.
    if (!underline)
        flags |= Qt::TextHideMnemonic;
    painter->save();
    painter->setFont(button->font());
    // Asks the button instead of the option's palette, so the text fades along with the frame.
    painter->setPen(button->text_color(option->state));
    painter->drawText(K, flags, option->text);
    painter->restore();
}

} // namespace velqa
