#include "input/inapp_binding_text.h"

#include <QCoreApplication>

#include <vector>

namespace velqa {
namespace {

constexpr int kNoKey = 0x1FFFFFF;

struct KeyRow {
    const char* display;
    std::vector<const char*> aliases;
    int key;
};

// In the key order of the display table; a later row overwrites an earlier one's name.
const std::vector<KeyRow>& key_rows()
{
    static const std::vector<KeyRow> rows = {
        {"Esc", {"escape"}, Qt::Key_Escape},
        {"Tab", {}, Qt::Key_Tab},
        {"Backtab", {}, Qt::Key_Backtab},
        {"Backspace", {}, Qt::Key_Backspace},
        {"Enter", {"return"}, Qt::Key_Return},
        {"Enter", {}, Qt::Key_Enter},
        {"Insert", {}, Qt::Key_Insert},
        {"Delete", {"del"}, Qt::Key_Delete},
        {"Pause", {}, Qt::Key_Pause},
        {"Print", {"printscreen", "prtsc"}, Qt::Key_Print},
        {"SysReq", {}, Qt::Key_SysReq},
        {"Clear", {}, Qt::Key_Clear},
        {"Home", {}, Qt::Key_Home},
        {"End", {}, Qt::Key_End},
        {"Left", {}, Qt::Key_Left},
        {"Up", {}, Qt::Key_Up},
        {"Right", {}, Qt::Key_Right},
        {"Down", {}, Qt::Key_Down},
        {"PageUp", {}, Qt::Key_PageUp},
        {"PageDown", {}, Qt::Key_PageDown},
        {"Space", {}, Qt::Key_Space},
    };
    return rows;
}

std::optional<int> function_key(const QString& token)
{
    if (token.size() < 2 || token[0] != QLatin1Char('f') || !token[1].isDigit())
        return std::nullopt;
    bool ok = false;
    const int n = token.mid(1).toInt(&ok);
    if (!ok || n < 1 || n > 24)
        return std::nullopt;
    return 0x100002F + n;
}

} // namespace

QString translate_with_qt(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

const QHash<QString, int>& key_name_map()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> built;
        for (const KeyRow& row : key_rows()) {
            built.insert(QString::fromLatin1(row.display).toLower(), row.key);
            for (const char* alias : row.aliases)
                built.insert(QString::fromLatin1(alias).toLower(), row.key);
        }
        return built;
    }();
    return map;
}

const QHash<int, QString>& key_display_names()
{
    static const QHash<int, QString> names = [] {
        QHash<int, QString> built;
        for (const KeyRow& row : key_rows())
            built.insert(row.key, QString::fromLatin1(row.display));
        return built;
    }();
    return names;
}

ParsedBinding parse_binding_text(const QString& text)
{
    ParsedBinding parsed;
    for (const QString& raw : text.toLower().split(QLatin1Char('+'))) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        if (part == QLatin1String("ctrl"))
            parsed.modifiers |= Qt::ControlModifier;
        else if (part == QLatin1String("shift"))
            parsed.modifiers |= Qt::ShiftModifier;
        else if (part == QLatin1String("alt"))
            parsed.modifiers |= Qt::AltModifier;
        else
            parsed.tokens.append(part);
    }
    return parsed;
}

std::optional<InAppKeyBinding> parse_inapp_key(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const ParsedBinding parsed = parse_binding_text(text);
    int key = kNoKey;
    for (const QString& token : parsed.tokens) {
        const auto named = key_name_map().constFind(token);
        if (named != key_name_map().constEnd()) {
            key = named.value();
        } else if (token.size() == 1 && (token[0].isLetter() || token[0].isDigit())) {
            key = token.toUpper().at(0).unicode();
        } else if (const auto f = function_key(token)) {
            key = *f;
        }
    }
    if (key == kNoKey)
        return std::nullopt;
    return InAppKeyBinding{key, parsed.modifiers};
}

bool is_escape_key_text(const QString& text)
{
    const auto binding = parse_inapp_key(text);
    return binding && binding->key == Qt::Key_Escape;
}

std::optional<InAppMouseBinding> middle_click_binding(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const ParsedBinding parsed = parse_binding_text(text);
    if (parsed.tokens != QStringList{QStringLiteral("mousemiddle")})
        return std::nullopt;
    return InAppMouseBinding{Qt::MiddleButton, parsed.modifiers};
}

bool is_middle_click_binding(const QString& text)
{
    return middle_click_binding(text).has_value();
}

int binding_modifiers(const QString& text)
{
    return parse_binding_text(text).modifiers;
}

QString inapp_shortcut_display_text(const QString& text, const TranslateFunction& tr)
{
    if (text.isEmpty())
        return {};
    if (!is_middle_click_binding(text))
        return text.toUpper();
    const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
    const QString prefix = plus < 0 ? QString() : text.left(plus).toUpper() + QLatin1Char('+');
    return prefix + tr("InAppShortcut", "Middle");
}

} // namespace velqa
