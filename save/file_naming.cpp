/*
 * Turns a rule with placeholders into the base name of a capture file; nothing here touches the
 * disk or adds an extension. capture_file_name picks its rule from the list that file_name_rules
 * builds: the built-in rules, each replaced by the stored rule at the same position when
 * validate_file_name_rule returns no message. Validation also renders the rule with sample
 * prefixes, so it judges the finished name and not just the typed text.
 */
#include "save/file_naming.h"

#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

namespace velqa {

namespace {

const QString kTime = QStringLiteral("{time}");
const QString kMs = QStringLiteral("{ms}");
const QString kPrefix = QStringLiteral("{prefix}");
const QString kDirection = QStringLiteral("{direction}");

QString long_screenshot_word()
{
    return tr("Long Screenshot", "ScrollCaptureWindow");
}

// An OriginalSuffix rule gets none, so any brace in it is refused later.
QStringList known_placeholders(int kind)
{
    if (kind == OriginalSuffix)
        return {};
    if (kind == LongScreenshot)
        return {kTime, kMs, kPrefix, kDirection};
    return {kTime, kMs};
}

const QRegularExpression& forbidden_characters()
{
    static const QRegularExpression pattern(QStringLiteral("[<>:\"/\\\\|?*\\x{0000}-\\x{001F}]"));
    return pattern;
}

const QRegularExpression& reserved_device_name()
{
    // The name must stand alone or before a dot: "con" and "CON.old" match, "console" does not.
    static const QRegularExpression pattern(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³])(\\.|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool holds_forbidden_character(const QString& rule)
{
    return forbidden_characters().match(rule).hasMatch() || rule.endsWith(QLatin1Char('.')) ||
           rule.endsWith(QLatin1Char(' '));
}

bool holds_unknown_placeholder(QString rule, int kind)
{
    // With the known placeholders cut out, any brace left over, as in "{date}" or a lone "{",
    // marks the rule as bad.
    for (const QString& placeholder : known_placeholders(kind))
        rule.remove(placeholder);
    return rule.contains(QLatin1Char('{')) || rule.contains(QLatin1Char('}'));
}

QString without_extension(QString rule)
{
    // Cuts one extension only: "a.png.jpg" becomes "a.png", which validation then refuses.
    return rule.remove(image_extension_pattern());
}

} // namespace

const QRegularExpression& image_extension_pattern()
{
    // A function-local static: C++ makes its one-time construction thread-safe.
    static const QRegularExpression pattern(QStringLiteral("\\.(png|jpe?g|bmp|webp|pdf|gif|mp4)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QStringList default_file_name_rules()
{
    // The order must follow FileNameKind, because file_name_rules overwrites entries by that
    // index.
    return {
        kTime,
        QStringLiteral("pinned_{time}"),
        long_screenshot_word() + QStringLiteral("_{direction}_{time}"),
        QStringLiteral("velqa_gif_{time}"),
        QStringLiteral("recording_{time}_{ms}"),
        QStringLiteral("original"),
    };
}

QString render_file_name_rule(const QString& rule, const QString& prefix, const QDateTime& time)
{
    QString name = rule;
    name.replace(kTime, time.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    name.replace(kMs, time.toString(QStringLiteral("zzz")));
    name.replace(kPrefix, prefix);
    // The part after the last underscore: "long_horizontal" gives "horizontal"; a prefix without
    // one is used whole.
    name.replace(kDirection, prefix.section(QLatin1Char('_'), -1));
    return name;
}

QString validate_file_name_rule(const QString& rule, int kind)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (rule.trimmed().isEmpty())
        return QStringLiteral("Enter a file name rule.");
    if (rule.size() > kMaxFileNameLength)
        return QStringLiteral("The file name rule is too long (maximum 120 characters).");
    // Placeholders can grow: "{time}" goes from 6 to 15 characters, so a rule of 118 passes the
    // check above but renders to 127 and fails here.
    if (render_file_name_rule(rule, QStringLiteral("long_horizontal"), now).size() > kMaxFileNameLength)
        return QStringLiteral("The generated file name is too long (maximum 120 characters).");
    if (holds_forbidden_character(rule))
        return QStringLiteral("File names cannot contain forbidden characters or end with a dot or space.");
    if (holds_unknown_placeholder(rule, kind))
        return QStringLiteral("Unknown placeholder in the file name rule.");
    // A suffix skips the extension and device-name checks; file_name_rules likewise leaves its
    // extension in place.
    if (kind == OriginalSuffix)
        return {};
    if (image_extension_pattern().match(rule).hasMatch())
        return QStringLiteral("Leave out the file extension; it is added automatically.");
    if (reserved_device_name().match(render_file_name_rule(rule, QStringLiteral("long"), now)).hasMatch())
        return QStringLiteral("This file name is reserved by Windows.");
    return {};
}

QStringList file_name_rules(const ToolSettingsManager& settings)
{
    QStringList rules = default_file_name_rules();
    const QStringList stored = settings.save_filename_patterns();
    // A short stored list leaves the built-in rules for the remaining kinds; surplus entries are
    // ignored.
    for (int kind = 0; kind < kFileNameKindCount && kind < stored.size(); ++kind) {
        QString rule = stored.at(kind);
        // Done before validation, so the length limits apply to the expanded text.
        if (kind == LongScreenshot)
            rule.replace(kPrefix, long_screenshot_word() + QStringLiteral("_{direction}"));
        if (kind != OriginalSuffix)
            rule = without_extension(rule);
        if (validate_file_name_rule(rule, kind).isEmpty())
            rules[kind] = rule;
    }
    return rules;
}

QString capture_file_name(const ToolSettingsManager& settings, int kind, const QString& prefix)
{
    const QDateTime now = QDateTime::currentDateTime();
    // value() yields an empty string for a kind outside the list, where at() would assert.
    return render_file_name_rule(file_name_rules(settings).value(kind), prefix, now);
}

} // namespace velqa
