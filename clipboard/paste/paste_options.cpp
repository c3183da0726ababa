#include "clipboard/paste/paste_options.h"

#include "clipboard/kind_info.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QSettings>
#include <QStringList>

namespace velqa::clipboard {

namespace {

const QString kStoragePath = QStringLiteral("app/clipboard_special_paste");
const char* const kLabelContext = "ClipboardWindow";
const char* const kHintContext = "SpecialPasteDialog";

SpecialPasteOption text_option(const char* id, const char* label, const char* hint, const char* group,
                               bool enabled = true)
{
    return {QLatin1String(id), label, hint, content_kind_name(ContentKind::Text), QLatin1String(group), enabled};
}

SpecialPasteOption file_option(const char* id, const char* label, const char* hint)
{
    return {QLatin1String(id), label, hint, content_kind_name(ContentKind::File), QStringLiteral("text"), true};
}

QList<SpecialPasteOption> build_catalog()
{
    return {
        text_option("special_paste_plain_text", QT_TRANSLATE_NOOP("ClipboardWindow", "Paste Plain Text"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Paste without text formatting."), "plain"),
        text_option("transform_uppercase", QT_TRANSLATE_NOOP("ClipboardWindow", "All Uppercase"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Convert letters to uppercase."), "case"),
        text_option("transform_lowercase", QT_TRANSLATE_NOOP("ClipboardWindow", "All Lowercase"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Convert letters to lowercase."), "case"),
        text_option("transform_capitalize_words", QT_TRANSLATE_NOOP("ClipboardWindow", "Capitalize Words"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Capitalize the first letter of each word."), "case"),
        text_option("transform_capitalize_sentences", QT_TRANSLATE_NOOP("ClipboardWindow", "Capitalize Sentences"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Capitalize the first letter of each sentence."), "case"),
        text_option("transform_toggle_case", QT_TRANSLATE_NOOP("ClipboardWindow", "Toggle Case"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Swap uppercase and lowercase letters."), "case"),
        text_option("transform_sql_in", QT_TRANSLATE_NOOP("ClipboardWindow", "SQL IN Clause"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Format values as a quoted SQL list."), "sql"),
        text_option("transform_remove_linebreaks", QT_TRANSLATE_NOOP("ClipboardWindow", "Remove Line Breaks"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Replace line breaks with spaces."), "text"),
        text_option("transform_remove_whitespace", QT_TRANSLATE_NOOP("ClipboardWindow", "Remove All Whitespace"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Remove spaces, tabs and line breaks."), "text"),
        text_option("transform_extract_digits", QT_TRANSLATE_NOOP("ClipboardWindow", "Extract Digits"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Keep only digits 0–9."), "text", false),
        text_option("transform_extract_letters", QT_TRANSLATE_NOOP("ClipboardWindow", "Extract Letters"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Keep only English letters A–Z and a–z."), "text", false),
        text_option("transform_append_time", QT_TRANSLATE_NOOP("ClipboardWindow", "Paste with Current Time"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Append the current date and time."), "text"),
        text_option("special_paste_in_order", QT_TRANSLATE_NOOP("ClipboardWindow", "Paste in Order"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Paste without moving the item to the top."), "order"),
        file_option("file_paste_names", QT_TRANSLATE_NOOP("ClipboardWindow", "File Name"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Paste file names without their folder paths.")),
        file_option("file_paste_links", QT_TRANSLATE_NOOP("ClipboardWindow", "File Link"),
                    QT_TRANSLATE_NOOP("SpecialPasteDialog", "Paste full file paths.")),
    };
}

// Appends the catalogue rows the list lacks, in catalogue order, with their defaults.
void complete(SpecialPasteList& result, const QSet<QString>& seen)
{
    for (const SpecialPasteOption& option : special_paste_catalog())
        if (!seen.contains(option.id))
            result.append({option.id, option.enabled_by_default});
}

} // namespace

const QList<SpecialPasteOption>& special_paste_catalog()
{
    static const QList<SpecialPasteOption> catalog = build_catalog();
    return catalog;
}

const std::map<QString, SpecialPasteOption>& special_paste_catalog_by_id()
{
    static const std::map<QString, SpecialPasteOption> by_id = [] {
        std::map<QString, SpecialPasteOption> map;
        for (const SpecialPasteOption& option : special_paste_catalog())
            map.emplace(option.id, option);
        return map;
    }();
    return by_id;
}

QString special_paste_label(const SpecialPasteOption& option)
{
    return velqa::tr(option.label, kLabelContext);
}

QString special_paste_hint(const SpecialPasteOption& option)
{
    return velqa::tr(option.hint, kHintContext);
}

SpecialPasteList default_special_paste_options()
{
    SpecialPasteList result;
    complete(result, {});
    return result;
}

SpecialPasteList normalize_special_paste_options(const SpecialPasteList& options)
{
    const auto& by_id = special_paste_catalog_by_id();
    SpecialPasteList result;
    QSet<QString> seen;
    for (const SpecialPasteEntry& entry : options) {
        if (!by_id.contains(entry.id) || seen.contains(entry.id))
            continue;
        seen.insert(entry.id);
        result.append(entry);
    }
    complete(result, seen);
    return result;
}

SpecialPasteList parse_special_paste_options(const QJsonArray& array)
{
    const auto& by_id = special_paste_catalog_by_id();
    SpecialPasteList result;
    QSet<QString> seen;
    for (const QJsonValue& element : array) {
        const QJsonArray pair = element.toArray();
        if (!element.isArray() || pair.size() != 2 || !pair.at(0).isString())
            continue;
        const QString id = pair.at(0).toString();
        const auto row = by_id.find(id);
        if (row == by_id.end() || seen.contains(id))
            continue;
        seen.insert(id);
        const QJsonValue flag = pair.at(1);
        result.append({id, flag.isBool() ? flag.toBool() : row->second.enabled_by_default});
    }
    complete(result, seen);
    return result;
}

QString serialize_special_paste_options(const SpecialPasteList& options)
{
    QStringList elements;
    elements.reserve(options.size());
    for (const SpecialPasteEntry& entry : options)
        elements << QStringLiteral("[\"%1\", %2]")
                        .arg(entry.id, entry.enabled ? QStringLiteral("true") : QStringLiteral("false"));
    return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
}

SpecialPasteList load_special_paste_options(const ToolSettingsManager* settings)
{
    const QString stored = settings ? settings->clipboard_special_paste() : QString();
    if (stored.isEmpty())
        return parse_special_paste_options({});
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    return parse_special_paste_options(document.isArray() ? document.array() : QJsonArray());
}

void save_special_paste_options(const ToolSettingsManager* settings, const SpecialPasteList& options)
{
    if (!settings)
        return;
    const QString text = serialize_special_paste_options(normalize_special_paste_options(options));
    settings->store_for_path(kStoragePath)->setValue(kStoragePath, QVariant(text));
}

} // namespace velqa::clipboard
