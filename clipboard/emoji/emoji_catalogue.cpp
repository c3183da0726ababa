#include "clipboard/emoji/emoji_catalogue.h"

#include "ui/svg_icons.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>

namespace velqa::clipboard {

namespace {

EmojiGroups& group_cache()
{
    static EmojiGroups cache;
    return cache;
}

QJsonObject read_object(const QString& relative)
{
    QFile file(resource_path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Digits and the scripts that write words with spaces between them must start a word; Han,
// kana, symbols and emoji match anywhere.
bool starts_word_only(QChar first)
{
    if (first.isDigit())
        return true;
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(first.unicode(), &error);
    return U_SUCCESS(error) && (script == USCRIPT_LATIN || script == USCRIPT_CYRILLIC || script == USCRIPT_HANGUL);
}

bool is_word_unit(QChar unit)
{
    if (unit.unicode() < 0x80)
        return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
    return unit.isLetterOrNumber();
}

bool token_matches(const QString& haystack, const QString& token)
{
    const bool word_start = starts_word_only(token.front());
    for (qsizetype at = haystack.indexOf(token, 0, Qt::CaseInsensitive); at >= 0;
         at = haystack.indexOf(token, at + 1, Qt::CaseInsensitive)) {
        if (!word_start || at == 0 || !is_word_unit(haystack.at(at - 1)))
            return true;
    }
    return false;
}

} // namespace

EmojiGroups load_emoji_groups()
{
    EmojiGroups& cache = group_cache();
    if (!cache.groups.isEmpty())
        return cache;
    QFile file(resource_path(QStringLiteral("svg/emoji_groups.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    cache.order.clear();
    for (const QJsonValue& name : root.value(QStringLiteral("order")).toArray())
        cache.order << name.toString();
    const QJsonObject groups = root.value(QStringLiteral("groups")).toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QStringList emojis;
        for (const QJsonValue& emoji : it.value().toArray())
            emojis << emoji.toString();
        cache.groups.insert(it.key(), emojis);
    }
    return cache;
}

QStringList emoji_in_order(const EmojiGroups& groups)
{
    QStringList all;
    for (const QString& name : groups.order)
        all += groups.groups.value(name);
    return all;
}

const EmojiNameTable& emoji_name_table(const QString& language_code)
{
    static QHash<QString, EmojiNameTable> tables;
    if (const auto found = tables.constFind(language_code); found != tables.cend())
        return *found;
    const QJsonObject names = read_object(QStringLiteral("svg/emoji_names/%1.json").arg(language_code))
                                  .value(QStringLiteral("names"))
                                  .toObject();
    EmojiNameTable table;
    table.reserve(names.size());
    for (auto it = names.begin(); it != names.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return *tables.insert(language_code, table);
}

QString emoji_display_name(const EmojiNameTable& table, const QString& emoji)
{
    const QString value = table.value(emoji);
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    return bar < 0 ? value : value.left(bar);
}

QStringList filter_emoji(const QStringList& pool, const QString& query, const QList<const EmojiNameTable*>& tables)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = query.split(blanks, Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return {};
    QStringList result;
    QString haystack;
    for (const QString& emoji : pool) {
        haystack = emoji;
        for (const EmojiNameTable* table : tables)
            haystack += QLatin1Char('|') + table->value(emoji);
        const bool all = std::all_of(tokens.cbegin(), tokens.cend(),
                                     [&](const QString& token) { return token_matches(haystack, token); });
        if (all)
            result << emoji;
    }
    return result;
}

QString group_icon_emoji(const QString& group_name)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("Smileys & Emotion"), QStringLiteral("😀")},
        {QStringLiteral("People & Body"), QStringLiteral("👋")},
        {QStringLiteral("Animals & Nature"), QStringLiteral("🐱")},
        {QStringLiteral("Food & Drink"), QStringLiteral("🍎")},
        {QStringLiteral("Travel & Places"), QStringLiteral("\u2708\uFE0F")},
        {QStringLiteral("Activities"), QStringLiteral("⚽")},
        {QStringLiteral("Objects"), QStringLiteral("💡")},
        {QStringLiteral("Symbols"), QStringLiteral("\u2764\uFE0F")},
    };
    return icons.value(group_name, QStringLiteral("📁"));
}

} // namespace velqa::clipboard
