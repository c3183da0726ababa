/*
 * Draws a binding text as readable key labels and gives the key editors their shared recording
 * steps. Painting never uses the line edit's own drawing: paintEvent() splits text() into labels
 * with key_chip_parts(), gathers fonts, sizes and colours in one KeyChipPaint, and hands it to
 * paint_active() or paint_idle(). The recording steps keep their state in the text itself, where a
 * trailing "+" means that only modifiers are held so far. The caller owns the saved text that they
 * store and restore.
 */
#include "input/editors/key_chip_line_edit.h"

#include "input/inapp_binding_text.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velqa {

// What one paint pass works out once and both painting paths read. paintEvent() fills it by
// position, so a field moved here must move there too.
struct KeyChipPaint {
    QFontMetrics metrics;
    double radius;
    QRectF rect;
    int pad;
    bool enabled;
    bool focus;
    KeyChipParts parts;
    // Colour of separators, hints and outlines, while key colours the labels; both are
    // text_disabled when the field is disabled.
    QColor secondary;
    QColor key;
};

namespace {

// Reads the current theme at each call and caches nothing, so a repaint is enough to pick up a new
// theme.
QColor token(const QString UIThemeTokens::*field)
{
    return parse_color(theme_tokens().*field);
}

} // namespace

bool is_modifier_key(int key)
{
    // X11 reports the Windows key as Super; it is the same key as Meta on Windows.
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

Qt::KeyboardModifiers modifier_of_key(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

Qt::KeyboardModifiers modifiers_after(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers own = modifier_of_key(event->key());
    // A Ctrl press reported without its bit gives none | Ctrl = Ctrl, and a release that still
    // carries it gives Ctrl & ~Ctrl = none. For other keys own is empty and the modifiers pass
    // through unchanged.
    return event->type() == QEvent::KeyRelease ? event->modifiers() & ~own : event->modifiers() | own;
}

QStringList modifier_labels(Qt::KeyboardModifiers modifiers, bool include_win)
{
    QStringList labels;
    if (modifiers & Qt::ControlModifier)
        labels.append(QStringLiteral("Ctrl"));
    if (modifiers & Qt::ShiftModifier)
        labels.append(QStringLiteral("Shift"));
    if (modifiers & Qt::AltModifier)
        labels.append(QStringLiteral("Alt"));
    if (include_win && (modifiers & Qt::MetaModifier))
        labels.append(QStringLiteral("Win"));
    return labels;
}

QString key_chip_label(const QString& token)
{
    // Keys are lower case and the lookup is case-sensitive; key_chip_parts() lowers the text
    // before it asks.
    static const QHash<QString, QString> modifiers = {
        {"ctrl", "Ctrl"}, {"shift", "Shift"}, {"alt", "Alt"}, {"win", "Win"}, {"meta", "Win"}};
    if (const auto it = modifiers.constFind(token); it != modifiers.constEnd())
        return it.value();
    if (token == QLatin1String("mouseback"))
        return tr("Mouse Back", "KeyChip");
    if (token == QLatin1String("mouseforward"))
        return tr("Mouse Forward", "KeyChip");
    if (token == QLatin1String("mousemiddle"))
        return tr("Middle", "InAppShortcut");
    if (const auto it = key_name_map().constFind(token); it != key_name_map().constEnd())
        return key_display_names().value(it.value());
    // Short tokens are upper-cased whole, so "f12" becomes "F12"; a longer one such as "abcd", if
    // no table knows it, becomes "Abcd".
    if (token.size() > 3)
        return token.left(1).toUpper() + token.mid(1).toLower();
    return token.toUpper();
}

KeyChipParts key_chip_parts(const QString& text)
{
    const QString t = text.trimmed().toLower();
    KeyChipParts parts;
    if (t.isEmpty())
        return parts;
    // "ctrl+" still waits for its key, whereas "ctrl++" is complete: its last "+" is the key.
    parts.trailing_plus = t.endsWith(QLatin1Char('+')) && !t.endsWith(QLatin1String("++"));
    QStringList tokens = t.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    // Splitting "ctrl++" and skipping empty parts leaves just "ctrl", so the plus key is added
    // back and the labels become "Ctrl" and "+".
    if (t.endsWith(QLatin1String("++")))
        tokens.append(QStringLiteral("+"));
    for (const QString& token : tokens)
        parts.labels.append(key_chip_label(token));
    return parts;
}

QString hotkey_display_text(const QString& text)
{
    const KeyChipParts parts = key_chip_parts(text);
    // A lone "+" has no labels but does have a trailing plus, so it is not treated as empty.
    if (parts.labels.isEmpty() && !parts.trailing_plus)
        return {};
    QString shown = parts.labels.join(QStringLiteral(" + "));
    if (parts.trailing_plus)
        shown += QStringLiteral(" +");
    return shown;
}

KeyChipLineEdit::KeyChipLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // Without tracking, move events come only while a button is down and the clear button would
    // not light up on hover.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The chips live in the settings window and the wizard, so they take the window scale.
    setFixedHeight(dialog_px(28));
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { update(); });
    connect(DialogScaleManager::instance(), &UIScaleManager::scale_changed, this, [this] {
        // The fixed height is stored in the widget and must be set again at the new scale; font
        // and paddings are worked out at each paint and need only the update.
        setFixedHeight(dialog_px(28));
        updateGeometry();
        update();
    });
}

KeyChipLineEdit::~KeyChipLineEdit() = default;

void KeyChipLineEdit::set_error_highlight(bool on)
{
    if (on == error_highlight_)
        return;
    // The flag shows only in paint_active() and only while the field is enabled; an empty field
    // without focus is drawn idle and looks the same with or without it.
    error_highlight_ = on;
    update();
}

QRect KeyChipLineEdit::clear_button_rect() const
{
    return QRect(width() - height(), 0, height(), height());
}

QSize KeyChipLineEdit::sizeHint() const
{
    return QSize(dialog_px(196), dialog_px(28));
}

QSize KeyChipLineEdit::minimumSizeHint() const
{
    return QSize(dialog_px(96), dialog_px(28));
}

bool KeyChipLineEdit::over_clear_button(const QPointF& position) const
{
    // On an empty field no cross is drawn, so a click at the right end must go to the line edit as
    // an ordinary click.
    return !text().isEmpty() && QRectF(clear_button_rect()).contains(position);
}

void KeyChipLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = over_clear_button(event->position());
    // Repaints only when the pointer crosses the button's edge, not on every move.
    if (over != clear_hovered_) {
        clear_hovered_ = over;
        update();
    }
    QLineEdit::mouseMoveEvent(event);
}

void KeyChipLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && over_clear_button(event->position())) {
        event->accept();
        setText(QString());
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void KeyChipLineEdit::enterEvent(QEnterEvent* event)
{
    // The hover frame depends on underMouse(), which paint_active() reads, so entering needs a
    // repaint even though no member changes.
    update();
    QLineEdit::enterEvent(event);
}

void KeyChipLineEdit::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so the cross would stay highlighted
    // without this reset.
    clear_hovered_ = false;
    update();
    QLineEdit::leaveEvent(event);
}

void KeyChipLineEdit::show_held_modifiers(const QStringList& labels, QString& saved_text)
{
    // Saves only at the start of a chord. With "f5" in the field, Ctrl saves "f5" and shows
    // "ctrl+"; Shift then shows "ctrl+shift+" and must not save "ctrl+" over "f5".
    if (!text().endsWith(QLatin1Char('+')))
        saved_text = text();
    setText(labels.join(QLatin1Char('+')).toLower() + QLatin1Char('+'));
}

void KeyChipLineEdit::release_modifier(int key, const QStringList& still_held, const QString& saved_text)
{
    // The trailing "+" tells whether a chord is still open; once a key has been recorded,
    // releasing its modifiers must leave the binding alone.
    if (!is_modifier_key(key) || !text().endsWith(QLatin1Char('+')))
        return;
    // From "ctrl+shift+", releasing Shift shows "ctrl+", and releasing Ctrl then brings back the
    // saved "f5".
    if (still_held.isEmpty())
        setText(saved_text);
    else
        setText(still_held.join(QLatin1Char('+')).toLower() + QLatin1Char('+'));
}

void KeyChipLineEdit::refuse_key(const QString& reason)
{
    // Stored before the signal goes out, so that a slot calling refusal() already reads this
    // reason.
    refusal_ = reason;
    // Beside the field, where the eye is while the key is pressed; the text stays as it was.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), reason, this, QRect(), 5000);
    emit key_refused(reason);
}

bool KeyChipLineEdit::is_keypad_key(const QKeyEvent* event)
{
    // Qt gives a keypad digit the same key code as the digit on the main keyboard; only this flag
    // tells them apart.
    return event->modifiers().testFlag(Qt::KeypadModifier);
}

QString KeyChipLineEdit::keypad_refusal()
{
    return velqa::tr(
        QT_TRANSLATE_NOOP("HotkeyEdit", "Keypad keys can't be recorded: press the key on the main keyboard."),
        "HotkeyEdit");
}

void KeyChipLineEdit::restore_abandoned_chord(const QString& saved_text)
{
    // A finished text has no trailing "+" and is kept, so this can be called whenever recording
    // ends, whether or not a chord was open.
    if (text().endsWith(QLatin1Char('+')))
        setText(saved_text);
}

bool KeyChipLineEdit::take_shortcut_override(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Qt then delivers the same key as an ordinary KeyPress, and that second event is the one
    // recorded.
    event->accept();
    return true;
}

void KeyChipLineEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont f = font();
    f.setPixelSize(dialog_px(13));
    painter.setFont(f);
    const bool enabled = isEnabled();
    // Values follow the field order of KeyChipPaint. The half-pixel inset of the rectangle puts a
    // one-pixel outline on whole pixels and inside the widget.
    const KeyChipPaint paint{
        QFontMetrics(f),
        double(dialog_px(8)),
        QRectF(0.5, 0.5, width() - 1.0, height() - 1.0),
        dialog_px(12),
        enabled,
        hasFocus(),
        key_chip_parts(text()),
        token(enabled ? &UIThemeTokens::text_secondary : &UIThemeTokens::text_disabled),
        token(enabled ? &UIThemeTokens::text_primary : &UIThemeTokens::text_disabled),
    };
    // Focus alone selects the active form, so an empty field shows its prompt for keys as soon as
    // it can record them.
    if (!paint.parts.labels.isEmpty() || paint.parts.trailing_plus || paint.focus)
        paint_active(painter, paint);
    else
        paint_idle(painter, paint);
}

void KeyChipLineEdit::paint_active(QPainter& painter, const KeyChipPaint& paint)
{
    const double w = width();
    const double h = height();
    QColor fill = token(&UIThemeTokens::control_fill);
    QColor stroke = token(&UIThemeTokens::control_stroke_secondary);
    double pen_width = 1.0;
    // The order sets the precedence: disabled hides an error, an error hides focus, and focus
    // hides hover. A focused field with an error therefore keeps the thin danger outline.
    if (!paint.enabled) {
        fill = token(&UIThemeTokens::control_fill_pressed);
        stroke = token(&UIThemeTokens::control_stroke);
    } else if (error_highlight_) {
        fill = token(&UIThemeTokens::danger_subtle);
        stroke = token(&UIThemeTokens::danger);
    } else if (paint.focus) {
        stroke = token(&UIThemeTokens::accent);
        pen_width = 1.5;
    } else if (underMouse()) {
        fill = token(&UIThemeTokens::control_fill_hover);
        stroke = token(&UIThemeTokens::accent);
    }
    painter.setPen(QPen(stroke, pen_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    // A pen is centred on its path, so the frame moves in by half its width; at 1.5 that is 0.75
    // on each side, and the outline is not cut off at the widget's edge.
    const double half = pen_width / 2.0;
    painter.drawRoundedRect(QRectF(half, half, w - pen_width, h - pen_width), paint.radius, paint.radius);

    const bool has_text = !text().isEmpty();
    // Text stops short of the clear button when there is one. At 196 by 28 with a padding of 12,
    // right is 168 and 156 pixels are available; for an empty field right is 183.5 and 171 are
    // available.
    const double right = has_text ? w - h : paint.rect.right() - paint.pad;
    const int available = int(right - paint.pad);
    double x = paint.pad;
    // drawText() at a point takes the baseline, not the top. With the centre at 14, ascent 12 and
    // descent 4 the baseline is 18, so the text spans 6 to 22.
    const double baseline = paint.rect.center().y() + (paint.metrics.ascent() - paint.metrics.descent()) / 2.0;
    const KeyChipParts& parts = paint.parts;
    if (parts.labels.isEmpty()) {
        painter.setPen(paint.secondary);
        painter.drawText(QPointF(x, baseline),
                         paint.metrics.elidedText(velqa::tr("Press keys…", "KeyChip"), Qt::ElideRight, available));
    } else {
        QString joined = parts.labels.join(QStringLiteral(" + "));
        if (parts.trailing_plus)
            joined += QStringLiteral(" +");
        // Measured as one string first: a chord that does not fit is elided as a whole and drawn
        // in a single colour, since the cut may fall inside any piece.
        if (paint.metrics.horizontalAdvance(joined) > available) {
            painter.setPen(paint.key);
            painter.drawText(QPointF(x, baseline), paint.metrics.elidedText(joined, Qt::ElideRight, available));
        } else {
            // Each call moves x on by the width it drew, so the pieces must be drawn from left to
            // right.
            auto draw = [&](const QString& piece, const QColor& color) {
                painter.setPen(color);
                painter.drawText(QPointF(x, baseline), piece);
                x += paint.metrics.horizontalAdvance(piece);
            };
            for (qsizetype i = 0; i < parts.labels.size(); ++i) {
                if (i > 0)
                    draw(QStringLiteral(" + "), paint.secondary);
                draw(parts.labels[i], paint.key);
            }
            if (parts.trailing_plus)
                draw(QStringLiteral(" +"), paint.secondary);
        }
    }

    // A disabled field shows no cross, but its text still ends before the button's square because
    // right depends on the text alone.
    if (!has_text || !paint.enabled)
        return;
    const QColor cross = token(clear_hovered_ ? &UIThemeTokens::text_primary : &UIThemeTokens::text_secondary);
    painter.setPen(QPen(cross, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // Centre of the square that clear_button_rect() returns; the two must agree, or the cross
    // would sit beside the area that takes the click.
    const double cx = w - h + h / 2.0;
    const double cy = h / 2.0;
    const double a = dialog_px(4);
    painter.drawLine(QPointF(cx - a, cy - a), QPointF(cx + a, cy + a));
    painter.drawLine(QPointF(cx + a, cy - a), QPointF(cx - a, cy + a));
}

void KeyChipLineEdit::paint_idle(QPainter& painter, const KeyChipPaint& paint)
{
    QColor dashed = paint.secondary;
    // Scales the colour's own alpha instead of replacing it, so a token at 0.5 ends at 0.275.
    dashed.setAlphaF(dashed.alphaF() * 0.55);
    painter.setPen(QPen(dashed, 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(paint.rect, paint.radius, paint.radius);

    painter.setPen(QPen(paint.secondary, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // The plus sign spans 10 units from the left padding, and the text starts 16 units after that
    // padding, which leaves a gap of 6.
    const double cx = paint.pad + dialog_px(5);
    const double cy = paint.rect.center().y();
    const double arm = dialog_px(5);
    painter.drawLine(QPointF(cx - arm, cy), QPointF(cx + arm, cy));
    painter.drawLine(QPointF(cx, cy - arm), QPointF(cx, cy + arm));

    const double left = paint.pad + dialog_px(16);
    const QRectF area(paint.rect.x() + left, paint.rect.y(), paint.rect.width() - paint.pad - left,
                      paint.rect.height());
    painter.setPen(paint.secondary);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     paint.metrics.elidedText(velqa::tr("Add shortcut", "KeyChip"), Qt::ElideRight, int(area.width())));
}

} // namespace velqa
