/*
 * Turns a style sheet template into a finished sheet in two passes: palette colours, radii and the
 * stroke width go in by plain text replacement, then the numbered lengths by a regular expression.
 * Lengths go through the dialog scale as they are put in, so a finished sheet holds fixed numbers
 * and does not follow a later change of scale.
 */
#include "translation_ui/dashboard_style.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"

#include <QRegularExpression>

#include <utility>

namespace velqa {

namespace {

// Longer tokens come before the tokens they begin with ("@accent_tint" before "@accent").
std::vector<std::pair<QString, QString>> token_table(const DashboardPalette& p)
{
    const auto px = [](double length) { return QString::number(dialog_px(length)); };
    return {
        {"@surface_strong", p.surface_strong},
        {"@surface_radius", px(8)},
        {"@control_radius", px(6)},
        {"@accent_tint", p.accent_tint},
        {"@fill_hover", p.fill_hover},
        {"@stroke", px(1)},
        {"@text_2", p.text_2},
        {"@text_3", p.text_3},
        {"@on_accent", p.on_accent},
        {"@accent", p.accent},
        {"@danger", p.danger},
        {"@field", p.field},
        {"@green", p.green},
        {"@fill", p.fill},
        {"@text", p.text},
    };
}

QString expand_lengths(const QString& text)
{
    static const QRegularExpression length_token(QStringLiteral("@s(\\d+)"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = length_token.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        bool ok = false;
        // A number too long for an int leaves ok false and is expanded as length 0.
        const int length = match.capturedView(1).toInt(&ok);
        out += QString::number(dialog_px(ok ? length : 0));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString expand_dashboard_style(QString template_text, const DashboardPalette& palette)
{
    // Replacement follows the table's order: were "@text" replaced first, "@text_2" would become
    // the text colour followed by "_2".
    for (const auto& [token, value] : token_table(palette))
        template_text.replace(token, value);
    return expand_lengths(template_text);
}

} // namespace velqa
