/*
 * Turns the configured mode into one of two token records and passes the result on in three ways:
 * the application palette, a style sheet for menus and tool tips, and the theme_changed signal.
 * init, set_mode and a change of the desktop's scheme all lead to apply_theme, which stores the
 * resolved mode first, so whoever reads tokens() during the signal gets the new theme. The sheet
 * holds both themes at once, and a property on each popup selects its rules. Other widgets restyle
 * through follow_theme, whose callback waits for the next show when the widget is hidden.
 */
#include "ui/ui_theme_manager.h"

#include "platform/integration.h"
#include "ui/color_text.h"
#include "ui/kit_settings.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>

namespace velqa {
namespace {

// %8 follows each type: the selector of the theme the rules are for.
const QString kTooltipAndMenuSheet = QStringLiteral(
    "QToolTip%8 { color: %1; background-color: %2; border: 1px solid %3; padding: 4px 7px; }"
    "QMenu%8 { color: %1; background-color: %2; border: 1px solid %4; border-radius: 6px; padding: 4px; }"
    "QMenu%8::item { color: %1; background-color: transparent; padding: 6px 28px 6px 26px; margin: 1px 0; }"
    "QMenu%8::item:selected { color: %1; background-color: %5; }"
    "QMenu%8::item:disabled { color: %6; background-color: transparent; }"
    "QMenu%8::separator { height: 1px; background: %7; margin: 4px 7px; }");
// Written by mark_popup and matched by the dark selector in application_style_sheet; with
// differing names, dark popups would keep the light rules.
const char* const kPopupThemeProperty = "velqaTheme";

QString tooltip_and_menu_rules(const UIThemeTokens& t, const QString& selector)
{
    // This overload of arg() replaces all eight markers in one pass, so a value is never searched
    // for markers itself. The order here must match the numbers in the sheet.
    return kTooltipAndMenuSheet.arg(t.text_primary, t.flyout_fill, t.control_stroke_secondary,
                                    t.control_stroke_secondary, t.flyout_item_hover, t.text_disabled, t.divider,
                                    selector);
}

// Menus and tool tips, which the application's sheet styles.
bool is_themed_popup(const QObject* object)
{
    // QTipLabel is a private class of Qt, so it is recognised by name instead of by a cast.
    return qobject_cast<const QMenu*>(object) || object->inherits("QTipLabel");
}

// Gives a popup the theme's name, which its rules select on, and styles it anew.
void mark_popup(QWidget* popup, const QString& theme)
{
    // Restyling is the expensive part, so a popup that already has the right mark is left alone.
    if (popup->property(kPopupThemeProperty).toString() == theme)
        return;
    popup->setProperty(kPopupThemeProperty, theme);
    // Qt does not match property selectors again when a property changes; the style has to be
    // removed and reapplied for the other theme's rules to take hold.
    popup->style()->unpolish(popup);
    popup->style()->polish(popup);
    popup->update();
}

// One widget's restyling, run at a switch while the widget is shown, else at its next show.
class ThemeFollower : public QObject {
  public:
    // The follower is a child of widget and is deleted with it, which also ends the connection and
    // the event filter.
    ThemeFollower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply))
    {
        widget->installEventFilter(this);
        connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] {
            // Any number of switches while hidden leave just this flag, so apply_ runs once at the
            // next show, with the tokens in force by then.
            stale_ = !widget_->isVisible();
            if (!stale_)
                apply_();
        });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && stale_) {
            stale_ = false;
            apply_();
        }
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }

  private:
    QWidget* widget_;
    std::function<void()> apply_;
    bool stale_ = false;
};

// Marks every popup with the theme in force when Qt first styles it.
class PopupThemeMarker : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees Polish before the popup handles it, so the mark is set
        // in time for its first styling. The isWidgetType test must precede the static_cast.
        if (event->type() == QEvent::Polish && watched->isWidgetType() && is_themed_popup(watched))
            mark_popup(static_cast<QWidget*>(watched), theme_mode_name(UIThemeManager::instance()->resolved_mode()));
        return false;
    }
};

// Lightness runs from 0 to 255, and resolve() takes values below 128 as dark: a window of #202020
// gives 32 (dark), one of #F3F3F3 gives 243 (light).
int lightness_of(const QPalette& palette)
{
    return palette.color(palette.currentColorGroup(), QPalette::Window).lightness();
}

} // namespace

QString theme_mode_name(int mode)
{
    if (mode == 1)
        return QStringLiteral("light");
    if (mode == 2)
        return QStringLiteral("dark");
    return QStringLiteral("system");
}

// Expects the name, in any case. A number is turned into text first, so a variant holding 2 gives
// 0 ("system"), not dark; null and unknown text give 0 as well.
int parse_theme_mode(const QVariant& value)
{
    const QString text = value.toString().toLower();
    if (text == QLatin1String("light"))
        return 1;
    if (text == QLatin1String("dark"))
        return 2;
    return 0;
}

QPalette make_palette(const UIThemeTokens& t)
{
    const QColor window = parse_color(t.window_background);
    const QColor base = blend_colors(parse_color(t.control_fill), window);
    // Many tokens are translucent rgba() values, so they are blended with the window colour before
    // they become palette colours.
    const auto over_window = [&](const QString& text) { return blend_colors(parse_color(text), window); };
    const QColor text = over_window(t.text_primary);
    const QList<std::pair<QPalette::ColorRole, QColor>> roles = {
        {QPalette::Window, window},
        {QPalette::WindowText, text},
        {QPalette::Base, base},
        {QPalette::AlternateBase, blend_colors(parse_color(t.subtle_fill_hover), base)},
        {QPalette::ToolTipBase, parse_color(t.flyout_fill)},
        {QPalette::ToolTipText, text},
        {QPalette::Text, text},
        {QPalette::Button, base},
        {QPalette::ButtonText, text},
        {QPalette::BrightText, QColor(Qt::white)},
        {QPalette::Link, parse_color(t.accent)},
        {QPalette::Highlight, parse_color(t.accent)},
        {QPalette::HighlightedText, parse_color(t.text_on_accent)},
        {QPalette::PlaceholderText, over_window(t.text_secondary)},
        {QPalette::Mid, over_window(t.control_stroke_secondary)},
        {QPalette::Dark, parse_color(t.surface_stroke)},
    };
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto& [role, color] : roles)
            palette.setBrush(group, role, QBrush(color));
    const QColor disabled = over_window(t.text_disabled);
    // Must follow the loop above, which writes the normal colours into the Disabled group too.
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setBrush(QPalette::Disabled, role, QBrush(disabled));
    return palette;
}

// The light rules have no selector and therefore match every popup, marked or not. The dark ones
// carry an attribute selector, which makes them more specific, so they win on popups marked
// "dark".
QString application_style_sheet()
{
    return tooltip_and_menu_rules(UIThemeTokens::light(), QString()) +
           tooltip_and_menu_rules(UIThemeTokens::dark(), QStringLiteral("[%1=\"dark\"]").arg(kPopupThemeProperty));
}

UIThemeManager* UIThemeManager::instance()
{
    static UIThemeManager* manager = new UIThemeManager();
    return manager;
}

UIThemeManager* UIThemeManager::init(KitSettings* settings, QApplication* application,
                                     std::shared_ptr<platform::ColorScheme> scheme)
{
    settings_ = settings;
    application_ = application ? application : qobject_cast<QApplication*>(QCoreApplication::instance());
    // Has to happen before apply_theme below replaces the palette. A repeated init keeps the first
    // measurement, since by then the palette shows the theme's own window colour.
    if (application_ && !platform_window_lightness_)
        platform_window_lightness_ = lightness_of(application_->palette());
    const QVariant mode =
        settings_ ? settings_->value(kThemeModePath, QStringLiteral("system")) : QVariant(QStringLiteral("system"));
    configured_mode_ = parse_theme_mode(mode);
    // A scheme handed in replaces the one followed so far, which others may still hold.
    if (scheme) {
        if (scheme_)
            disconnect(scheme_.get(), nullptr, this, nullptr);
        scheme_ = std::move(scheme);
        follows_system_scheme_ = false;
    } else if (!scheme_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        scheme_ = platform::integration().color_scheme();
    }
    // The flag keeps a repeated init from connecting the same scheme twice, which would run
    // on_scheme_changed twice for each change.
    if (scheme_ && !follows_system_scheme_) {
        connect(scheme_.get(), &platform::ColorScheme::scheme_changed, this, &UIThemeManager::on_scheme_changed);
        follows_system_scheme_ = true;
    }
    // Forced because resolved_mode_ starts at 1: on a light desktop the result would look
    // unchanged, and neither palette nor sheet would be set.
    apply_theme(true);
    return this;
}

// A fixed light or dark mode ignores the desktop. Under "system", a signal that leaves the
// resolved theme as it was has no effect.
void UIThemeManager::on_scheme_changed()
{
    if (configured_mode_ == 0)
        apply_theme(false);
}

// Sources in falling priority: the configured mode, the desktop scheme, the lightness measured by
// init, the running palette, and finally light. A scheme that reports neither dark nor light falls
// through to the lightness.
int UIThemeManager::resolve() const
{
    if (configured_mode_ == 1 || configured_mode_ == 2)
        return configured_mode_;
    if (scheme_) {
        const platform::ColorSchemeValue scheme = scheme_->scheme();
        if (scheme == platform::ColorSchemeValue::dark)
            return 2;
        if (scheme == platform::ColorSchemeValue::light)
            return 1;
    }
    if (platform_window_lightness_)
        return *platform_window_lightness_ < 128 ? 2 : 1;
    // Not yet initialised: whatever palette runs is still the platform's own.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return lightness_of(app->palette()) < 128 ? 2 : 1;
    return 1;
}

void UIThemeManager::apply_theme(bool force)
{
    const int previous = resolved_mode_;
    resolved_mode_ = resolve();
    if (!force && resolved_mode_ == previous)
        return;
    const UIThemeTokens& current = tokens();
    if (application_) {
        const QString theme = theme_mode_name(resolved_mode_);
        application_->setProperty("uiTheme", theme);
        QApplication::setPalette(make_palette(current));
        // The sheet holds both themes and never changes: setting it again would re-polish every
        // widget of the process, shown or not, which took seconds. Only the popups it styles
        // change their theme's mark.
        if (application_->styleSheet().isEmpty()) {
            // The marker handles popups that are polished from now on. An application that already
            // has a style sheet gets neither the marker nor these rules.
            application_->installEventFilter(new PopupThemeMarker(this));
            application_->setStyleSheet(application_style_sheet());
        }
        // Popups that exist already may have had their Polish event, so the marker would miss
        // them.
        for (QWidget* widget : QApplication::allWidgets())
            if (is_themed_popup(widget))
                mark_popup(widget, theme);
    }
    // Emitted last, and also without an application, so that listeners find both the palette and
    // tokens() already switched.
    emit theme_changed(current);
}

void UIThemeManager::set_mode(const QVariant& mode, bool persist)
{
    const int next = parse_theme_mode(mode);
    const int old = configured_mode_;
    configured_mode_ = next;
    // Saves the normalised name: unknown text is stored as "system".
    if (persist && settings_)
        settings_->set_value(kThemeModePath, theme_mode_name(next));
    // A changed mode is applied even if the theme stays the same. Going from "system" on a dark
    // desktop to "dark" emits theme_changed and then mode_changed; setting "dark" again emits
    // neither.
    apply_theme(next != old);
    if (next != old)
        emit mode_changed(theme_mode_name(next));
}

const UIThemeTokens& UIThemeManager::tokens() const
{
    return resolved_mode_ == 2 ? UIThemeTokens::dark() : UIThemeTokens::light();
}

const UIThemeTokens& theme_tokens()
{
    return UIThemeManager::instance()->tokens();
}

// Does not call apply now, so the caller has to style the widget once itself. Each call adds
// another follower, and all of them run at a switch.
void follow_theme(QWidget* widget, std::function<void()> apply)
{
    new ThemeFollower(widget, std::move(apply));
}

} // namespace velqa
