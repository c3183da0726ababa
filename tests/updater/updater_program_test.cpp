// The updater program against the tests' own update source: the command line, "check" over the
// release feed, "download" with its transfer rules, and a release that has been tampered with.
#include "tests/support/print_qstring.h"
#include "tests/updater/signed_release.h"
#include "tests/updater/update_source.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Newer than the "0.3.0" that check() and download_arguments() pass as the current version, so the
// default release is one to offer.
const QString kTagUpdaterProgram = QStringLiteral("v0.4.0");
const QString kFeed = kFeedPath;

// One update source and two keys serve the whole suite, while each test has its own installation,
// cache and request folders. The usual path is make_release(), offered() for the record that
// "check" reports, changed routes or a changed record, then download() with that record.
class UpdaterProgram : public ::testing::Test {
  protected:
    // Runs once for the suite. Routes are therefore shared state: a test sets its own before it
    // runs the updater, and the request counts rely on set_routes() beginning a new log.
    static void SetUpTestSuite()
    {
        source_ = new UpdateSource();
        key_ = source_->make_key("release");
        other_key_ = source_->make_key("other");
    }
    static void TearDownTestSuite()
    {
        delete source_;
        source_ = nullptr;
    }

    // Gives each test a runnable installed program. The cache path lies inside a temporary folder
    // but is not created here, and the marker path is only named: its file appears when a fixture
    // program runs.
    void SetUp() override
    {
        install_exe_ = install_.filePath("velqa");
        write_bytes(install_exe_, fixture_program());
        QFile::setPermissions(install_exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        cache_ = cache_dir_.filePath("updater");
        marker_ = install_.filePath("new-version-ran");
    }

    QProcessEnvironment environment() const
    {
        // The updater gets the public half of key_, so what other_key_ signs must be refused. The
        // path is derived from the private one, release.pem to release.pub.pem, on a copy because
        // replace() changes the string in place.
        QProcessEnvironment environment = source_->environment(QString(key_).replace(".pem", ".pub.pem"));
        environment.insert("VELQA_UPDATER_MARKER", marker_);
        return environment;
    }

    // The defaults make a release that passes every check; a test overrides one argument to break
    // one property, and the result is still signed with key_.
    SignedRelease make_release(const QString& tag = kTagUpdaterProgram,
                               const QByteArray& executable = fixture_program(), const QString& member = "velqa_lite")
    {
        return make_signed_release(*source_, key_, tag, executable, member);
    }

    static void store_signed_parts(SignedRelease& release) { test::store_signed_parts(*source_, release); }

    static QJsonObject asset(const QString& name, qint64 size, const QString& url)
    {
        return release_asset(name, size, url);
    }

    QJsonObject routes_of(const SignedRelease& release, const QJsonObject& feed)
    {
        return test::routes_of(*source_, release, feed);
    }

    // With the default version the default release is an update; passing "0.4.0" makes the two
    // equal.
    UpdaterRun check(const QString& current = "0.3.0")
    {
        return run_updater({"check", "--install-exe", install_exe_, "--current-version", current, "--variant", "lite"},
                           environment());
    }

    // The release record of the "check" that offers release.
    QJsonObject offered(const SignedRelease& release)
    {
        // Replaces all routes with those of an intact release. A test that wants a fault must set
        // its routes after this call, or they are lost.
        source_->set_routes(routes_of(release, feed_of(release, assets_of(release))));
        const UpdaterRun run = check();
        const QJsonObject* available = run.last("available");
        EXPECT_NE(available, nullptr) << run.error_message().toStdString();
        // On failure an empty record comes back after the failure was reported, so the caller goes
        // on without a null pointer.
        return available != nullptr ? (*available)["data"].toObject() : QJsonObject{};
    }

    // Writes the record to the file that "--release-file" names, over the one of an earlier call.
    // "--transaction" and its value must stay last, as one test cuts off the final two arguments
    // to leave them out.
    QStringList download_arguments(const QJsonObject& record)
    {
        const QString file = requests_.filePath("release.json");
        write_bytes(file, QJsonDocument(record).toJson());
        return {"download",  "--install-exe",  install_exe_, "--current-version", "0.3.0", "--variant",
                "lite",      "--release-file", file,         "--cache-dir",       cache_,  "--transaction",
                transaction_};
    }

    UpdaterRun download(const QJsonObject& record) { return run_updater(download_arguments(record), environment()); }

    QString transaction_folder() const { return cache_ + "/" + transaction_; }

    // Nothing of a refused download is kept, and nothing of it ran.
    void expect_nothing_staged() const
    {
        // A failure prints what was left in the folder.
        EXPECT_FALSE(QFileInfo::exists(transaction_folder()))
            << QDir(transaction_folder()).entryList().join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker_));
    }

    // Static because SetUpTestSuite() runs without a test object.
    static UpdateSource* source_;
    static QString key_;
    static QString other_key_;
    QTemporaryDir install_;
    QTemporaryDir cache_dir_;
    QTemporaryDir requests_;
    QString install_exe_;
    QString cache_;
    QString marker_;
    // 32 lower-case hex digits, the form the updater draws for itself. It is fixed so that tests
    // can name the staging folder and write control lines for it beforehand.
    const QString transaction_ = QStringLiteral("0123456789abcdef0123456789abcdef");
};

UpdateSource* UpdaterProgram::source_ = nullptr;
QString UpdaterProgram::key_;
QString UpdaterProgram::other_key_;

// Covers the answers that need no release at all: version, usage, and the refusals of the command
// line in each language.
TEST_F(UpdaterProgram, AnswersItsVersionAndRefusesABrokenCommandLine)
{
    QProcess product;
    product.start(updater_product_program(), {});
    ASSERT_TRUE(product.waitForFinished(60000));
    EXPECT_EQ(product.exitCode(), 0);
    // Compared as raw bytes, so the order of the keys and the single closing line break count as
    // well.
    EXPECT_EQ(product.readAllStandardOutput(),
              R"({"protocol":1,"event":"version","transaction":"","data":{"version":"0.3.0","test_build":false}})"
              "\n");

    // "--help" answers a person with the usage, in English, and no event.
    QProcess help;
    help.start(updater_product_program(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: velqa_updater COMMAND"))) << usage.toStdString();
    // The line break and two blanks before a name and the blank after it make it match as a whole:
    // the line for "download-model" does not pass for "download".
    for (const char* command : {"check", "download", "apply", "recover", "download-model", "--version"})
        EXPECT_TRUE(usage.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
    // Events are JSON objects, so a usage text without a brace holds none.
    EXPECT_FALSE(usage.contains(QLatin1Char('{')));

    // Run without arguments, the program under test must call itself a test build, where the
    // product program above answers false.
    const UpdaterRun test_build = run_updater({}, environment());
    ASSERT_EQ(test_build.events.size(), 1u);
    EXPECT_TRUE(test_build.events[0]["data"]["test_build"].toBool());

    struct Case {
        QStringList arguments;
        const char* code;
        const char* message;
    };
    // Some rows also fix the order of the checks. A repeated "--variant" is reported before the
    // missing "--install-exe", and the relative path "velqa" before the missing version. In the
    // shifted row "--variant" takes "--language" as its value, which leaves "en" where an option
    // should stand; the message is still English.
    const Case cases[] = {
        {{"check", "--variant", "lite", "--variant", "lite"}, "arguments", "参数无效或重复"},
        {{"check", "--variant"}, "arguments", "参数缺少值"},
        {{"install"}, "arguments", "未知命令"},
        {{"check", "--variant", "lite"}, "arguments", "缺少 --install-exe"},
        {{"check", "--install-exe", "velqa"}, "path", "主程序路径必须为绝对路径"},
        {{"check", "--install-exe", install_exe_, "--current-version", "0.3.0", "--variant", "pro"},
         "variant",
         "版本类型无效，应为 full 或 lite"},
        // The messages speak the interface language the application passes: Chinese for Chinese
        // and when none is given, English otherwise, a composed one with its value kept; a command
        // line that fails after its "--language" still has it. The code is the same in every one.
        {{"check", "--language", "en", "--variant", "lite"}, "arguments", "Missing --install-exe"},
        {{"check", "--language", "zh", "--variant", "lite"}, "arguments", "缺少 --install-exe"},
        {{"check", "--language", "zh_TW", "--variant", "lite"}, "arguments", "缺少 --install-exe"},
        {{"install", "--language", "ja"}, "arguments", "Unknown command"},
        {{"check", "--language", "en", "--variant"}, "arguments", "An argument is missing its value"},
        // An option without its value before the language shifts every pair after it.
        {{"check", "--variant", "--language", "en"}, "arguments", "Invalid or repeated argument"},
        {{"check", "--variant", "lite", "--variant", "lite", "--language", "en"},
         "arguments",
         "Invalid or repeated argument"},
        {{"check", "--install-exe", "velqa", "--language", "en"}, "path", "The application's path must be absolute"},
        {{"check", "--install-exe", install_exe_, "--current-version", "0.3.0", "--variant", "pro", "--language", "en"},
         "variant",
         "Invalid edition, it should be full or lite"},
    };
    for (const Case& row : cases) {
        // Names the row by its command line, as the table has no column for a title.
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const UpdaterRun run = run_updater(row.arguments, environment());
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), row.code);
        EXPECT_EQ(run.error_message(), QString::fromUtf8(row.message));
    }
    const UpdaterRun refused = run_updater({"check", "--variant", "lite", "--variant", "lite"}, environment());
    ASSERT_NE(refused.last("error"), nullptr);
    // This command line names no transaction and is refused before one is drawn. A missing field
    // would read as empty here too.
    EXPECT_EQ(refused.last("error")->value("transaction").toString(), QString());
}

// Follows one good release through "check": the fields of the record offered, the requests made
// for it, and the answer once the installed version is the same.
TEST_F(UpdaterProgram, CheckOffersTheSignedReleaseOfItsVariantAndArchitecture)
{
    const SignedRelease release = make_release();
    source_->set_routes(routes_of(release, feed_of(release, assets_of(release))));

    const UpdaterRun run = check();
    EXPECT_EQ(run.exit_code, 0) << run.error_message().toStdString();
    ASSERT_NE(run.last("available"), nullptr);
    EXPECT_EQ(run.events.front()["event"].toString(), "started");
    const QJsonObject record = (*run.last("available"))["data"].toObject();
    // The exact count makes an added or dropped field fail here, even one that no line below
    // names.
    EXPECT_EQ(record.keys().size(), 8);
    EXPECT_EQ(record["tag_name"].toString(), kTagUpdaterProgram);
    EXPECT_EQ(record["title"].toString(), "Velqa " + kTagUpdaterProgram);
    EXPECT_EQ(record["url"].toString(), "https://github.com/velqa/velqa/releases/tag/" + kTagUpdaterProgram);
    EXPECT_EQ(record["asset_name"].toString(), asset_name(kTagUpdaterProgram));
    EXPECT_EQ(record["arch"].toString(), "x64");
    EXPECT_EQ(record["artifact"]["urls"].toArray(),
              QJsonArray{"https://" + download_path(kTagUpdaterProgram, asset_name(kTagUpdaterProgram))});
    // Taken from the package on disk, so the size in the record must be that of the real file.
    EXPECT_EQ(record["artifact"]["size"].toInteger(), QFileInfo(release.package).size());

    // The feed is the first request of a check; its headers are compared as the source received
    // them.
    const QJsonObject feed_request = source_->requests().at(0).toObject();
    EXPECT_EQ(feed_request["accept"].toString(), "application/vnd.github+json");
    EXPECT_EQ(feed_request["agent"].toString(), "velqa-updater");
    EXPECT_EQ(source_->count_requests(download_path(kTagUpdaterProgram, release.name)), 0)
        << "check downloads no package";

    // An equal version is a normal answer, with exit code 0 and "up_to_date" in place of an error.
    const UpdaterRun current = check("0.4.0");
    EXPECT_EQ(current.exit_code, 0);
    EXPECT_NE(current.last("up_to_date"), nullptr);
}

// Each row alters one part of a valid release, in the feed, its assets or the routes. All are
// refused with no offer made and the package not requested.
TEST_F(UpdaterProgram, CheckRefusesAFeedItCannotTrust)
{
    const SignedRelease release = make_release();
    struct Case {
        const char* name;
        // The three arguments are changed in place. The feed arrives with no assets in it, because
        // the loop adds the list only after this call.
        std::function<void(QJsonObject& feed, QJsonArray& assets, QJsonObject& routes)> change;
        const char* code;
        const char* message; // empty: the client's own text
    };
    const QString package_url = "https://" + download_path(kTagUpdaterProgram, release.name);
    const Case cases[] = {
        {"pre-release", [](QJsonObject& feed, QJsonArray&, QJsonObject&) { feed["prerelease"] = true; }, "release",
         "只支持公开稳定版本"},
        {"two matching packages",
         [&](QJsonObject&, QJsonArray& assets, QJsonObject&) { assets.append(asset(release.name, 5, package_url)); },
         "asset", "Release 没有唯一匹配架构的下载包"},
        {"package over http",
         [&](QJsonObject&, QJsonArray& assets, QJsonObject&) {
             // The package stands at position 1 of the list. It is changed as a copy and must be
             // put back, since toObject() returns a value.
             QJsonObject package = assets[1].toObject();
             package["browser_download_url"] = "http://" + download_path(kTagUpdaterProgram, release.name);
             assets[1] = package;
         },
         "source", "下载源必须使用 HTTPS"},
        {"feed redirected to http",
         [&](QJsonObject& feed, QJsonArray& assets, QJsonObject& routes) {
             // What the plain address serves would pass every other check.
             const QString plain = source_->folder() + "/plain-feed.json";
             QJsonObject served = feed;
             // The feed has no assets of its own yet, so the served copy needs them added; without
             // them it would be refused for another reason than the plain address.
             served["assets"] = assets;
             write_bytes(plain, QJsonDocument(served).toJson());
             routes[kFeed] = QJsonObject{{"mode", "redirect"}, {"location", "http://api.github.com/plain-feed"}};
             routes["api.github.com/plain-feed"] = route_file(plain);
         },
         "network", ""},
        {"no manifest", [](QJsonObject&, QJsonArray& assets, QJsonObject&) { assets.removeAt(2); }, "signature",
         "更新包签名无效"},
        {"manifest of another key",
         [&](QJsonObject&, QJsonArray&, QJsonObject& routes) {
             const QString other = source_->folder() + "/other.sig";
             // A sound signature over the right manifest, by a key the updater was not given: only
             // the choice of key is wrong.
             write_bytes(other, source_->sign(release.manifest, other_key_));
             routes[download_path(kTagUpdaterProgram, release.name + ".manifest.json.sig")] = route_file(other);
         },
         "signature", "更新包签名无效"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QJsonObject feed = feed_of(release, {});
        QJsonArray assets = assets_of(release);
        QJsonObject routes;
        row.change(feed, assets, routes);
        feed["assets"] = assets;
        QJsonObject all = routes_of(release, feed);
        // The row's routes go in last, so they replace the good ones under the same address and
        // add the new ones.
        for (auto at = routes.begin(); at != routes.end(); ++at)
            all[at.key()] = at.value();
        source_->set_routes(all);

        const UpdaterRun run = check();
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), row.code);
        // Such a row pins down only the code, since its wording belongs to the HTTP client.
        if (*row.message != '\0') {
            EXPECT_EQ(run.error_message(), QString::fromUtf8(row.message));
        }
        EXPECT_EQ(run.last("available"), nullptr);
        EXPECT_EQ(source_->count_requests(download_path(kTagUpdaterProgram, release.name)), 0);
    }
    // The pre-release once more by itself, because the loop's last row has left its own requests
    // in the log. The function is called on the spot and set_routes() starts a new count.
    source_->set_routes([&] {
        QJsonObject feed = feed_of(release, assets_of(release));
        feed["prerelease"] = true;
        return routes_of(release, feed);
    }());
    check();
    EXPECT_EQ(source_->requests().size(), 1) << "a pre-release fetches nothing but the feed";
}

// Follows a good download to its end: the events, the exact files staged and their contents, an
// identifier drawn by the updater, and the staged program running.
TEST_F(UpdaterProgram, DownloadStagesTheSignedExecutable)
{
    const SignedRelease release = make_release();
    const QJsonObject record = offered(release);
    const UpdaterRun run = download(record);
    ASSERT_EQ(run.exit_code, 0) << run.error_message().toStdString();
    EXPECT_EQ(run.events.front()["event"].toString(), "started");
    EXPECT_NE(run.last("downloaded"), nullptr);
    // The last progress report must reach the full size, or a display fed by these events would
    // stop short of the end.
    const QJsonObject* progress = run.last("progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ((*progress)["data"]["received"].toInteger(), QFileInfo(release.package).size());
    EXPECT_EQ((*progress)["data"]["total"].toInteger(), QFileInfo(release.package).size());
    EXPECT_EQ((*progress)["data"]["source"].toString(), record["artifact"]["urls"][0].toString());
    for (const QJsonObject& event : run.events)
        EXPECT_EQ(event["transaction"].toString(), transaction_);

    // Hidden and system files are listed too, so a left-over partial file or the package itself
    // would break the comparison below.
    const QDir folder(transaction_folder());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"app.exe", "manifest.json", "manifest.json.sig", "prepared.json"}));
    EXPECT_EQ(read_bytes(folder.filePath("app.exe")), release.executable);
    EXPECT_EQ(read_bytes(folder.filePath("manifest.json")), release.manifest);
    EXPECT_EQ(read_bytes(folder.filePath("manifest.json.sig")), release.signature);
    const QJsonObject prepared = QJsonDocument::fromJson(read_bytes(folder.filePath("prepared.json"))).object();
    // The canonical path, with links resolved, is stored; the plain one would differ wherever the
    // temporary folder is reached through a link.
    EXPECT_EQ(prepared["executable"].toString(), QFileInfo(install_exe_).canonicalFilePath());
    EXPECT_EQ(prepared["current_version"].toString(), "0.3.0");
    EXPECT_EQ(prepared["staged_hash"].toString(), sha256_hex(release.executable));
    // The record is kept whole and unchanged.
    EXPECT_EQ(prepared["release"].toObject(), record);

    // Without "--transaction" the updater draws one identifier for all its events and its folder.
    QStringList arguments = download_arguments(record);
    // Drops "--transaction" and its value, the last two arguments.
    arguments.erase(arguments.end() - 2, arguments.end());
    // A cache of its own keeps this run apart from the folder staged above.
    arguments[arguments.indexOf("--cache-dir") + 1] = cache_ + "-drawn";
    const UpdaterRun drawn = run_updater(arguments, environment());
    ASSERT_EQ(drawn.exit_code, 0) << drawn.error_message().toStdString();
    // Taken from the first event, then required of all the others and of the folder's name: one
    // identifier for the whole run.
    const QString identifier = drawn.events.front()["transaction"].toString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(identifier).hasMatch()) << identifier.toStdString();
    for (const QJsonObject& event : drawn.events)
        EXPECT_EQ(event["transaction"].toString(), identifier);
    EXPECT_TRUE(QFileInfo::exists(cache_ + "-drawn/" + identifier + "/app.exe"));

    // The staged program is the fixture itself: it runs, and it leaves its marker.
    QProcess staged;
    // Starts out empty, so the staged program sees the marker variable and nothing of the test's
    // environment.
    QProcessEnvironment marked;
    marked.insert("VELQA_UPDATER_MARKER", marker_);
    staged.setProcessEnvironment(marked);
    staged.start(folder.filePath("app.exe"), {});
    ASSERT_TRUE(staged.waitForFinished(60000));
    EXPECT_TRUE(QFileInfo::exists(marker_));
}

// The record stays valid and only the transfer is wrong. Whatever the fault, the transaction
// folder must be gone afterwards.
TEST_F(UpdaterProgram, DownloadRefusesATransferThatIsNotTheSignedPackage)
{
    const SignedRelease release = make_release();
    const QJsonObject record = offered(release);
    const QString path = download_path(kTagUpdaterProgram, release.name);
    const qint64 size = QFileInfo(release.package).size();
    const QString longer = source_->folder() + "/longer.zip";
    // The file begins with the complete signed package, so an updater that stopped reading at the
    // expected size would miss the 100 bytes too many.
    write_bytes(longer, read_bytes(release.package) + QByteArray(100, 'x'));
    struct Case {
        const char* name;
        QJsonObject route;
        const char* code;
        const char* message;
    };
    // The first row states 3 × 1024³ = 3221225472 bytes and sends none, so the size must be
    // refused from the stated length alone. In the unsized rows no length is stated, and only the
    // size in the record tells that one byte is missing or 100 are too many.
    const Case cases[] = {
        {"declares 3 GiB", route_file(release.package, {{"length", 3221225472.0}, {"send", 0}}), "size", "下载包过大"},
        {"closes early", route_file(release.package, {{"send", size / 2}}), "network", "下载内容不完整"},
        {"unsized and short", route_file(release.package, {{"mode", "unsized"}, {"send", size - 1}}), "network",
         "下载内容不完整"},
        {"longer than signed, length stated", route_file(longer), "network", "下载内容不完整"},
        {"longer than signed, unsized", route_file(longer, {{"mode", "unsized"}}), "network", "下载内容不完整"},
        {"redirected to http", QJsonObject{{"mode", "redirect"}, {"location", "http://github.com/plain.zip"}},
         "network", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QJsonObject routes = routes_of(release, feed_of(release, assets_of(release)));
        routes[path] = row.route;
        // The plain address would give the right package, so the redirect row can fail only over
        // the way to it.
        routes["github.com/plain.zip"] = route_file(release.package);
        source_->set_routes(routes);
        const UpdaterRun run = download(record);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), row.code);
        // The redirect row has no text of its own to compare, as in the feed's table above.
        if (row.message != nullptr) {
            EXPECT_EQ(run.error_message(), QString::fromUtf8(row.message));
        }
        // Shows that the refusal came from the transfer and not from a check before it. The number
        // of tries is left open here.
        EXPECT_GE(source_->count_requests(path), 1);
        expect_nothing_staged();
    }
}

// Runs the same missing address first with a good one after it, then alone, and last an address
// that must not be contacted at all.
TEST_F(UpdaterProgram, DownloadRetriesAnAddressOnceThenTakesTheNext)
{
    const SignedRelease release = make_release();
    QJsonObject record = offered(release);
    // Host and path without a scheme, the form in which the source keys its routes and in which
    // the requests are compared below.
    const QString missing = "mirror.velqa.test/" + release.name;
    QJsonObject artifact = record["artifact"].toObject();
    // The failing address goes first, so the good one is reached only after the updater has given
    // up on it.
    artifact["urls"] = QJsonArray{"https://" + missing, artifact["urls"][0]};
    record["artifact"] = artifact;
    QJsonObject routes = routes_of(release, feed_of(release, assets_of(release)));
    routes[missing] = QJsonObject{{"mode", "status"}, {"status", 404}};
    source_->set_routes(routes);

    const UpdaterRun run = download(record);
    // The record's addresses were edited and the download still succeeds: the list of addresses
    // may change as long as the signed parts and the package agree.
    EXPECT_EQ(run.exit_code, 0) << run.error_message().toStdString();
    const QJsonArray requests = source_->requests();
    // Two tries of the missing address and one of the next; a third try or a skipped retry would
    // change the count.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0]["host"].toString() + requests[0]["path"].toString(), missing);
    EXPECT_EQ(requests[1]["host"].toString() + requests[1]["path"].toString(), missing);
    // The second try must come after a pause, not at once.
    EXPECT_GE(requests[1]["at"].toDouble() - requests[0]["at"].toDouble(), 0.25);
    EXPECT_EQ(requests[2]["path"].toString(),
              "/velqa/velqa/releases/download/" + kTagUpdaterProgram + "/" + release.name);

    // The first run staged its files under the same transaction; left in place, they would make
    // the check after the failing run fail.
    QDir(transaction_folder()).removeRecursively();
    artifact["urls"] = QJsonArray{"https://" + missing};
    record["artifact"] = artifact;
    const UpdaterRun alone = download(record);
    EXPECT_EQ(alone.exit_code, 1);
    EXPECT_EQ(alone.error_code(), "network");
    expect_nothing_staged();

    // Credentials in an address are refused, never sent.
    artifact["urls"] = QJsonArray{"https://user:secret@" + download_path(kTagUpdaterProgram, release.name)};
    record["artifact"] = artifact;
    // Begins a new log, so the count of 0 below concerns this run alone. The route behind the
    // address is a good one, so no fault on the source's side explains the refusal.
    source_->set_routes(routes);
    const UpdaterRun credentials = download(record);
    EXPECT_EQ(credentials.exit_code, 1);
    EXPECT_EQ(credentials.error_code(), "network");
    EXPECT_EQ(source_->requests().size(), 0);
    expect_nothing_staged();
}

// A mirror that drips a byte every few seconds is a stalled transfer: it fails at the stall limit
// (shortened for the test), is tried once more, and the next address gives the package; a feed
// that drips fails the check the same way instead of holding it for the whole time-out.
TEST_F(UpdaterProgram, AStalledTransferFailsAtTheStallLimitAndTheNextAddressIsTried)
{
    const SignedRelease release = make_release();
    QJsonObject record = offered(release);
    const QString stalled = "mirror.velqa.test/" + release.name;
    QJsonObject artifact = record["artifact"].toObject();
    artifact["urls"] = QJsonArray{"https://" + stalled, artifact["urls"][0]};
    record["artifact"] = artifact;
    const QJsonObject feed = feed_of(release, assets_of(release));
    QJsonObject routes = routes_of(release, feed);
    // A byte every 3 s against the limit of 2 s set below: each gap alone is long enough to count
    // as a stall.
    routes[stalled] = QJsonObject{{"mode", "drip"}, {"file", release.package}, {"every", 3}};
    source_->set_routes(routes);
    QProcessEnvironment shortened = environment();
    shortened.insert("VELQA_UPDATER_TEST_STALL_SECONDS", "2");

    const UpdaterRun run = run_updater(download_arguments(record), shortened);
    EXPECT_EQ(run.exit_code, 0) << run.error_message().toStdString();
    const QJsonArray requests = source_->requests();
    // As with the missing address, two tries of the stalled one and then the next.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1]["host"].toString() + requests[1]["path"].toString(), stalled);
    EXPECT_EQ(requests[2]["path"].toString(),
              "/velqa/velqa/releases/download/" + kTagUpdaterProgram + "/" + release.name);

    const QString feed_file = source_->folder() + "/feed.json";
    // The feed has a single address, so here the stall ends the check where the download above
    // could move on.
    routes[kFeed] = QJsonObject{{"mode", "drip"}, {"file", feed_file}, {"every", 3}};
    source_->set_routes(routes);
    const UpdaterRun check_run = run_updater(
        {"check", "--install-exe", install_exe_, "--current-version", "0.3.0", "--variant", "lite"}, shortened);
    EXPECT_EQ(check_run.exit_code, 1);
    EXPECT_EQ(check_run.error_code(), "network");
}

// A trickle of 2 bytes a second beats a byte a second but no real mirror: a package sent so fails
// at the bulk floor on every round, and a feed sent so ends at the small document's own time-out
// (both limits shortened for the test), instead of holding the helper for the whole 900 s.
TEST_F(UpdaterProgram, ATrickleOfAFeedOrAPackageEndsTheHelper)
{
    const SignedRelease release = make_release();
    const QJsonObject record = offered(release);
    const QJsonObject feed = feed_of(release, assets_of(release));
    QJsonObject routes = routes_of(release, feed);
    const QString path = download_path(kTagUpdaterProgram, release.name);
    // The gap of 0.5 s stays well under the 2 s stall limit below, so a rule about silence alone
    // would let this transfer continue.
    routes[path] = QJsonObject{{"mode", "drip"}, {"file", release.package}, {"every", 0.5}};
    source_->set_routes(routes);
    QProcessEnvironment shortened = environment();
    shortened.insert("VELQA_UPDATER_TEST_STALL_SECONDS", "2");
    // At 2 bytes a second, 3 s bring about 6 bytes of the feed, far from a complete document.
    shortened.insert("VELQA_UPDATER_TEST_SMALL_REQUEST_SECONDS", "3");

    QElapsedTimer clock;
    clock.start();
    const UpdaterRun run = run_updater(download_arguments(record), shortened);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.error_code(), "network");
    // The record holds one address, so the two rounds are the first try and its retry.
    EXPECT_EQ(source_->requests().size(), 2);
    expect_nothing_staged();
    // In milliseconds: room for two failing rounds and the pause between them, yet far below the
    // 900 s that must not be waited out.
    EXPECT_LT(clock.elapsed(), 30000);

    // Built anew, so the package's slow route is gone and only the feed trickles.
    routes = routes_of(release, feed);
    routes[kFeed] = QJsonObject{{"mode", "drip"}, {"file", source_->folder() + "/feed.json"}, {"every", 0.5}};
    source_->set_routes(routes);
    // Each of the two runs is measured by itself.
    clock.restart();
    const UpdaterRun check_run = run_updater(
        {"check", "--install-exe", install_exe_, "--current-version", "0.3.0", "--variant", "lite"}, shortened);
    EXPECT_EQ(check_run.exit_code, 1);
    EXPECT_EQ(check_run.error_code(), "network");
    EXPECT_LT(clock.elapsed(), 30000);
}

// While a download runs, a line on its input ends it, whatever the line says, and so does the end
// of that input. All four rows give the same code, the same message and an empty cache.
TEST_F(UpdaterProgram, DownloadEndsAtTheFirstControlLine)
{
    const SignedRelease release = make_release();
    const QJsonObject record = offered(release);
    const QString path = download_path(kTagUpdaterProgram, release.name);
    QJsonObject routes = routes_of(release, feed_of(release, assets_of(release)));
    // Sends 100 bytes and then holds the connection open, so the download cannot finish before the
    // control line arrives.
    routes[path] = route_file(release.package, {{"mode", "hold"}, {"send", 100}});
    source_->set_routes(routes);

    const QByteArray cancel = R"({"protocol":1,"transaction":")" + transaction_.toLatin1() + R"(","command":"cancel"})";
    // Well formed and for the right transaction, but "go" belongs to "apply"; a download takes it
    // as a reason to stop.
    const QByteArray go = R"({"protocol":1,"transaction":")" + transaction_.toLatin1() + R"(","command":"go"})";
    struct Case {
        const char* name;
        QByteArray line; // empty: the end of input
    };
    const Case cases[] = {{"cancel", cancel + "\n"}, {"go", go + "\n"}, {"not JSON", "cancel\n"}, {"end of input", {}}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows reuse one transaction identifier, which works because each cancelled run leaves
        // no folder behind.
        RunningUpdater running(download_arguments(record), environment());
        // Waits until bytes have arrived, so that the line interrupts a transfer in progress and
        // not the start of the program.
        ASSERT_TRUE(running.wait_for_event("progress"));
        // An empty line in the table stands for closing the input, as nothing could be written for
        // it.
        if (row.line.isEmpty())
            running.close_input();
        else
            running.write(row.line);
        const UpdaterRun run = running.finish();
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), "cancelled");
        EXPECT_EQ(run.error_message(), QString::fromUtf8("下载已取消"));
        expect_nothing_staged();
    }
}

// These packages are correctly signed and offered by "check". Their fault lies in the content, so
// it comes to light only in "download".
TEST_F(UpdaterProgram, DownloadRefusesAPackageWithoutTheRightExecutable)
{
    struct Case {
        const char* name;
        QByteArray executable;
        QString member;
        const char* code;
        const char* message;
    };
    // The first row has the right file name but in a folder, and only the root of the archive
    // counts. The second has the right name and place, but a program built for another
    // architecture than the installed one.
    const Case cases[] = {
        {"in a sub-folder", fixture_program(), "bin/velqa_lite", "archive", "ZIP 根目录必须包含唯一的 velqa_lite"},
        {"arm64 program", fixture_program(183), "velqa_lite", "architecture", "新版 EXE 架构与已安装应用不匹配"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const SignedRelease release = make_release(kTagUpdaterProgram, row.executable, row.member);
        const UpdaterRun run = download(offered(release));
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), row.code);
        EXPECT_EQ(run.error_message(), QString::fromUtf8(row.message));
        expect_nothing_staged();
    }

    const SignedRelease release = make_release();
    const UpdaterRun same = run_updater(
        [&] {
            QStringList arguments = download_arguments(offered(release));
            // The record was offered to version 0.3.0 and is now used with 0.4.0 installed, the
            // release's own version. "download" has to compare the versions itself and cannot rely
            // on the earlier check.
            arguments[arguments.indexOf("--current-version") + 1] = "0.4.0";
            return arguments;
        }(),
        environment());
    EXPECT_EQ(same.error_code(), "version");
    EXPECT_EQ(same.error_message(), QString::fromUtf8("下载版本或架构不匹配"));
    expect_nothing_staged();
}

// Every row ends in the same "signature" refusal, whichever part was changed: package, manifest,
// signature, or the record around them.
TEST_F(UpdaterProgram, DownloadRefusesEveryTamperedRelease)
{
    const SignedRelease release = make_release();
    const QJsonObject record = offered(release);
    // A second genuine release under the same key, so that mixing parts of the two cannot be told
    // by the signature alone.
    const SignedRelease later = make_release("v0.5.0");
    const QJsonObject later_record = offered(later);
    const QByteArray package = read_bytes(release.package);

    struct Case {
        const char* name;
        std::function<void(QJsonObject& record, QJsonObject& routes)> tamper;
    };
    // Takes the artifact out, changes one field and puts it back, since a nested QJsonObject is a
    // copy.
    const auto set_artifact = [](QJsonObject& record, const char* key, const QJsonValue& value) {
        QJsonObject artifact = record["artifact"].toObject();
        artifact[key] = value;
        record["artifact"] = artifact;
    };
    const auto base64 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); };
    const Case cases[] = {
        {"a flipped package byte",
         [&](QJsonObject&, QJsonObject& routes) {
             QByteArray flipped = package;
             // Flips the lowest bit of the middle byte, 0x50 to 0x51 for instance. The length
             // stays the same, so the size check passes and only the hash can tell.
             flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
             const QString file = source_->folder() + "/flipped.zip";
             write_bytes(file, flipped);
             routes[download_path(kTagUpdaterProgram, release.name)] = route_file(file);
         }},
        {"a changed manifest field",
         [&](QJsonObject& record, QJsonObject&) {
             QByteArray manifest = release.manifest;
             // The replacement is as long as the hex hash it displaces, so the manifest keeps its
             // form; what fails is the signature over the changed bytes.
             manifest.replace(sha256_hex(package).toLatin1(), QByteArray(64, '0'));
             set_artifact(record, "manifest", base64(manifest));
         }},
        {"another key's signature",
         [&](QJsonObject& record, QJsonObject&) {
             set_artifact(record, "signature", base64(source_->sign(release.manifest, other_key_)));
         }},
        {"another version's manifest",
         [&](QJsonObject& record, QJsonObject&) {
             // The record and package of v0.5.0 with the manifest and signature of v0.4.0. The two
             // signed parts belong together and verify, but they describe another release than the
             // record does.
             record = later_record;
             set_artifact(record, "manifest", base64(release.manifest));
             set_artifact(record, "signature", base64(release.signature));
         }},
        {"an edited release file",
         [&](QJsonObject& record, QJsonObject&) { set_artifact(record, "size", package.size() + 1); }},
        {"a manifest that names another executable",
         [&](QJsonObject& record, QJsonObject&) {
             // Signed with the right key and true about the package; only the executable it
             // describes is another one. The mismatch shows when the program inside the package is
             // compared with the manifest.
             const QByteArray manifest = manifest_of(kTagUpdaterProgram, release.name, package, fixture_program(183));
             set_artifact(record, "manifest", base64(manifest));
             set_artifact(record, "signature", base64(source_->sign(manifest, key_)));
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, because the changes are made in place and must not add up.
        QJsonObject tampered = record;
        QJsonObject routes = routes_of(release, feed_of(release, assets_of(release)));
        // The later release's package is served too, so the row that mixes versions is not refused
        // merely for a missing download.
        routes[download_path("v0.5.0", later.name)] = route_file(later.package);
        row.tamper(tampered, routes);
        source_->set_routes(routes);
        const UpdaterRun run = download(tampered);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), "signature");
        EXPECT_EQ(run.error_message(), QString::fromUtf8("更新包签名无效"));
        expect_nothing_staged();
    }
}

} // namespace
} // namespace velqa::test
