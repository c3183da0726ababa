/*
 * Turns theme tokens, which may be translucent, into the colour strings the wizard uses, and
 * prepares its texts. current picks the token set for the resolved mode and from_tokens flattens
 * the tokens layer by layer, so a colour can stand in a style sheet without depending on what lies
 * beneath it. Nothing is cached, so a caller has to ask again after a theme or language change.
 */
#include "welcome/wizard_theme.h"

#include "core/global_constants.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"
#include "welcome/word_keeping.h"

namespace velqa {
namespace {

// Blends top onto bottom and writes the result as #rrggbb, which carries no alpha.
QString over(const QString& top, const QString& bottom)
{
    return blend_colors(parse_color(top), parse_color(bottom)).name(QColor::HexRgb).toLower();
}

// text with its alpha multiplied by factor, over bottom; the alpha is kept unrounded.
QString faded_over(const QString& text, double factor, const QString& bottom)
{
    QColor color = parse_color(text);
    // The factor scales the alpha the token already has instead of replacing it: 0.4 with a factor
    // of 0.55 gives 0.22.
    color.setAlphaF(color.alphaF() * factor);
    return blend_colors(color, parse_color(bottom)).name(QColor::HexRgb).toLower();
}

// Moves each channel the fraction k of the way from surface to accent, ignoring alpha. White and
// #0000ff with k 0.18 give red and green 0.82 and blue 1, so #d1d1ff.
QString tint(const QString& surface, const QString& accent, double k)
{
    const QColor s = parse_color(surface);
    const QColor a = parse_color(accent);
    QColor mixed;
    mixed.setRgbF(s.redF() + (a.redF() - s.redF()) * k, s.greenF() + (a.greenF() - s.greenF()) * k,
                  s.blueF() + (a.blueF() - s.blueF()) * k);
    return mixed.name(QColor::HexRgb).toLower();
}

} // namespace

QString normalize_product_name(QString text)
{
    // The misspellings translators have used; the product has no name in Chinese characters.
    static const QString forms[] = {QStringLiteral("VelQa"), QStringLiteral("VeLqa"), QStringLiteral("VELQA")};
    for (const QString& form : forms)
        text.replace(form, product_display_name, Qt::CaseSensitive);
    return text;
}

QString welcome_tr(const char* source)
{
    // Words are joined after translation, since the breaks depend on the translated text and its
    // language.
    return keep_words_together(velqa::tr(source, "WelcomeWizard"), current_language_code());
}

WizardTheme WizardTheme::current()
{
    // Mode 2 is the dark one; the same flag picks the token set and the fixed values in
    // from_tokens.
    const bool dark = UIThemeManager::instance()->resolved_mode() == 2;
    return from_tokens(dark ? UIThemeTokens::dark() : UIThemeTokens::light(), dark);
}

WizardTheme WizardTheme::from_tokens(const UIThemeTokens& t, bool dark)
{
    WizardTheme w;
    // Must be computed first: the card and most other colours are blended onto this result, and
    // card_border in turn onto the finished card.
    w.surface = over(t.layer_fill, t.window_background);
    w.card = over(t.card_fill, w.surface);
    w.card_border = over(t.card_stroke, w.card);
    w.frame_border = over(t.control_stroke, w.surface);
    w.separator = over(t.divider, w.surface);
    w.text = over(t.text_primary, w.surface);
    w.text_muted = over(t.text_secondary, w.surface);
    w.text_soft = over(t.text_disabled, w.surface);
    w.step_idle = faded_over(t.text_disabled, 0.55, w.surface);
    w.accent = t.accent;
    w.accent_alt = t.accent_hover;
    w.accent_tint = tint(w.surface, w.accent, dark ? 0.16 : 0.18);
    w.dark = dark;
    // The demo colours are fixed pairs chosen by the dark flag alone, so changing a token does not
    // move them.
    w.demo_surface = dark ? QStringLiteral("#2B3036") : QStringLiteral("#FFFFFF");
    w.demo_panel = dark ? QStringLiteral("#252A30") : QStringLiteral("#F7F9FB");
    w.demo_backdrop = dark ? QStringLiteral("#20252A") : QStringLiteral("#F5F8FA");
    w.demo_border = dark ? QStringLiteral("#3C444D") : QStringLiteral("#DDE5EC");
    w.demo_border_strong = dark ? QStringLiteral("#4B5661") : QStringLiteral("#C9D6E0");
    w.demo_divider = dark ? QStringLiteral("#363E47") : QStringLiteral("#E5EBF0");
    w.demo_text = dark ? QStringLiteral("#F2F4F6") : QStringLiteral("#172331");
    w.demo_muted = dark ? QStringLiteral("#87919C") : QStringLiteral("#8795A4");
    return w;
}

} // namespace velqa
