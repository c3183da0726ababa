// The updater's "download-model" against the tests' own loopback HTTPS source: a staging folder
// filled with checked files, files taken out of archives, requests refused before anything is
// created, and transfers that are damaged or cancelled leaving nothing behind.
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"
#include "tests/updater/update_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace velqa::test {
namespace {

const QString kHost = QStringLiteral("mirror.velqa.test");
// Fixed, so that the cancel line written by a test can name the same transaction as the command
// line.
const QString kTransaction = QStringLiteral("0123456789abcdef0123456789abcdef");

// A repeatable pattern, each byte 7 above the one before and wrapping at 256: seed 'd' (100) gives
// 100, 107, 114. Different seeds give files that cannot be mistaken for one another.
QByteArray bytes_of(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int at = 0; at < size; ++at)
        bytes[at] = static_cast<char>(seed + at * 7);
    return bytes;
}

// Changes the first digit only, so the digest keeps its length and stays lower-case hex. It passes
// as well formed and fails only when compared with the file. The string must not be empty.
QString flipped(QString hex)
{
    hex[0] = hex[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return hex;
}

// The source is shared by the suite, while each test has its own installation and collects its own
// routes. served() and packed() only note routes in routes_; they reach the source when
// arguments() is called with the file list. A record must therefore be made before that call.
class ModelDownloadProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { source_ = new UpdateSource(); }
    static void TearDownTestSuite()
    {
        delete source_;
        source_ = nullptr;
    }

    void SetUp() override
    {
        install_exe_ = install_.filePath("velqa");
        write_bytes(install_exe_, fixture_program());
        QFile::setPermissions(install_exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only the path is set. The folder is not created, so a test can tell from its existence
        // whether the updater got as far as making it.
        models_ = install_.filePath("models");
    }

    // Serves bytes under /models/<name> and gives the record that describes them.
    QJsonObject served(const QString& name, const QByteArray& bytes, const QJsonObject& route_extra = {})
    {
        // The same name served again overwrites both the file and its route.
        const QString file = source_->folder() + "/" + name;
        write_bytes(file, bytes);
        QJsonObject route = route_extra;
        // A test can choose another way of serving through route_extra; otherwise the whole file
        // is sent.
        if (!route.contains("mode"))
            route["mode"] = "file";
        route["file"] = file;
        routes_["mirror.velqa.test/models/" + name] = route;
        return QJsonObject{{"name", name},
                           {"size", bytes.size()},
                           {"sha256", sha256_hex(bytes)},
                           {"urls", QJsonArray{"https://" + kHost + "/models/" + name}}};
    }

    // A record of member packed in an archive served under /models/<archive_name>.
    QJsonObject packed(const QString& name, const QString& archive_name, const QString& member, const QByteArray& bytes)
    {
        // The ending of archive_name goes with the kind of archive: the tests use .tgz for a gzip
        // tar and .zip for a ZIP.
        const QString archive = source_->make_package(archive_name, {{member, bytes}});
        const QByteArray archive_bytes = read_bytes(archive);
        // served() describes the archive, and its address is kept. Name, size and digest are then
        // overwritten with those of the unpacked file, and the archive's own size and digest move
        // into "archive".
        QJsonObject record = served(archive_name, archive_bytes);
        record["name"] = name;
        record["size"] = bytes.size();
        record["sha256"] = sha256_hex(bytes);
        record["archive"] =
            QJsonObject{{"size", archive_bytes.size()}, {"sha256", sha256_hex(archive_bytes)}, {"member", member}};
        return record;
    }

    QStringList arguments(const QJsonObject& request)
    {
        // Each call overwrites the same request file, so arguments made earlier refer to the
        // latest request.
        const QString file = requests_.filePath("model.json");
        write_bytes(file, QJsonDocument(request).toJson(QJsonDocument::Compact));
        return {"download-model", "--install-exe", install_exe_, "--model-file", file, "--transaction", kTransaction};
    }

    QStringList arguments(const QJsonArray& files, const QString& staging = "ppocr-v5")
    {
        // The source must know the routes before the updater runs, and this is where they are
        // handed over.
        source_->set_routes(routes_);
        return arguments(QJsonObject{{"staging", staging}, {"files", files}});
    }

    UpdaterRun run(const QJsonArray& files, const QString& staging = "ppocr-v5")
    {
        return run_updater(arguments(files, staging), source_->environment({}));
    }

    // The folder the updater fills, hidden inside the models folder: "runtime" gives
    // .download-runtime.
    QString staging(const QString& name = "ppocr-v5") const { return models_ + "/.download-" + name; }

    static UpdateSource* source_;
    QTemporaryDir install_;
    QTemporaryDir requests_;
    QString install_exe_;
    QString models_;
    QJsonObject routes_;
};

UpdateSource* ModelDownloadProgram::source_ = nullptr;

TEST_F(ModelDownloadProgram, StagesEveryFileWithTheJobsProgress)
{
    // Sizes of 10 and 30 bytes, so that the job's total is 40 and the end of the first file shows
    // as 10.
    const QByteArray det = bytes_of(10, 'd');
    const QByteArray rec = bytes_of(30, 'r');
    const QJsonArray files{served("det.onnx", det), served("rec.onnx", rec)};
    // A staging folder left by an earlier run is replaced, not added to.
    ASSERT_TRUE(QDir().mkpath(staging()));
    write_bytes(staging() + "/stale.onnx", "old");

    const UpdaterRun result = run(files);
    ASSERT_EQ(result.exit_code, 0) << result.error_message().toStdString();
    const QJsonObject* downloaded = result.last("downloaded");
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ((*downloaded)["data"]["staging"].toString(), staging());
    EXPECT_EQ(read_bytes(staging() + "/det.onnx"), det);
    EXPECT_EQ(read_bytes(staging() + "/rec.onnx"), rec);
    // Hidden files are listed too, so a partial file with a dot in front would be noticed. The
    // stale file from above must be missing.
    EXPECT_EQ(QDir(staging()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"det.onnx", "rec.onnx"}));

    std::vector<qint64> received;
    for (const QJsonObject& event : result.events) {
        if (event["event"].toString() != "progress")
            continue;
        // The total covers both files from the first event on.
        EXPECT_EQ(event["data"]["total"].toInteger(), 40);
        received.push_back(event["data"]["received"].toInteger());
    }
    // The count runs on across files: it must reach exactly 10 when det.onnx is complete, never
    // fall back, and end at 40. A count restarted for each file would break the order.
    EXPECT_NE(std::find(received.begin(), received.end(), 10), received.end());
    // Has to stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), 40);
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
}

TEST_F(ModelDownloadProgram, TakesAPackedFileOutOfItsArchive)
{
    const QByteArray runtime = bytes_of(5000, 'o');
    // Several folders deep, while the staged file lies directly in the staging folder under the
    // record's name.
    const QString member = "package/bin/napi-v6/linux/x64/libonnxruntime.so.1";
    struct Case {
        const char* name;
        QString archive;
    };
    // Both rows use the same staging folder, so the second run also has to replace what the first
    // one left.
    for (const Case& row : {Case{"gzip tar", "runtime.tgz"}, Case{"ZIP", "runtime.zip"}}) {
        SCOPED_TRACE(row.name);
        const QJsonArray files{packed("libonnxruntime.so.1", row.archive, member, runtime)};
        const UpdaterRun result = run(files, "runtime");
        ASSERT_EQ(result.exit_code, 0) << result.error_message().toStdString();
        EXPECT_EQ(read_bytes(staging("runtime") + "/libonnxruntime.so.1"), runtime);
        // The archive itself is gone once its member is out.
        EXPECT_EQ(QDir(staging("runtime")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"libonnxruntime.so.1"});
        const QJsonObject* progress = result.last("progress");
        ASSERT_NE(progress, nullptr);
        // Progress counts the bytes transferred, so the total is the archive's size and not the
        // 5000 bytes of the member.
        EXPECT_EQ((*progress)["data"]["total"].toInteger(), files[0]["archive"]["size"].toInteger());
    }
}

TEST_F(ModelDownloadProgram, RefusesAFileThatIsNotTheDescribedOne)
{
    const QByteArray model = bytes_of(64, 'm');
    const QString member = "model/rec.onnx";
    struct Case {
        const char* name;
        // A function, because making a record also writes the served file and its route. Several
        // rows use rec.tgz with different contents; built all at once, the last would replace the
        // others.
        std::function<QJsonObject()> record;
        QString code;
        QString message;
    };
    // The rows follow the order of the checks. A wrong archive digest is reported for the archive,
    // while a wrong member digest leaves the archive valid and is found only after unpacking. The
    // messages name the record's file for a digest and the member's path for a fault inside the
    // archive.
    const Case cases[] = {
        {"file digest",
         [&] {
             QJsonObject record = served("rec.onnx", model);
             record["sha256"] = flipped(record["sha256"].toString());
             return record;
         },
         "hash", QString::fromUtf8("下载的文件校验失败: rec.onnx")},
        {"archive digest",
         [&] {
             QJsonObject record = packed("rec.onnx", "rec.tgz", member, model);
             // Qt returns the nested object by value, so it is changed as a copy and then put
             // back.
             QJsonObject archive = record["archive"].toObject();
             archive["sha256"] = flipped(archive["sha256"].toString());
             record["archive"] = archive;
             return record;
         },
         "hash", QString::fromUtf8("下载的压缩包校验失败: rec.onnx")},
        {"member digest",
         [&] {
             QJsonObject record = packed("rec.onnx", "rec.tgz", member, model);
             record["sha256"] = flipped(record["sha256"].toString());
             return record;
         },
         "hash", QString::fromUtf8("下载的文件校验失败: rec.onnx")},
        {"member missing",
         [&] {
             // The archive is intact and matches its digest, but holds model/other.onnx while the
             // request asks for model/rec.onnx.
             QJsonObject record = packed("rec.onnx", "rec.tgz", "model/other.onnx", model);
             QJsonObject archive = record["archive"].toObject();
             archive["member"] = member;
             record["archive"] = archive;
             return record;
         },
         "archive", QString::fromUtf8("压缩包里没有 ") + member},
        {"member one byte longer",
         [&] {
             // The archive holds 65 bytes and the record describes the first 64 with their correct
             // digest. Reading just the stated size would therefore pass the digest check; the
             // extra byte itself has to be refused.
             QJsonObject record = packed("rec.onnx", "rec.tgz", member, model + "x");
             record["size"] = model.size();
             record["sha256"] = sha256_hex(model);
             return record;
         },
         "archive", QString::fromUtf8("压缩包里的 ") + member + QString::fromUtf8(" 无效")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QJsonArray files{row.record()};
        const UpdaterRun result = run(files);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.error_code(), row.code);
        EXPECT_EQ(result.error_message(), row.message);
        EXPECT_EQ(result.last("downloaded"), nullptr);
        // The folder must be gone after the failure, even where the archive had already been
        // downloaded in full.
        EXPECT_FALSE(QFileInfo::exists(staging()));
    }
}

TEST_F(ModelDownloadProgram, RefusesABrokenRequestBeforeCreatingAFolder)
{
    // A valid record that the rows below spoil in one place each, so that a refusal can be put
    // down to that one change.
    const QJsonObject good = served("det.onnx", bytes_of(10, 'd'));
    // Changes a copy; good itself stays valid for the next row.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject record = good;
        record[key] = value;
        return record;
    };
    // Well formed but describing no real archive: these requests are refused before anything is
    // fetched, so size and digest need not match a file.
    const QJsonObject archive{{"size", 20}, {"sha256", good["sha256"]}, {"member", "a/b.onnx"}};
    const auto packed_with = [&](const char* key, const QJsonValue& value) {
        QJsonObject inner = archive;
        inner[key] = value;
        return with("archive", inner);
    };
    const QString invalid = QString::fromUtf8("模型文件描述无效: ");
    struct Case {
        const char* name;
        QString staging;
        QJsonArray files;
        QString code;
        QString message;
    };
    // 2147483649 is 2 GiB plus one byte, the first size over the limit. For names that differ only
    // in case, the message names the second one. The last two rows hold the same two faults in
    // opposite order: the records are checked one after another, and the first faulty one decides
    // the code and the message.
    const Case cases[] = {
        {"upper-case staging", "PPocr", {good}, "arguments", QString::fromUtf8("模型下载请求无效")},
        {"staging with a slash", "a/b", {good}, "arguments", QString::fromUtf8("模型下载请求无效")},
        {"no files", "ppocr", {}, "arguments", QString::fromUtf8("模型下载请求无效")},
        {"names differing in case", "ppocr", {good, with("name", "DET.onnx")}, "arguments", invalid + "DET.onnx"},
        {"name with a slash", "ppocr", {with("name", "a/det.onnx")}, "arguments", invalid + "a/det.onnx"},
        {"name starting with a dot", "ppocr", {with("name", ".det.onnx")}, "arguments", invalid + ".det.onnx"},
        {"upper-case digest",
         "ppocr",
         {with("sha256", good["sha256"].toString().toUpper())},
         "arguments",
         invalid + "det.onnx"},
        {"size zero", "ppocr", {with("size", 0)}, "arguments", invalid + "det.onnx"},
        {"size above 2 GiB", "ppocr", {with("size", 2147483649.0)}, "arguments", invalid + "det.onnx"},
        {"no address", "ppocr", {with("urls", QJsonArray{})}, "arguments", invalid + "det.onnx"},
        {"member climbing out", "ppocr", {packed_with("member", "a/../b.onnx")}, "arguments", invalid + "det.onnx"},
        {"member with a colon", "ppocr", {packed_with("member", "c:b.onnx")}, "arguments", invalid + "det.onnx"},
        {"http address",
         "ppocr",
         {with("urls", QJsonArray{"http://" + kHost + "/models/det.onnx"})},
         "source",
         QString::fromUtf8("下载源必须使用 HTTPS")},
        // A record that breaks a rule is reported as such, whatever its address.
        {"http address of a broken record",
         "ppocr",
         {with("urls", QJsonArray{"http://x"}), with("name", ".x")},
         "source",
         QString::fromUtf8("下载源必须使用 HTTPS")},
        {"broken record before an http one",
         "ppocr",
         {with("name", ".x"), with("urls", QJsonArray{"http://x"})},
         "arguments",
         invalid + ".x"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UpdaterRun result = run(row.files, row.staging);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.error_code(), row.code);
        EXPECT_EQ(result.error_message(), row.message);
        // Neither the models folder nor a request to the source may come of a refused job, so the
        // whole list is checked before the first file is started.
        EXPECT_FALSE(QFileInfo::exists(models_));
        EXPECT_EQ(source_->requests().size(), 0);
    }

    // Texts that do not have the shape of a request: no JSON at all, files as an object, and a
    // record without its other fields. They give "protocol", while a well-shaped request with bad
    // values gives "arguments" or "source". They are written by hand because arguments() only
    // produces valid JSON.
    for (const QByteArray& text : {QByteArray("not json"), QByteArray(R"({"staging":"ppocr","files":{}})"),
                                   QByteArray(R"({"staging":"ppocr","files":[{"name":"a"}]})")}) {
        SCOPED_TRACE(text.toStdString());
        const QString file = requests_.filePath("model.json");
        write_bytes(file, text);
        const UpdaterRun result = run_updater({"download-model", "--install-exe", install_exe_, "--model-file", file},
                                              source_->environment({}));
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.error_code(), "protocol");
        EXPECT_FALSE(QFileInfo::exists(models_));
    }
}

TEST_F(ModelDownloadProgram, CancelDuringTheSecondFileLeavesNoStagingFolder)
{
    // The second file stops after 1000 of its 4000 bytes, which holds the transfer open until the
    // cancel arrives. The files before and after it show what happens to finished and to waiting
    // work.
    const QJsonArray files{served("a.onnx", bytes_of(100, 'a')),
                           served("b.onnx", bytes_of(4000, 'b'), {{"mode", "hold"}, {"send", 1000}}),
                           served("c.onnx", bytes_of(100, 'c'))};
    RunningUpdater running(arguments(files), source_->environment({}));
    // A request for b.onnx means that a.onnx is done, so the cancel falls within the second file
    // and not before it.
    ASSERT_TRUE(wait_until([] { return source_->count_requests("mirror.velqa.test/models/b.onnx") > 0; }, 60000));
    // The newline ends the command, and the transaction has to be the one on the command line.
    running.write(R"({"protocol":1,"transaction":")" + kTransaction.toLatin1() + R"(","command":"cancel"})" + "\n");
    const UpdaterRun result = running.finish();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.error_code(), "cancelled");
    EXPECT_EQ(result.error_message(), QString::fromUtf8("下载已取消"));
    EXPECT_EQ(result.last("downloaded"), nullptr);
    // This covers a.onnx as well: a file that was already complete goes with the folder.
    EXPECT_FALSE(QFileInfo::exists(staging()));
    // After the cancel the next file must not even be requested.
    EXPECT_EQ(source_->count_requests("mirror.velqa.test/models/c.onnx"), 0);
}

TEST_F(ModelDownloadProgram, PlacesTheStagingFolderInTheGivenModelsFolder)
{
    QTemporaryDir data;
    // Neither level of this path exists yet, so the updater has to create both.
    const QString models = data.filePath("velqa/models");
    const QByteArray det = bytes_of(10, 'd');
    QStringList given = arguments(QJsonArray{served("det.onnx", det)});
    given << "--models-dir" << models;
    const UpdaterRun result = run_updater(given, source_->environment({}));
    ASSERT_EQ(result.exit_code, 0) << result.error_message().toStdString();
    EXPECT_EQ(read_bytes(models + "/.download-ppocr-v5/det.onnx"), det);
    // The default folder beside the program must stay untouched when another one is given.
    EXPECT_FALSE(QFileInfo::exists(models_));
}

} // namespace
} // namespace velqa::test
