#pragma once
// The welcome wizard's colours, derived from the current theme tokens at every use, and the
// product-name and translation helpers its texts go through. GUI thread only.

#include <QString>

namespace velqa {

struct UIThemeTokens;

inline const QString product_display_name = QStringLiteral("Velqa");

// Every written form of the product name replaced by the display name.
QString normalize_product_name(QString text);
// The wizard's own texts: Chinese sources in the context "WelcomeWizard", Japanese and Korean
// ones with their words kept whole across line breaks.
QString welcome_tr(const char* source);

struct WizardTheme {
    QString surface;
    QString card;
    QString card_border;
    QString frame_border;
    QString separator;
    QString text;
    QString text_muted;
    QString text_soft;
    QString step_idle;
    QString accent;
    QString accent_alt;
    QString accent_tint;
    bool dark = false;
    QString demo_surface;
    QString demo_panel;
    QString demo_backdrop;
    QString demo_border;
    QString demo_border_strong;
    QString demo_divider;
    QString demo_text;
    QString demo_muted;

    // From the theme manager's resolved token set.
    static WizardTheme current();
    static WizardTheme from_tokens(const UIThemeTokens& tokens, bool dark);
};

} // namespace velqa
