#include "core/control_signs.h"

namespace velqa {

namespace {

// Written with visible signs: each control character by its control_sign, and each character
// marked by spelled as its code point.
QString with_visible_signs(const QString& text, bool keep_line_breaks, bool (*spelled)(char32_t))
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n' && keep_line_breaks)
            shown += QLatin1Char('\n');
        else if (const QString sign = control_sign(c); !sign.isEmpty())
            shown += sign;
        else if (spelled && spelled(c))
            shown += code_point_sign(c);
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

bool reorders_or_breaks(char32_t c)
{
    return c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString code_point_sign(char32_t c)
{
    return QStringLiteral("<U+%1>").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString control_sign(char32_t c)
{
    if (c < 0x20)
        return QChar(char16_t(0x2400 + c));
    if (c == 0x7F)
        return QChar(char16_t(0x2421));
    if (c >= 0x80 && c <= 0x9F)
        return code_point_sign(c);
    return {};
}

QString visible_control_characters(const QString& text, bool keep_line_breaks)
{
    return with_visible_signs(text, keep_line_breaks, nullptr);
}

QString visible_file_name(const QString& name)
{
    return with_visible_signs(name, false, reorders_or_breaks);
}

QString visible_terminal_text(const QString& text)
{
    return with_visible_signs(text, true, reorders_or_breaks);
}

} // namespace velqa
