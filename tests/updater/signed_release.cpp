/*
 * Builds a release in memory and on disk and turns it into the JSON a server needs to offer it.
 * make_signed_release packs the executable, hashes the package and the executable into a manifest,
 * signs those manifest bytes and stores both parts. assets_of, feed_of and routes_of then derive
 * the listing and the routes from the same SignedRelease, so URLs and route keys agree through
 * download_path. The routes take effect once the caller passes them to UpdateSource::set_routes.
 */
#include "tests/updater/signed_release.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace velqa::test {

QString asset_name(const QString& tag, const QString& arch, const QString& prefix)
{
    // The prefix comes first although it is the last parameter: tag v2.3.0 with the defaults gives
    // velqa_lite-v2.3.0-x64.zip.
    return QStringLiteral("%1-%2-%3.zip").arg(prefix, tag, arch);
}

QString download_path(const QString& tag, const QString& name)
{
    return QStringLiteral("github.com/velqa/velqa/releases/download/%1/%2").arg(tag, name);
}

QJsonObject route_file(const QString& file, const QJsonObject& extra)
{
    QJsonObject route = extra;
    // A mode given in extra wins, while a "file" entry in extra is overwritten below.
    if (!route.contains("mode"))
        route["mode"] = "file";
    route["file"] = file;
    return route;
}

QByteArray manifest_of(const QString& tag, const QString& name, const QByteArray& package, const QByteArray& executable)
{
    const QJsonObject manifest{
        {"tag_name", tag},
        {"variant", "lite"},
        {"arch", "x64"},
        {"asset_name", name},
        {"package", QJsonObject{{"size", package.size()}, {"sha256", sha256_hex(package)}}},
        {"executable",
         QJsonObject{{"name", "velqa_lite"}, {"size", executable.size()}, {"sha256", sha256_hex(executable)}}},
    };
    // The signature covers exactly these bytes, so they are stored as they are and not serialized
    // again.
    return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
}

SignedRelease make_signed_release(UpdateSource& source, const QString& key_file, const QString& tag,
                                  const QByteArray& executable, const QString& member)
{
    SignedRelease release;
    release.tag = tag;
    release.name = asset_name(tag);
    release.executable = executable;
    release.package = source.make_package(tag + "-" + release.name, {{member, executable}});
    // Hashes the package as read back from disk, so the file must be complete before this step.
    release.manifest = manifest_of(tag, release.name, read_bytes(release.package), executable);
    release.signature = source.sign(release.manifest, key_file);
    store_signed_parts(source, release);
    return release;
}

// Does not sign: after changing release.manifest or release.signature, a call overwrites the two
// files with whatever the fields hold now, matching or not.
void store_signed_parts(UpdateSource& source, SignedRelease& release)
{
    release.manifest_file = source.folder() + "/" + release.tag + "-" + release.name + ".manifest.json";
    release.signature_file = release.manifest_file + ".sig";
    write_bytes(release.manifest_file, release.manifest);
    write_bytes(release.signature_file, release.signature);
}

QJsonObject release_asset(const QString& name, qint64 size, const QString& url)
{
    return QJsonObject{{"name", name}, {"size", size}, {"browser_download_url", url}};
}

QJsonArray assets_of(const SignedRelease& release)
{
    const auto url = [&](const QString& name) { return "https://" + download_path(release.tag, name); };
    // A second asset beside the lite one; routes_of adds no route for it, so its size of 10
    // describes no real file.
    const QString full = asset_name(release.tag, "x64", "velqa_pp");
    return QJsonArray{
        release_asset(full, 10, url(full)),
        release_asset(release.name, QFileInfo(release.package).size(), url(release.name)),
        release_asset(release.name + ".manifest.json", release.manifest.size(), url(release.name + ".manifest.json")),
        release_asset(release.name + ".manifest.json.sig", 64, url(release.name + ".manifest.json.sig")),
    };
}

QJsonObject feed_of(const SignedRelease& release, const QJsonArray& assets)
{
    return QJsonObject{{"draft", false},          {"prerelease", false},
                       {"tag_name", release.tag}, {"name", "Velqa " + release.tag},
                       {"body", "Notes"},         {"published_at", "2026-12-01T10:00:00Z"},
                       {"assets", assets}};
}

QJsonObject routes_of(UpdateSource& source, const SignedRelease& release, const QJsonObject& feed)
{
    // One fixed name per source folder, so a later call replaces the feed that earlier routes
    // point to.
    const QString feed_file = source.folder() + "/feed.json";
    write_bytes(feed_file, QJsonDocument(feed).toJson());
    QJsonObject routes{{kFeedPath, route_file(feed_file)}};
    routes[download_path(release.tag, release.name)] = route_file(release.package);
    routes[download_path(release.tag, release.name + ".manifest.json")] = route_file(release.manifest_file);
    routes[download_path(release.tag, release.name + ".manifest.json.sig")] = route_file(release.signature_file);
    return routes;
}

} // namespace velqa::test
