// Composition: the output size, a named file written only on success (an existing file kept on
// failure, no temporary left, the rights of any other save), the bytes of a request without a file, and the dialog's
// run.
#include "gif/gif_composer.h"
#include "platform/base/durable_files.h"
#include "tests/gif/gif_test_store.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

TEST(ComposeOutputSize, FollowsTheStoresAspectEvenAndAtLeastTwo)
{
    EXPECT_EQ(compose_output_size(500, 1000, 601), QSize(500, 300));
    EXPECT_EQ(compose_output_size(500, 1000, 5), QSize(500, 2));
    EXPECT_EQ(compose_output_size(0, 301, 201), QSize(301, 201));
    EXPECT_EQ(compose_output_size(640, 0, 100), QSize(0, 100));
}

// Runs a worker on the calling thread and returns what it finished with.
struct Outcome {
    bool ok = false;
    ComposeResult result;
    bool unavailable = false;
};
Outcome compose_here(ComposeRequest request)
{
    ComposeWorker worker(std::move(request));
    Outcome outcome;
    QObject::connect(&worker, &ComposeWorker::finished, [&](bool ok, const ComposeResult& result, bool unavailable) {
        outcome = {ok, result, unavailable};
    });
    worker.run();
    return outcome;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

TEST(ComposeWorker, WritesTheNamedFileOnlyWhenTheExportSucceeded)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("velqa_gif.gif");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier recording");
    old.close();

    ComposeRequest failing;
    failing.output_path = target;
    failing.store = std::make_shared<gifrecorder::FrameStore>(40, 20, 10, 90, 0, 0); // no frames
    const Outcome failed = compose_here(std::move(failing));
    EXPECT_TRUE(failed.ok);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(failed.result));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier recording"));
    EXPECT_EQ(entries(dir.path()), QStringList{"velqa_gif.gif"}) << "no temporary sibling left";

    ComposeRequest request;
    request.output_path = target;
    request.store = test::filled_store(40, 20, 5);
    request.width = 20;
    const test::LogCapture log;
    const Outcome done = compose_here(std::move(request));
    ASSERT_TRUE(std::holds_alternative<QString>(done.result));
    EXPECT_EQ(std::get<QString>(done.result), target);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("GIF89a"));
    EXPECT_EQ(entries(dir.path()), QStringList{"velqa_gif.gif"});
    EXPECT_TRUE(log.text().contains(QStringLiteral("GIF export finished: ") + target + QStringLiteral(" (")))
        << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QStringLiteral(".part"))) << "the temporary name is never said finished";

    // A new GIF gets the rights any other save gives a new file (an image saved beside it).
    const QString fresh = dir.filePath("fresh.gif");
    ComposeRequest first;
    first.output_path = fresh;
    first.store = test::filled_store(40, 20, 5);
    ASSERT_TRUE(std::holds_alternative<QString>(compose_here(std::move(first)).result));
    const QString image = dir.filePath("image.png");
    ASSERT_TRUE(platform::write_file_durably(image, "png bytes", platform::NameRule::keep_free));
    EXPECT_EQ(QFileInfo(fresh).permissions(), QFileInfo(image).permissions());
}

TEST(ComposeWorker, ReturnsTheBytesWithoutAFileAndSaysWhenThereIsNoStore)
{
    const QStringList before = entries(QDir::tempPath()).filter("velqa_");
    ComposeRequest request;
    request.store = test::filled_store(40, 20, 3);
    const Outcome done = compose_here(std::move(request));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(done.result));
    EXPECT_TRUE(std::get<QByteArray>(done.result).startsWith("GIF89a"));
    EXPECT_EQ(entries(QDir::tempPath()).filter("velqa_"), before);

    const Outcome none = compose_here(ComposeRequest{});
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.unavailable);
}

TEST(ComposerProgressDialog, RunsTheExportBehindTheBarAndReturnsItsResult)
{
    ComposeRequest request;
    request.store = test::filled_store(60, 40, 12);
    request.speed = 0.05;
    const ComposeResult result = ComposerProgressDialog::run(std::move(request), nullptr, QPoint(300, 200));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    const QByteArray& gif = std::get<QByteArray>(result);
    // At speed 0.1 the 100 ms frames last 1 s: delay 100 (0x64) in the first control block.
    const qsizetype control = gif.indexOf(QByteArray("\x21\xF9\x04\x05", 4));
    ASSERT_GE(control, 0);
    EXPECT_EQ(static_cast<unsigned char>(gif[control + 4]), 100);
}

} // namespace
} // namespace velqa
