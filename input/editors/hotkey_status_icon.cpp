/*
 * Paints a small round badge for a named state: a tick for "ok", a dash for "idle", a cross for
 * "error". The fill colour is read from the theme on every paint, so a theme change needs no more
 * than a repaint.
 */
#include "input/editors/hotkey_status_icon.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <stdexcept>

namespace velqa {

StatusIcon::StatusIcon(QWidget* parent) : QWidget(parent)
{
    setFixedSize(dialog_px(18), dialog_px(18));
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { update(); });
}

StatusIcon::~StatusIcon() = default;

void StatusIcon::set_state(const QString& state, const QString& tool_tip)
{
    // Tested before anything is stored, so a throw leaves the old state and tooltip in place.
    if (!state.isEmpty() && state != QLatin1String("ok") && state != QLatin1String("idle") &&
        state != QLatin1String("error"))
        throw std::invalid_argument(state.toStdString());
    state_ = state;
    setToolTip(tool_tip);
    update();
}

void StatusIcon::paintEvent(QPaintEvent*)
{
    // Nothing is drawn, but the fixed size keeps the badge's place, so the field beside it does
    // not change width.
    if (state_.isEmpty())
        return;
    const UIThemeTokens& tokens = theme_tokens();
    const QString& fill = state_ == QLatin1String("ok")     ? tokens.success
                          : state_ == QLatin1String("idle") ? tokens.strong_stroke
                                                            : tokens.danger;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(parse_color(fill));
    // All coordinates below are fractions of this side, so the mark scales with the badge.
    const double s = std::min(width(), height());
    painter.drawEllipse(QRectF(0, 0, s, s));

    // At 18 px the line is 2.16 wide; at 10 px the floor lifts 1.2 to 1.6.
    painter.setPen(QPen(Qt::white, std::max(0.12 * s, 1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (state_ == QLatin1String("ok")) {
        QPainterPath check(QPointF(0.29 * s, 0.52 * s));
        check.lineTo(0.44 * s, 0.66 * s);
        check.lineTo(0.71 * s, 0.37 * s);
        painter.drawPath(check);
    } else if (state_ == QLatin1String("idle")) {
        painter.drawLine(QPointF(0.31 * s, 0.5 * s), QPointF(0.69 * s, 0.5 * s));
    } else {
        painter.drawLine(QPointF(0.35 * s, 0.35 * s), QPointF(0.65 * s, 0.65 * s));
        painter.drawLine(QPointF(0.65 * s, 0.35 * s), QPointF(0.35 * s, 0.65 * s));
    }
}

} // namespace velqa
