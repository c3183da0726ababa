#pragma once
// Upload targets: one destination in S3-compatible object storage (endpoint, bucket,
// credentials, key prefix, link base), the stored JSON list of them, the validation the target
// dialog shows per field, the object key of each upload, the request address and the link texts.
// The stored list is a credential setting: the settings store seals the whole text for the
// current user, so the secret access keys inside it never reach the file in the clear.
// Threads: plain data handling, any thread; nothing here throws.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace velqa::upload {

enum class Addressing : int32_t { Path = 0, VirtualHosted = 1 };

struct Target {
    QString id;
    QString name;
    QString endpoint;
    QString region;
    QString bucket;
    QString access_key_id;
    QString secret_access_key;
    QString path_prefix;
    QString public_url;
    Addressing addressing = Addressing::Path;

    bool operator==(const Target&) const = default;
};

struct FieldError {
    QString field;   // the JSON key of the field
    QString message; // English source text (context "UploadTargetDialog")

    bool operator==(const FieldError&) const = default;
};

struct RequestLocation {
    QString url;
    QByteArray host; // with the port when it is not the scheme's default
    QByteArray canonical_uri;
};

enum class LinkFormat { Url = 0, Markdown = 1, Html = 2 };

QList<Target> parse_targets(const QString& stored);
QString targets_to_json(const QList<Target>& targets);
std::optional<Target> find_target(const QList<Target>& targets, const QString& id);
QList<FieldError> validate_target(const Target& target, const QList<Target>& others);

bool is_http_address(const QString& text);
QString expand_path_prefix(const QString& prefix, const QDateTime& time);
QString object_key(const QString& prefix, const QString& base_name, const QString& suffix, const QString& extension,
                   const QDateTime& time);
// Eight lower-case hexadecimal digits from the process-wide random generator.
QString random_suffix();
// SigV4's URI encoding of the UTF-8 bytes ("/" kept only when asked).
QByteArray percent_encode(const QString& text, bool keep_slash);

bool uses_virtual_hosting(const Target& target);
RequestLocation request_location(const Target& target, const QString& key);
QString object_url(const Target& target, const QString& key);

LinkFormat parse_link_format(const QString& text);
QString link_text(const QString& address, LinkFormat format);

} // namespace velqa::upload
