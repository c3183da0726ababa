/*
 * Converts releases between JSON and ReleaseInfo and orders them by the version found in their
 * tags. parse_version, both comparisons and version_text share one pattern, so the text shown and
 * the numbers compared come from the same match.
 */
#include "update/release_info.h"

#include <QRegularExpression>

namespace velqa {

namespace {

// The guards on both sides keep a match from starting inside a number or stopping before a digit
// or dot. "v2.3.0-rc1" gives "2.3.0": the suffix plays no part in ordering.
const QRegularExpression& version_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?<!\\d)\\d+(?:\\.\\d+){0,3}(?![\\d.])"));
    return pattern;
}

} // namespace

// Title, notes and url may differ, so an edited release page does not make a new package.
bool same_release_asset(const ReleaseInfo& a, const ReleaseInfo& b)
{
    return a.tag_name == b.tag_name && a.asset_name == b.asset_name && a.arch == b.arch;
}

ReleaseInfo release_info_from_json(const QJsonObject& json)
{
    ReleaseInfo release;
    release.tag_name = json.value(QStringLiteral("tag_name")).toString();
    release.title = json.value(QStringLiteral("title")).toString();
    release.notes = json.value(QStringLiteral("notes")).toString();
    release.url = json.value(QStringLiteral("url")).toString();
    release.update_available = true;
    release.asset_name = json.value(QStringLiteral("asset_name")).toString();
    release.arch = json.value(QStringLiteral("arch")).toString();
    release.artifact = json.value(QStringLiteral("artifact")).toObject();
    release.published_at = json.value(QStringLiteral("published_at")).toString();
    return release;
}

// update_available is not written; a release read back from this form has it true.
QJsonObject release_info_to_json(const ReleaseInfo& release)
{
    return QJsonObject{
        {QStringLiteral("tag_name"), release.tag_name},     {QStringLiteral("title"), release.title},
        {QStringLiteral("notes"), release.notes},           {QStringLiteral("url"), release.url},
        {QStringLiteral("asset_name"), release.asset_name}, {QStringLiteral("arch"), release.arch},
        {QStringLiteral("artifact"), release.artifact},     {QStringLiteral("published_at"), release.published_at},
    };
}

std::array<int, 4> parse_version(const QString& text)
{
    const QRegularExpressionMatch match = version_pattern().match(text);
    if (!match.hasMatch())
        throw UpdateCheckError(QStringLiteral("Invalid release version: '%1'").arg(text).toStdString());
    std::array<int, 4> version{};
    const QStringList parts = match.captured(0).split(QLatin1Char('.'));
    for (qsizetype at = 0; at < parts.size() && at < qsizetype(version.size()); ++at) {
        // A part too large for int fails to convert and counts as 0.
        bool ok = false;
        const int value = parts[at].toInt(&ok, 10);
        version[size_t(at)] = ok ? value : 0;
    }
    return version;
}

bool is_newer_version(const QString& a, const QString& b)
{
    const std::array<int, 4> older = parse_version(b);
    const std::array<int, 4> newer = parse_version(a);
    // Arrays compare number by number from the left: 2.10.0 is newer than 2.9.3 because 10 > 9,
    // and "2.3" equals "2.3.0".
    return newer > older;
}

bool is_newer_version_nothrow(const QString& a, const QString& b)
{
    try {
        return is_newer_version(a, b);
    } catch (const UpdateCheckError&) {
        // A tag without a version never counts as newer, so callers pass over it instead of
        // failing.
        return false;
    }
}

QString version_text(const QString& tag)
{
    const QRegularExpressionMatch match = version_pattern().match(tag);
    return match.hasMatch() ? match.captured(0) : tag;
}

} // namespace velqa
