/*
 * Keeps theme-coloured buttons in step with the current tokens, through either colour functions
 * that the shared control style calls or a generated style sheet. PushButton::_apply_theme() is
 * the hub: constructors, theme changes and some setters run it, and it picks the look and tints
 * the icon again. In the native look event() turns input into a state and starts a transition, and
 * frame_colors() and text_color() blend towards that state while painting. Paddings, fills and
 * text colours stand in the colour functions and again in apply_style(), so a change to one needs
 * the same change in the other.
 */
#include "ui/kit/buttons.h"

#include "ui/color_text.h"
#include "ui/kit/fluent_control_style.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/link_opening.h"
#include "ui/kit/motion.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>

namespace velqa {
namespace {

// Plain int copies of the bits that arrive in option->state, so a state built in event() and one
// passed in by the style go through the same look_of().
constexpr int kEnabled = QStyle::State_Enabled;
constexpr int kSunken = QStyle::State_Sunken;
constexpr int kMouseOver = QStyle::State_MouseOver;

enum class Look { Pressed, Hover, Rest, Disabled };

// The order of the tests is the priority: a missing enabled bit beats the rest, and pressed beats
// hover. Enabled, sunken and mouse-over together give Pressed; a state of 0 gives Disabled, which
// _apply_theme() uses to ask for the disabled colours.
Look look_of(int state)
{
    if (!(state & kEnabled))
        return Look::Disabled;
    if (state & kSunken)
        return Look::Pressed;
    if (state & kMouseOver)
        return Look::Hover;
    return Look::Rest;
}

// Blends channel by channel, alpha included: alpha 0 to alpha 1 at t = 0.25 gives 0.25. An invalid
// start colour, such as a default-constructed QColor, yields the target at once instead of a fade
// from black.
QColor mix(const QColor& from, const QColor& to, double t)
{
    if (!from.isValid())
        return to;
    const auto lerp = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    QColor out;
    out.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
                lerp(from.alphaF(), to.alphaF()));
    return out;
}

// The alpha is 16 bits wide, so 0xFFFF is opaque. 0xC7C7 comes to about 0.78 and 0xD6D6 to about
// 0.84, the same values the primary style sheet writes as .78 and .84.
QColor white_at(quint16 alpha)
{
    return QColor::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, alpha);
}

// padding_x must already be scaled by the caller, while the other lengths are scaled here.
// extra_font is joined directly to the font size, so it has to be empty or end in a space: "600 "
// gives "font: 600 14px" when 14 stays unscaled. The first arg() call fills %1 to %9 in one pass,
// which leaves %10 for the font family.
QString button_sheet(const QWidget* w, const QString& padding_x, const QString& color, const QString& background,
                     const QString& border, const QString& extra_font)
{
    const auto px = [w](double n) { return QString::number(widget_px(w, n)); };
    return QStringLiteral("QPushButton { min-height: %1px; padding: %2px %3px; color: %4; background: %5; border: %6; "
                          "border-radius: %7px; font: %8%9px %10; outline: none; }")
        .arg(px(20), px(5), padding_x, color, background, border, px(4), extra_font, px(14))
        .arg(ui_font_family_css);
}

} // namespace

// The order of the cases matters: empty and QIcon values leave early, so after the FluentIcon test
// std::get<QString> finds the one kind that remains; with another kind in the variant it would
// throw.
QIcon button_icon(const IconArg& icon)
{
    if (is_empty_icon(icon))
        return {};
    if (const auto* ready = std::get_if<QIcon>(&icon))
        return *ready;
    QString name;
    QString path;
    QIcon base;
    if (const auto* fluent = std::get_if<FluentIcon>(&icon)) {
        name = fluent_icon_name(*fluent);
        path = fluent_icon_path(*fluent);
        base = fluent_icon(*fluent);
    } else {
        name = path = std::get<QString>(icon);
        base = load_svg_icon(path);
    }
    // The suffix test ignores case. A null base is handed back as it is, so tinting is not tried
    // on an icon that failed to load.
    if (name.toUpper().endsWith(QLatin1String("WHITE")) || base.isNull())
        return base;
    return tinted_icon(path, theme_tokens().text_primary);
}

// While this constructor runs, virtual calls and metaObject() still resolve to PushButton and
// kind_ is Standard. The first _apply_theme() therefore styles a standard button even inside a
// derived one, which is why the derived constructors call it again.
PushButton::PushButton(const QString& text, QWidget* parent, IconArg icon) : QPushButton(text, parent)
{
    setCursor(QCursor(Qt::ArrowCursor));
    connect(&transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
    if (!is_empty_icon(icon))
        setIcon(icon);
}

// Keeps the untinted description in icon_, since _apply_theme() needs it to make a freshly tinted
// icon after a theme change.
void PushButton::setIcon(const IconArg& icon)
{
    icon_ = icon;
    QPushButton::setIcon(button_icon(icon_));
}

// Takes the size before scaling; _apply_theme() passes it through widget_px(), so a caller must
// not scale it first.
void PushButton::setIconSize(int size)
{
    icon_size_ = size;
    _apply_theme();
}

bool PushButton::eligible_for_native_look() const
{
    if (style_sheet_latched_ || menu())
        return false;
    // Compares the exact class, not the inheritance: ColorSwatchButton derives from PushButton but
    // is not listed, so it ends up with a style sheet. A new subclass with Q_OBJECT does the same
    // until it is added here. A subclass without the macro reports its parent's meta-object and
    // passes as its parent.
    const QMetaObject* meta = metaObject();
    if (meta != &PushButton::staticMetaObject && meta != &PrimaryPushButton::staticMetaObject &&
        meta != &TransparentPushButton::staticMetaObject && meta != &HyperlinkButton::staticMetaObject)
        return false;
    return !style_sheet_applies_to(this);
}

// One-way switch. The flags change before setStyle(nullptr), because that call sends a StyleChange
// event back through event(), which would enter this method again if native_look_ were still true.
// The empty font and palette drop the native settings, so that inherited values and the sheet take
// over.
void PushButton::fall_back_to_style_sheet()
{
    // Read before anything changes. A button that already carries a sheet keeps it at this point,
    // and the generated one is put on only if there was none.
    const bool had_own_sheet = !styleSheet().isEmpty();
    style_sheet_latched_ = true;
    if (native_look_) {
        native_look_ = false;
        setStyle(nullptr);
        setFont(QFont());
        setPalette(QPalette());
    }
    if (!had_own_sheet)
        set_style_sheet_if_changed(this, apply_style());
}

// Safe to repeat: the style is installed once, when the native look begins, while palette, font
// and sizes are refreshed on each run. A latched button gets a newly generated sheet, because
// colours and scaled lengths are baked into its text.
void PushButton::_apply_theme()
{
    if (eligible_for_native_look()) {
        if (!native_look_) {
            native_look_ = true;
            setAttribute(Qt::WA_Hover);
            setAttribute(Qt::WA_MouseTracking);
            setStyle(fluent_control_style());
        }
        apply_input_palette(this, state_text_color(kEnabled), state_text_color(0),
                            state_frame_colors(kEnabled).fill_color, state_frame_colors(0).fill_color, QColor());
        setFont(input_font(this, 14, kind_ == Primary ? 600 : 400));
        // Content height, one pixel of border above and below, and padding: 20 + 2 + 2 * 5 = 32
        // when unscaled, the same sum as min-height, border and padding in button_sheet().
        setMinimumHeight(widget_px(this, 20) + 2 + 2 * widget_px(this, 5));
        updateGeometry();
        update();
    } else if (!style_sheet_latched_) {
        fall_back_to_style_sheet();
    } else {
        set_style_sheet_if_changed(this, apply_style());
    }
    // Runs for either look, since neither branch above sets the icon, and its tint and size depend
    // on the theme and the scale.
    QPushButton::setIconSize(QSize(widget_px(this, icon_size_), widget_px(this, icon_size_)));
    if (!is_empty_icon(icon_))
        QPushButton::setIcon(button_icon(icon_));
}

// The unscaled 18, 12 and 16 repeat the paddings in the matching apply_style() versions, so a
// button keeps its width when it changes from one look to the other. The style uses this value for
// the size, the contents rectangle and the label.
int PushButton::horizontal_padding() const
{
    if (kind_ == Primary)
        return widget_px(this, 18);
    if (kind_ == Transparent || kind_ == Hyperlink)
        return widget_px(this, 12);
    return widget_px(this, 16);
}

// Gives the end points of a transition, with no regard to progress_. Primary returns for each Look
// inside its own switch, so it cannot drop through to the standard colours below.
ControlFrameColors PushButton::state_frame_colors(int state) const
{
    const UIThemeTokens& t = theme_tokens();
    const Look look = look_of(state);
    const auto c = [](const QString& text) { return parse_color(text); };
    // White text needs the deeper accent fills to read (4.5:1 and more); the lighter accent is
    // for strokes and marks.
    if (kind_ == Primary) {
        switch (look) {
        case Look::Pressed:
            return {c(t.accent_fill_pressed), c(t.accent_fill_pressed), c(t.accent_fill_pressed), 1};
        case Look::Hover:
            return {c(t.accent_fill_hover), c(t.accent_fill_hover), c(t.accent_fill_pressed), 1};
        case Look::Rest:
            return {c(t.accent_fill), c(t.accent_fill), c(t.accent_fill_pressed), 1};
        case Look::Disabled:
            return {c(QStringLiteral("#687D8F")), c(QStringLiteral("#687D8F")), c(QStringLiteral("#687D8F")), 1};
        }
    }
    if (kind_ == Transparent || kind_ == Hyperlink) {
        const QColor clear(Qt::transparent);
        if (look == Look::Pressed)
            return {c(t.control_fill_pressed), clear, clear, 1};
        if (look == Look::Hover)
            return {c(t.subtle_fill_hover), clear, clear, 1};
        return {clear, clear, clear, 1};
    }
    switch (look) {
    case Look::Pressed:
        return {c(t.control_fill_pressed), c(t.control_stroke), c(t.control_stroke_secondary), 1};
    case Look::Hover:
        return {c(t.control_fill_hover), c(t.control_stroke), c(t.control_stroke_secondary), 1};
    case Look::Rest:
        return {c(t.control_fill), c(t.control_stroke), c(t.control_stroke_secondary), 1};
    case Look::Disabled:
        break;
    }
    // Disabled standard buttons reuse the pressed fill and lose the distinct bottom edge, as the
    // :disabled rule in apply_style() does.
    return {c(t.control_fill_pressed), c(t.control_stroke), c(t.control_stroke), 1};
}

QColor PushButton::state_text_color(int state) const
{
    const UIThemeTokens& t = theme_tokens();
    const Look look = look_of(state);
    if (kind_ == Primary) {
        if (look == Look::Pressed)
            return white_at(0xC7C7);
        if (look == Look::Disabled)
            return white_at(0xD6D6);
        return QColor(Qt::white);
    }
    switch (look) {
    case Look::Pressed:
        return parse_color(t.text_secondary);
    case Look::Hover:
        return parse_color(t.text_primary);
    case Look::Disabled:
        return parse_color(t.text_disabled);
    case Look::Rest:
        break;
    }
    // Reached at rest only, so the kinds differ just there: a hyperlink shows the accent at rest
    // but takes text_primary on hover, like the other kinds without an accent fill.
    if (kind_ == Transparent)
        return parse_color(t.text_secondary);
    if (kind_ == Hyperlink)
        return parse_color(kit_accent);
    return parse_color(t.text_primary);
}

ControlFrameColors PushButton::frame_colors(int state) const
{
    ControlFrameColors to = state_frame_colors(state);
    if (progress_ >= 1.0)
        return to;
    to.fill_color = mix(from_colors_.fill_color, to.fill_color, progress_);
    to.stroke_color = mix(from_colors_.stroke_color, to.stroke_color, progress_);
    to.bottom_stroke_color = mix(from_colors_.bottom_stroke_color, to.bottom_stroke_color, progress_);
    return to;
}

QColor PushButton::text_color(int state) const
{
    const QColor to = state_text_color(state);
    return progress_ >= 1.0 ? to : mix(from_text_color_, to, progress_);
}

bool PushButton::event(QEvent* event)
{
    // The base handler can emit clicked(), and a slot may delete this button. The guard then turns
    // null, and no member may be touched afterwards.
    QPointer<PushButton> guard(this);
    const QEvent::Type type = event->type();
    const bool result = QPushButton::event(event);
    if (!guard)
        return result;
    // A style sheet set on this button or further up can arrive after construction and shows up as
    // one of these events, so eligibility is tested again here.
    if (native_look_ && (type == QEvent::Polish || type == QEvent::StyleChange) && !eligible_for_native_look()) {
        fall_back_to_style_sheet();
        return result;
    }
    const bool state_event = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                             type == QEvent::Enter || type == QEvent::Leave || type == QEvent::EnabledChange;
    if (!native_look_ || !state_event)
        return result;
    // Built after the base class has handled the event, so isDown() and the hover attribute
    // already hold their new values. Only these three bits count; a change of focus starts no
    // transition.
    int state = isEnabled() ? kEnabled : 0;
    if (testAttribute(Qt::WA_UnderMouse))
        state |= kMouseOver;
    if (isDown())
        state |= kSunken;
    if (state == shown_state_)
        return result;
    // Must be read before shown_state_ and progress_ change. If the pointer leaves when a hover
    // fade is at 0.4, this captures the 40 percent blend, and the new fade starts from that colour
    // without a jump.
    const ControlFrameColors current = frame_colors(shown_state_);
    const QColor current_text = text_color(shown_state_);
    shown_state_ = state;
    transition_.stop();
    // The finished value is the default: a hidden button, or a duration of zero, goes straight to
    // the new colours.
    progress_ = 1.0;
    const int duration = motion::effective_duration(motion::kShortDuration);
    if (isVisible() && duration > 0) {
        from_colors_ = current;
        from_text_color_ = current_text;
        progress_ = 0.0;
        {
            // Setting new end values can make the animation emit valueChanged, which would write a
            // stale value into progress_. The block ends before start(), so the real steps get
            // through.
            const QSignalBlocker blocker(&transition_);
            transition_.setDuration(duration);
            transition_.setStartValue(0.0);
            transition_.setEndValue(1.0);
        }
        transition_.start();
    }
    update();
    return result;
}

// Sheet version of the standard look. It is virtual, and _apply_theme() picks up the override of
// the finished class once the base constructors are done.
QString PushButton::apply_style() const
{
    const UIThemeTokens& t = theme_tokens();
    return button_sheet(this, QString::number(widget_px(this, 16)), t.text_primary, t.control_fill,
                        QStringLiteral("1px solid %1; border-bottom-color: %2")
                            .arg(t.control_stroke, t.control_stroke_secondary),
                        QString()) +
           QStringLiteral("QPushButton:hover { background: %1; }"
                          "QPushButton:pressed { background: %2; color: %3; }"
                          "QPushButton:disabled { color: %4; background: %2; border-color: %5; }")
               .arg(t.control_fill_hover, t.control_fill_pressed, t.text_secondary, t.text_disabled, t.control_stroke);
}

PrimaryPushButton::PrimaryPushButton(const QString& text, QWidget* parent, IconArg icon)
    : PushButton(text, parent, std::move(icon))
{
    // The kind has to be set first, because padding, font weight and colours are read from kind_
    // during _apply_theme().
    set_kind(Primary);
    _apply_theme();
}

QString PrimaryPushButton::apply_style() const
{
    const UIThemeTokens& t = theme_tokens();
    return button_sheet(
               this, QString::number(widget_px(this, 18)), QStringLiteral("white"), t.accent_fill,
               QStringLiteral("1px solid %1; border-bottom-color: %2").arg(t.accent_fill, t.accent_fill_pressed),
               QStringLiteral("600 ")) +
           QStringLiteral(
               "QPushButton:hover { background: %1; border-color: %1; border-bottom-color: %2; }"
               "QPushButton:pressed { background: %2; border-color: %2; color: rgba(255,255,255,.78); }"
               "QPushButton:disabled { color: rgba(255,255,255,.84); background: #687D8F; border-color: #687D8F; }")
               .arg(t.accent_fill_hover, t.accent_fill_pressed);
}

TransparentPushButton::TransparentPushButton(const QString& text, QWidget* parent, IconArg icon)
    : PushButton(text, parent, std::move(icon))
{
    set_kind(Transparent);
    _apply_theme();
}

QString TransparentPushButton::apply_style() const
{
    const UIThemeTokens& t = theme_tokens();
    return button_sheet(this, QString::number(widget_px(this, 12)), t.text_secondary, QStringLiteral("transparent"),
                        QStringLiteral("1px solid transparent"), QString()) +
           QStringLiteral("QPushButton:hover { color: %1; background: %2; }"
                          "QPushButton:pressed { background: %3; color: %4; }"
                          "QPushButton:disabled { color: %5; }")
               .arg(t.text_primary, t.subtle_fill_hover, t.control_fill_pressed, t.text_secondary, t.text_disabled);
}

HyperlinkButton::HyperlinkButton(const QString& url, const QString& text, QWidget* parent, IconArg icon)
    : TransparentPushButton(text, parent, std::move(icon)), url_(url)
{
    set_kind(Hyperlink);
    _apply_theme();
    // Through the one link path, so that a desktop without a browser is said, with the address.
    connect(this, &QPushButton::clicked, this, [this] {
        // An empty address makes the click do nothing here; other slots connected to clicked()
        // still run.
        if (!url_.isEmpty())
            open_link_or_say(this, QUrl(url_, QUrl::TolerantMode), "UI");
    });
}

QString HyperlinkButton::apply_style() const
{
    // The added rule replaces the resting colour only. The inherited :hover, :pressed and
    // :disabled rules are more specific, so they still win although they come earlier.
    return TransparentPushButton::apply_style() + QStringLiteral("QPushButton { color: %1; }").arg(kit_accent);
}

// The base constructor may have taken the native look, as it saw a plain PushButton. This second
// _apply_theme() sees the real class, undoes that and latches the style sheet.
ColorSwatchButton::ColorSwatchButton(QWidget* parent) : PushButton(QString(), parent)
{
    setCursor(Qt::PointingHandCursor);
    _apply_theme();
}

// The text goes into the sheet unchanged as the background value, so it must be something a style
// sheet accepts there, such as a colour name or #RRGGBB.
void ColorSwatchButton::setSwatch(const QString& swatch)
{
    swatch_ = swatch;
    _apply_theme();
}

void ColorSwatchButton::setSelected(bool selected)
{
    selected_ = selected;
    _apply_theme();
}

QString ColorSwatchButton::apply_style() const
{
    const UIThemeTokens& t = theme_tokens();
    const QString border = selected_ ? QStringLiteral("2px solid %1").arg(kit_accent)
                                     : QStringLiteral("1px solid %1").arg(t.control_stroke_secondary);
    // A selected swatch keeps its accent border under the pointer, so hovering does not hide the
    // selection.
    const QString hover = selected_ ? border : QStringLiteral("1px solid %1").arg(t.text_secondary);
    const auto px = [this](double n) { return QString::number(widget_px(this, n)); };
    return QStringLiteral("QPushButton { background: %1; border: %2; border-radius: %3px; min-height: %4px; "
                          "padding: %5px 0; color: %6; font: 600 %7px %8; outline: none; }"
                          "QPushButton:hover { border: %9; }")
        .arg(swatch_, border, px(4), px(20), px(5), t.text_primary, px(14), ui_font_family_css, hover);
}

TransparentToolButton::TransparentToolButton(IconArg icon, QWidget* parent) : QToolButton(parent)
{
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
    if (!is_empty_icon(icon)) {
        icon_ = std::move(icon);
        setIcon(button_icon(icon_));
    }
}

// An empty icon clears the button here, because _apply_theme() skips empty icons and would leave
// the old one showing.
void TransparentToolButton::set_icon(IconArg icon)
{
    icon_ = std::move(icon);
    setIcon(is_empty_icon(icon_) ? QIcon() : button_icon(icon_));
}

void TransparentToolButton::_apply_theme()
{
    const UIThemeTokens& t = theme_tokens();
    // Unscaled, a 16 px icon in a 30 px square leaves 7 px on each side.
    setFixedSize(widget_px(this, edge_), widget_px(this, edge_));
    setIconSize(QSize(widget_px(this, icon_edge_), widget_px(this, icon_edge_)));
    set_style_sheet_if_changed(
        this, QStringLiteral("QToolButton { background: transparent; border: none; border-radius: %1px; }"
                             "QToolButton:hover { background: %2; }"
                             "QToolButton:pressed { background: %3; }")
                  .arg(widget_px(this, 4))
                  .arg(t.subtle_fill_hover, t.control_fill_pressed));
    if (!is_empty_icon(icon_))
        setIcon(button_icon(icon_));
}

} // namespace velqa
