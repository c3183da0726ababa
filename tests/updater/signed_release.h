#pragma once
// Signed releases as the tests' update source serves them: a package around an executable, its
// manifest and signature made with a test key, the feed that lists them and the routes to all.
#include "tests/updater/update_source.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace velqa::test {

inline const QString kFeedPath = QStringLiteral("api.github.com/repos/velqa/velqa/releases/latest");

QString asset_name(const QString& tag, const QString& arch = "x64", const QString& prefix = "velqa_lite");
QString download_path(const QString& tag, const QString& name);
QJsonObject route_file(const QString& file, const QJsonObject& extra = {});

struct SignedRelease {
    QString tag;
    QString name;
    QByteArray executable;
    QString package;
    QByteArray manifest;
    QByteArray signature;
    QString manifest_file;
    QString signature_file;
};

// The manifest of an executable in a package, as the release process writes it.
QByteArray manifest_of(const QString& tag, const QString& name, const QByteArray& package,
                       const QByteArray& executable);
// The lite x64 release tag with executable as member of its package, signed with key_file.
SignedRelease make_signed_release(UpdateSource& source, const QString& key_file, const QString& tag,
                                  const QByteArray& executable, const QString& member = "velqa_lite");
// Writes manifest and signature where the source serves them from.
void store_signed_parts(UpdateSource& source, SignedRelease& release);
QJsonObject release_asset(const QString& name, qint64 size, const QString& url);
QJsonArray assets_of(const SignedRelease& release);
QJsonObject feed_of(const SignedRelease& release, const QJsonArray& assets);
// The feed and the release's three files.
QJsonObject routes_of(UpdateSource& source, const SignedRelease& release, const QJsonObject& feed);

} // namespace velqa::test
