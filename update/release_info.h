#pragma once
// A published release as the update helper describes it, its JSON form (the release file and
// the "release" of a prepared update), and the version rules that decide which release is newer.

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

namespace velqa {

// The update client's own failure; its UTF-8 text becomes the failure message.
struct UpdateCheckError : std::runtime_error {
    explicit UpdateCheckError(const char* text) : std::runtime_error(text) {}
    explicit UpdateCheckError(const std::string& text) : std::runtime_error(text) {}
};

struct ReleaseInfo {
    QString tag_name;
    QString title;
    QString notes;
    QString url; // the release's page, shown by the About page only
    // True when the helper said the release is newer than this program, false when it said the
    // program is up to date, empty when it said neither.
    std::optional<bool> update_available;
    QString asset_name; // empty: nothing to install
    QString arch;
    QJsonObject artifact; // the helper's, handed back to it unchanged
    QString published_at; // ISO 8601, may be empty

    bool operator==(const ReleaseInfo&) const = default;
};

// Both stand for the same downloadable package.
bool same_release_asset(const ReleaseInfo& a, const ReleaseInfo& b);

// Missing or mistyped members read as empty; update_available becomes true.
ReleaseInfo release_info_from_json(const QJsonObject& json);
QJsonObject release_info_to_json(const ReleaseInfo& release);

// The first run of one to four dot-joined numbers anywhere in text, missing parts 0. Throws
// UpdateCheckError "Invalid release version: '<text>'" when there is none.
std::array<int, 4> parse_version(const QString& text);
// a is a later version than b; throws when either holds no version (b is read first).
bool is_newer_version(const QString& a, const QString& b);
bool is_newer_version_nothrow(const QString& a, const QString& b);
// "2.3.0" for the tag "v2.3.0"; the tag itself when it holds no version.
QString version_text(const QString& tag);

} // namespace velqa

Q_DECLARE_METATYPE(velqa::ReleaseInfo)
