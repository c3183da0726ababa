/*
 * Turns targets into JSON and back, checks their fields, and derives the object key, the request
 * address and the shareable link. object_key puts a file name behind the expanded prefix.
 * request_location then places that key behind the endpoint, with the bucket in the host or in the
 * path, and object_url uses either that address or the target's public address. The address
 * functions check nothing themselves and expect a target that validate_target accepts.
 */
#include "save/upload/upload_target.h"

#include "http/sigv4.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace velqa::upload {

namespace {

// A missing member or one that is not a string reads as empty text, so a damaged entry loads with
// blank fields instead of failing.
QString text_member(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

Target target_from_json(const QJsonObject& object)
{
    Target target;
    target.id = text_member(object, "id");
    target.name = text_member(object, "name");
    target.endpoint = text_member(object, "endpoint");
    target.region = text_member(object, "region");
    target.bucket = text_member(object, "bucket");
    target.access_key_id = text_member(object, "access_key_id");
    target.secret_access_key = text_member(object, "secret_access_key");
    target.path_prefix = text_member(object, "path_prefix");
    target.public_url = text_member(object, "public_url");
    // Anything but the exact text "virtual" reads as path-style, a missing member included.
    target.addressing =
        text_member(object, "addressing") == QLatin1String("virtual") ? Addressing::VirtualHosted : Addressing::Path;
    return target;
}

QJsonObject target_to_json(const Target& target)
{
    // QJsonObject keeps its members sorted by key, which is the stored order.
    return QJsonObject{
        {"id", target.id},
        {"name", target.name},
        {"endpoint", target.endpoint},
        {"region", target.region},
        {"bucket", target.bucket},
        {"access_key_id", target.access_key_id},
        {"secret_access_key", target.secret_access_key},
        {"path_prefix", target.path_prefix},
        {"addressing", target.addressing == Addressing::VirtualHosted ? "virtual" : "path"},
        {"public_url", target.public_url},
    };
}

// Codes 0 to 32 cover tab, line breaks and the space; 127 is the delete character.
bool holds_space_or_control(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() <= 32 || c.unicode() == 127)
            return true;
    return false;
}

// An entry with the target's own id is skipped, so a target can keep its name when edited. "Work"
// and "work" count as the same name.
bool name_taken(const Target& target, const QList<Target>& others)
{
    for (const Target& other : others)
        if (other.id != target.id && other.name.compare(target.name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QRegularExpression& region_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return pattern;
}

const QRegularExpression& ipv4_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return pattern;
}

// One check per field: the first failing condition of the field decides its message.
struct FieldCheck {
    const char* field;
    QString value;
    bool required;
    const char* missing;
    // Computed for an empty value as well, but read only when the value is not empty.
    bool invalid;
    const char* wrong;
};

QString strip_trailing_slashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

// Text that is not a JSON array, empty text included, gives an empty list.
QList<Target> parse_targets(const QString& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray())
        return {};
    QList<Target> targets;
    QSet<QString> seen;
    for (const QJsonValue& element : document.array()) {
        Target target = target_from_json(element.toObject());
        // The id is what find_target searches by, so it must be present and unique; of two entries
        // with one id the first wins. An element that is not an object converts to an empty one
        // and is dropped here for its missing id.
        if (target.id.isEmpty() || seen.contains(target.id))
            continue;
        // Must come before the move, after which target.id no longer has a known value.
        seen.insert(target.id);
        targets.append(std::move(target));
    }
    return targets;
}

QString targets_to_json(const QList<Target>& targets)
{
    QJsonArray array;
    for (const Target& target : targets)
        array.append(target_to_json(target));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<Target> find_target(const QList<Target>& targets, const QString& id)
{
    if (id.isEmpty())
        return std::nullopt;
    for (const Target& target : targets)
        if (target.id == id)
            return target;
    return std::nullopt;
}

// Returns at most one error per field, in table order, and an empty list for a valid target. The
// dialog relies on that order to scroll to the first error. Passing no others leaves out the check
// for a used name.
QList<FieldError> validate_target(const Target& target, const QList<Target>& others)
{
    const FieldCheck checks[] = {
        {"name", target.name, true, "Enter a name.", name_taken(target, others), "This name is already used."},
        {"endpoint", target.endpoint, true, "Enter the service endpoint.", !is_http_address(target.endpoint),
         "The endpoint must be an http:// or https:// address without account, query or fragment."},
        {"region", target.region, true, "Enter the region (Cloudflare R2 uses auto).",
         !region_pattern().match(target.region).hasMatch(),
         "The region can only contain letters, digits, dots, hyphens and underscores."},
        {"bucket", target.bucket, true, "Enter the bucket name.",
         target.bucket.contains(QLatin1Char('/')) || holds_space_or_control(target.bucket),
         "The bucket name cannot contain '/' or spaces."},
        {"access_key_id", target.access_key_id, true, "Enter the access key ID.",
         holds_space_or_control(target.access_key_id), "The access key ID cannot contain spaces."},
        {"secret_access_key", target.secret_access_key, true, "Enter the secret access key.",
         holds_space_or_control(target.secret_access_key), "The secret access key cannot contain spaces."},
        {"public_url", target.public_url, false, "", !is_http_address(target.public_url),
         "The public address must be an http:// or https:// address."},
    };
    QList<FieldError> errors;
    for (const FieldCheck& check : checks) {
        // Empty values must not reach the invalid flag: is_http_address is false for empty text,
        // so an optional public_url left blank would be refused.
        if (check.value.isEmpty()) {
            if (check.required)
                errors.append({QString::fromLatin1(check.field), QString::fromLatin1(check.missing)});
            continue;
        }
        if (check.invalid)
            errors.append({QString::fromLatin1(check.field), QString::fromLatin1(check.wrong)});
    }
    return errors;
}

bool is_http_address(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host(QUrl::FullyDecoded).isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

// In March the prefix "/shots\{MM}//" becomes "shots/03". The placeholders are case-sensitive, and
// unknown ones stay in the text.
QString expand_path_prefix(const QString& prefix, const QDateTime& time)
{
    const QDate date = time.date();
    QString expanded = prefix;
    expanded.replace(QLatin1String("{yyyy}"), QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
    expanded.replace(QLatin1String("{MM}"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
    expanded.replace(QLatin1String("{dd}"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    // Done before the split, so that both kinds of slash separate folders. Dropping the empty
    // parts removes leading, trailing and doubled slashes.
    expanded.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return expanded.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// "shots", "Screenshot", "1a2b3c4d" and ".png" give "shots/Screenshot-1a2b3c4d.png"; the extension
// brings its own dot. The key never gets a leading slash from an empty folder, as the address
// functions add the separator.
QString object_key(const QString& prefix, const QString& base_name, const QString& suffix, const QString& extension,
                   const QDateTime& time)
{
    const QString folder = expand_path_prefix(prefix, time);
    const QString name = base_name + QLatin1Char('-') + suffix + extension;
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// Padded with zeros to the full width of a 32-bit value, so 0x2f gives "0000002f".
QString random_suffix()
{
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QByteArray percent_encode(const QString& text, bool keep_slash)
{
    return sigv4_uri_encode(text, !keep_slash).toLatin1();
}

// Virtual hosting is used only where it can work. A dot in the bucket would add a host label that
// a wildcard certificate does not cover, and an IP address cannot take a bucket name in front. In
// these cases the bucket goes into the path.
bool uses_virtual_hosting(const Target& target)
{
    if (target.addressing != Addressing::VirtualHosted || target.bucket.contains(QLatin1Char('.')))
        return false;
    const QString host = QUrl(target.endpoint, QUrl::TolerantMode).host(QUrl::FullyDecoded);
    return !host.contains(QLatin1Char(':')) && !ipv4_pattern().match(host).hasMatch();
}

RequestLocation request_location(const Target& target, const QString& key)
{
    const QUrl endpoint(target.endpoint, QUrl::TolerantMode);
    const bool https = endpoint.scheme() == QLatin1String("https");
    const QString decoded_host = endpoint.host(QUrl::FullyDecoded);
    // QUrl returns an IPv6 literal without its brackets. It is no domain name, so it skips the ACE
    // conversion, and the brackets are put back below.
    const bool literal_v6 = decoded_host.contains(QLatin1Char(':'));
    QByteArray host = literal_v6 ? decoded_host.toLatin1() : QUrl::toAce(decoded_host);
    const bool virtual_hosted = uses_virtual_hosting(target);
    if (virtual_hosted)
        host = target.bucket.toUtf8() + '.' + host;
    else if (literal_v6)
        host = '[' + host + ']';
    const int port = endpoint.port(-1);
    if (port >= 0 && port != (https ? 443 : 80))
        host += ':' + QByteArray::number(port);

    // Decoded first and then encoded once, so "/a%20b" does not turn into "/a%2520b". Without the
    // trailing slash the next part does not start with "//".
    QByteArray path = percent_encode(strip_trailing_slashes(endpoint.path(QUrl::FullyDecoded)), true);
    if (!virtual_hosted)
        path += '/' + percent_encode(target.bucket, false);
    path += '/' + percent_encode(key, true);

    RequestLocation location;
    location.host = host;
    location.canonical_uri = path;
    // Built from the same bytes as host and canonical_uri, because a signature over another
    // spelling of the path would not match the request.
    location.url = QString::fromLatin1((https ? "https://" : "http://") + host + path);
    return location;
}

QString object_url(const Target& target, const QString& key)
{
    if (target.public_url.isEmpty())
        return request_location(target, key).url;
    return strip_trailing_slashes(target.public_url) + QLatin1Char('/') +
           QString::fromLatin1(percent_encode(key, true));
}

// Matches exact lower-case words; any other text falls back to the plain address.
LinkFormat parse_link_format(const QString& text)
{
    if (text == QLatin1String("markdown"))
        return LinkFormat::Markdown;
    if (text == QLatin1String("html"))
        return LinkFormat::Html;
    return LinkFormat::Url;
}

QString link_text(const QString& address, LinkFormat format)
{
    switch (format) {
    case LinkFormat::Markdown:
        return QStringLiteral("![](") + address + QLatin1Char(')');
    case LinkFormat::Html:
        return QStringLiteral("<img src=\"") + address + QStringLiteral("\">");
    // Leaves the switch, so the last return also serves a value outside the enum.
    case LinkFormat::Url:
        break;
    }
    return address;
}

} // namespace velqa::upload
