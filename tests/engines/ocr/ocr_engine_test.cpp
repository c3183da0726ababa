// The engine through its flat interface, with the real ONNX Runtime and the real PP-OCR models.
#include "bench/ocr_columns/text_error.h"
#include "bench/ocr_print/print_pages.h"
#include "engines/ocr/include/ppocr.h"
#include "tests/engines/ocr/document_screens.h"
#include "tests/engines/ocr/text_image.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string third_party(const QString& relative)
{
    return QDir(velqa::test::third_party_dir()).filePath(relative).toStdString();
}
std::string runtime_path()
{
    return third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1");
}
std::string det_path()
{
    return third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx");
}
std::string rec_path()
{
    return third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx");
}
std::string dict_path()
{
    return third_party("ocr-models/assets/ppocr_keys_v1.txt");
}

struct Lines {
    VqOcrLine* data = nullptr;
    size_t count = 0;
    ~Lines() { ppocr_lines_free(data, count); }
};

struct Recognition {
    bool ok = false;
    std::string error;
    std::vector<std::string> texts;
    std::vector<std::vector<double>> points;
    std::vector<double> scores;
    std::vector<bool> vertical;
};

Recognition recognize(PpocrEngine* engine, const QImage& source, PpocrCancelFn cancel = nullptr, void* ctx = nullptr)
{
    const QImage image = velqa::test::to_rgb888(source);
    Lines lines;
    char err[512] = {};
    Recognition r;
    r.ok = ppocr_engine_recognize(engine, image.constBits(), static_cast<size_t>(image.sizeInBytes()),
                                  static_cast<size_t>(image.width()), static_cast<size_t>(image.height()),
                                  static_cast<size_t>(image.bytesPerLine()), cancel, ctx, &lines.data, &lines.count,
                                  err, sizeof err);
    r.error = err;
    for (size_t i = 0; i < lines.count; ++i) {
        r.texts.emplace_back(lines.data[i].text);
        r.points.emplace_back(lines.data[i].points, lines.data[i].points + 8);
        r.scores.push_back(lines.data[i].score);
        r.vertical.push_back(lines.data[i].vertical != 0);
        EXPECT_EQ(lines.data[i].char_count, QString::fromUtf8(lines.data[i].text).toUcs4().size());
    }
    return r;
}

class OcrEngine : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        char err[512] = {};
        ASSERT_TRUE(ppocr_init_runtime(runtime_path().c_str(), err, sizeof err)) << err;
        engine_ = ppocr_engine_new(det_path().c_str(), rec_path().c_str(), dict_path().c_str(), err, sizeof err);
        ASSERT_NE(engine_, nullptr) << err;
    }
    static void TearDownTestSuite()
    {
        ppocr_engine_release(engine_);
        ppocr_engine_free(engine_);
        engine_ = nullptr;
    }
    static PpocrEngine* engine_;
};
PpocrEngine* OcrEngine::engine_ = nullptr;

// Runs first in this program: nothing is loaded yet.
TEST(OcrSetUp, RefusesBadRuntimePathsAndEnginesBeforeTheRuntime)
{
    char err[512] = {};
    EXPECT_EQ(ppocr_engine_new(det_path().c_str(), rec_path().c_str(), nullptr, err, sizeof err), nullptr);
    EXPECT_STREQ(err, "ONNX Runtime 尚未加载");

    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {"libonnxruntime.so.1", "ONNX Runtime 路径不是绝对路径: libonnxruntime.so.1"},
        {third_party("onnxruntime-node/bin"), "找不到 ONNX Runtime: " + third_party("onnxruntime-node/bin")},
        {"/nonexistent/libonnxruntime.so.1", "找不到 ONNX Runtime: /nonexistent/libonnxruntime.so.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        err[0] = '\0';
        EXPECT_FALSE(ppocr_init_runtime(c.path.c_str(), err, sizeof err));
        EXPECT_EQ(std::string(err), c.message);
    }
    // A file that is no runtime library: the loader's message, and a later call may still succeed.
    err[0] = '\0';
    EXPECT_FALSE(ppocr_init_runtime(dict_path().c_str(), err, sizeof err));
    EXPECT_TRUE(std::string(err).starts_with("加载 ONNX Runtime 失败: ")) << err;

    EXPECT_FALSE(ppocr_init_runtime(nullptr, err, sizeof err));
    EXPECT_STREQ(err, "invalid runtime path");
    ASSERT_TRUE(ppocr_init_runtime(runtime_path().c_str(), err, sizeof err)) << err;
    // Once loaded, any valid text succeeds at once; a null path is still refused.
    EXPECT_TRUE(ppocr_init_runtime("relative/anything", err, sizeof err));
    EXPECT_FALSE(ppocr_init_runtime(nullptr, err, sizeof err));
    EXPECT_STREQ(err, "invalid runtime path");
}

TEST(OcrSetUp, EngineCreationFailuresNameTheirCause)
{
    char err[512] = {};
    ASSERT_TRUE(ppocr_init_runtime(runtime_path().c_str(), err, sizeof err)) << err;
    QTemporaryDir dir;
    // One line short of the model's classes: 6622 lines for a model of 6625 classes.
    QFile keys(QString::fromStdString(dict_path()));
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = keys.readAll().split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ASSERT_EQ(lines.size(), 6623);
    lines.removeLast();
    const QString short_dict = dir.filePath("short.txt");
    QFile out(short_dict);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.join('\n') + '\n');
    out.close();
    const QString empty_dict = dir.filePath("empty.txt");
    QFile empty(empty_dict);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("\xEF\xBB\xBF");
    empty.close();

    struct Case {
        std::string det, rec, dict;
        bool has_dict;
        std::string message;
    } cases[] = {
        {det_path(), rec_path(), short_dict.toStdString(), true,
         "字典有 6622 个字符，识别模型输出 6625 类，二者对不上"},
        {det_path(), rec_path(), empty_dict.toStdString(), true, "字典文件是空的"},
        {det_path(), rec_path(), "", false, "识别模型没有字典：模型元数据里没有 character，也没有提供字典文件"},
        {det_path(), rec_path(), "\xff\xfe", true, "invalid dictionary path"},
        {"/nonexistent/det.onnx", rec_path(), dict_path(), true, "加载 det 模型失败: "},
        {det_path(), dict_path(), dict_path(), true, "加载 rec 模型失败: "},
        {det_path(), rec_path(), "/nonexistent/keys.txt", true, "读取字典失败: "},
        {det_path(), rec_path(), dir.path().toStdString(), true, "读取字典失败: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        err[0] = '\0';
        PpocrEngine* engine =
            ppocr_engine_new(c.det.c_str(), c.rec.c_str(), c.has_dict ? c.dict.c_str() : nullptr, err, sizeof err);
        EXPECT_EQ(engine, nullptr);
        ppocr_engine_free(engine);
        EXPECT_TRUE(std::string(err).starts_with(c.message)) << err;
    }
    EXPECT_EQ(ppocr_engine_new(nullptr, rec_path().c_str(), nullptr, err, sizeof err), nullptr);
    EXPECT_STREQ(err, "invalid model path");
}

TEST_F(OcrEngine, ReadsOneLineOfEnglishAndOfChineseWithCornersOnTheText)
{
    struct Case {
        QString text;
    } cases[] = {{"Hello World"}, {QString::fromUtf8("今天天气很好，我们去公园散步。")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage image = velqa::test::render_text_lines({c.text}, 640, 120, 32, 40);
        const Recognition r = recognize(engine_, image);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.texts.size(), 1u);
        EXPECT_EQ(r.texts[0], c.text.toStdString());
        // The text starts at x = 40 and its baseline at about y = 75: the corners hug it.
        const auto& p = r.points[0];
        EXPECT_NEAR(p[0], 40, 12);
        EXPECT_NEAR(p[1], 45, 15);
        EXPECT_LT(p[4], 640);
        EXPECT_NEAR(p[5], 85, 15);
        EXPECT_LT(p[0], p[2]);
        EXPECT_LT(p[1], p[7]);
    }
}

TEST_F(OcrEngine, FindsNothingInFlatOrEmptyImages)
{
    QImage grey(320, 200, QImage::Format_RGB888);
    grey.fill(QColor(128, 128, 128));
    const Recognition r = recognize(engine_, grey);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.texts.empty());

    VqOcrLine* lines = reinterpret_cast<VqOcrLine*>(0x1); // must be overwritten, never read
    size_t count = 99;
    const uint8_t byte = 0;
    char err[512] = {};
    EXPECT_TRUE(ppocr_engine_recognize(engine_, &byte, 0, 0, 0, 0, nullptr, nullptr, &lines, &count, err, sizeof err));
    EXPECT_EQ(count, 0u);
}

TEST_F(OcrEngine, RefusesBuffersThatCannotHoldTheImage)
{
    const QImage image = velqa::test::to_rgb888(velqa::test::render_text_lines({"abc"}, 64, 32, 16, 2));
    struct Case {
        size_t len, stride;
        std::string message;
    } cases[] = {
        {64 * 3 * 32 - 1, 64 * 3, "图像数据不足: 64x32, stride 192, 6143 字节"},
        {64 * 3 * 32, 64 * 3 - 1, "图像数据不足: 64x32, stride 191, 6144 字节"},
        {64 * 3 * 32, SIZE_MAX / 2, "图像数据不足: 64x32, stride " + std::to_string(SIZE_MAX / 2) + ", 6144 字节"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        VqOcrLine* lines = nullptr;
        size_t count = 7;
        char err[512] = {};
        EXPECT_FALSE(ppocr_engine_recognize(engine_, image.constBits(), c.len, 64, 32, c.stride, nullptr, nullptr,
                                            &lines, &count, err, sizeof err));
        EXPECT_EQ(std::string(err), c.message);
        EXPECT_EQ(count, 7u) << "a failed call leaves the outputs untouched";
    }
    char err[512] = {};
    size_t count = 0;
    EXPECT_FALSE(ppocr_engine_recognize(engine_, image.constBits(), 1, 1, 1, 3, nullptr, nullptr, nullptr, &count, err,
                                        sizeof err));
    EXPECT_STREQ(err, "invalid argument");
}

TEST_F(OcrEngine, CancelEndsWithSuccessAndNoLines)
{
    struct Counter {
        int polls = 0;
        int stop_at = 0; // 0: never
        std::thread::id caller = std::this_thread::get_id();
        bool off_thread = false;
    };
    const PpocrCancelFn cancel = [](void* ctx) -> uint8_t {
        auto* c = static_cast<Counter*>(ctx);
        c->off_thread |= std::this_thread::get_id() != c->caller;
        return ++c->polls == c->stop_at ? 1 : 0;
    };
    // A poll before every tile read and before every box (and more while they are read), all on
    // the calling thread, even where tiles are read side by side: one tile, a wave of two, and two waves (the second of
    // one tile). A copy of the line sits in the part of the screen only its tile covers; a tile over blank screen only
    // is not read.
    struct Case {
        int width;
        std::vector<int> lines_at;
        int tiles;
    };
    const QImage line = velqa::test::render_text_lines({"Hello World"}, 300, 120, 32, 40);
    for (const Case& c :
         {Case{640, {0}, 1}, Case{1440, {0, 1000}, 2}, Case{2400, {0, 1000, 1900}, 3}, Case{2400, {0}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << " with " << c.lines_at.size() << " lines");
        QImage image(c.width, 120, QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const int x : c.lines_at)
            painter.drawImage(x, 0, line);
        painter.end();
        Counter all;
        const Recognition full = recognize(engine_, image, cancel, &all);
        ASSERT_TRUE(full.ok) << full.error;
        ASSERT_EQ(full.texts.size(), c.lines_at.size());
        EXPECT_GE(all.polls, c.tiles + static_cast<int>(c.lines_at.size()));
        EXPECT_FALSE(all.off_thread);
        // Stopping at any of the first polls ends with no lines and no further poll.
        for (int stop_at = 1; stop_at <= c.tiles + 1; ++stop_at) {
            SCOPED_TRACE(stop_at);
            Counter counter;
            counter.stop_at = stop_at;
            const Recognition r = recognize(engine_, image, cancel, &counter);
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_TRUE(r.texts.empty());
            EXPECT_EQ(counter.polls, stop_at);
            EXPECT_FALSE(counter.off_thread);
        }
    }
}

// A cancel asked for while the page's detection run is inside the runtime ends that run there:
// the call returns long before the page would have been read, with no lines, and the next call
// reads the page whole.
TEST_F(OcrEngine, ACancelWhileARunIsUnderWayEndsItInsideTheRuntime)
{
    // One tile just under the size that is cut into tiles: one long detection run, one short line.
    QImage page(1400, 1400, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, velqa::test::render_text_lines({"Hello World"}, 300, 120, 32, 40));
    painter.end();
    struct Polls {
        int count = 0;
    };
    // The first poll comes before the tile is read; the second only once its run is under way.
    const PpocrCancelFn cancel_in_run = [](void* ctx) -> uint8_t { return ++static_cast<Polls*>(ctx)->count >= 2; };
    const auto timed = [&](PpocrCancelFn cancel, Polls* polls) {
        const auto start = std::chrono::steady_clock::now();
        Recognition r = recognize(engine_, page, cancel, polls);
        return std::pair{std::move(r), std::chrono::steady_clock::now() - start};
    };
    ASSERT_EQ(timed(nullptr, nullptr).first.texts.size(), 1u); // warms the sessions up
    const auto [full, full_time] = timed(nullptr, nullptr);
    ASSERT_TRUE(full.ok) << full.error;
    ASSERT_EQ(full.texts, std::vector<std::string>{"Hello World"});

    Polls polls;
    const auto [cancelled, cancelled_time] = timed(cancel_in_run, &polls);
    EXPECT_TRUE(cancelled.ok) << cancelled.error;
    EXPECT_TRUE(cancelled.texts.empty());
    EXPECT_EQ(polls.count, 2);
    EXPECT_LT(cancelled_time, full_time / 3)
        << std::chrono::duration<double, std::milli>(cancelled_time).count() << " ms cancelled against "
        << std::chrono::duration<double, std::milli>(full_time).count() << " ms whole";

    const Recognition after = recognize(engine_, page);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.texts, full.texts);
}

TEST_F(OcrEngine, ProgressTellsEachStageInOrderAndACancelFromItStopsTheWork)
{
    struct Watch {
        std::vector<std::array<size_t, 3>> reports; // stage, done, total
        std::thread::id caller = std::this_thread::get_id();
        bool off_thread = false;
        uint32_t stop_in_stage = 0; // 0: never
        bool stop = false;
    };
    const PpocrProgressFn progress = [](void* ctx, uint32_t stage, size_t done, size_t total) {
        auto* w = static_cast<Watch*>(ctx);
        w->off_thread |= std::this_thread::get_id() != w->caller;
        w->reports.push_back({stage, done, total});
        w->stop |= stage == w->stop_in_stage;
    };
    const PpocrCancelFn cancel = [](void* ctx) -> uint8_t { return static_cast<Watch*>(ctx)->stop ? 1 : 0; };
    const auto run = [&](const QImage& image, Watch& watch) {
        Lines lines;
        char err[512] = {};
        EXPECT_TRUE(ppocr_engine_recognize_with_progress(
            engine_, image.constBits(), size_t(image.sizeInBytes()), size_t(image.width()), size_t(image.height()),
            size_t(image.bytesPerLine()), cancel, &watch, progress, &watch, &lines.data, &lines.count, err, sizeof err))
            << err;
        return lines.count;
    };
    // Two copies of a line at both ends of a screen wide enough for three tiles, two of them read.
    const QImage line = velqa::test::render_text_lines({"Hello World"}, 300, 120, 32, 40);
    QImage image(2400, 120, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, line);
    painter.drawImage(1900, 0, line);
    painter.end();

    Watch whole;
    ASSERT_EQ(run(image, whole), 2u);
    EXPECT_FALSE(whole.off_thread);
    // Each stage from 0 of its total up to the total, never backwards, detection first.
    std::vector<std::array<size_t, 3>> ends;
    for (size_t i = 0; i < whole.reports.size(); ++i) {
        const auto& r = whole.reports[i];
        const bool opens = i == 0 || whole.reports[i - 1][0] != r[0];
        if (opens)
            EXPECT_EQ(r[1], 0u) << "stage " << r[0];
        else
            EXPECT_GE(r[1], whole.reports[i - 1][1]);
        EXPECT_EQ(r[2], whole.reports[opens ? i : i - 1][2]);
        if (i + 1 == whole.reports.size() || whole.reports[i + 1][0] != r[0])
            ends.push_back(r);
    }
    const std::vector<std::array<size_t, 3>> expected_ends{{PPOCR_STAGE_DETECTION, 2, 2},
                                                           {PPOCR_STAGE_RECOGNITION, 2, 2}};
    EXPECT_EQ(ends, expected_ends);

    // A cancel asked for once the lines are being read, or while the text is found, ends the
    // call with no lines and nothing more reported.
    for (const uint32_t stage : {uint32_t(PPOCR_STAGE_DETECTION), uint32_t(PPOCR_STAGE_RECOGNITION)}) {
        SCOPED_TRACE(stage);
        Watch stopped;
        stopped.stop_in_stage = stage;
        EXPECT_EQ(run(image, stopped), 0u);
        ASSERT_FALSE(stopped.reports.empty());
        EXPECT_EQ(stopped.reports.back()[0], stage);
        EXPECT_EQ(stopped.reports.back()[1], 0u);
    }
}

TEST_F(OcrEngine, ReadsADocumentScreenshotInReadingOrder)
{
    const QStringList text = {
        "Quarterly report 2024",
        QString::fromUtf8("第一季度销售额增长了百分之十二"),
        "Revenue grew in every region",
        QString::fromUtf8("下一步计划：扩大生产规模"),
    };
    const QImage image = velqa::test::render_text_lines(text, 900, 400, 28, 30);
    const Recognition r = recognize(engine_, image);
    ASSERT_TRUE(r.ok) << r.error;
    // Word gaps in small print are the model's own call; the order and the characters are ours.
    const auto squeeze = [](QString s) { return s.remove(' ').toStdString(); };
    std::vector<std::string> expected, got;
    for (const QString& line : text)
        expected.push_back(squeeze(line));
    for (const std::string& line : r.texts)
        got.push_back(squeeze(QString::fromStdString(line)));
    EXPECT_EQ(got, expected);
}

// Small print is enlarged to the model's input height; the gaps between its words must survive that.
TEST_F(OcrEngine, KeepsTheGapsBetweenWordsOfSmallPrint)
{
    const QStringList text = {
        "Please send the final draft before Friday noon",
        "The meeting notes are shared in the team folder",
        "Download size: 48 MB, estimated time 2 minutes",
    };
    const QImage image = velqa::test::render_text_lines(text, 1200, 260, 22, 44);
    const Recognition r = recognize(engine_, image);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::string> expected;
    for (const QString& line : text)
        expected.push_back(line.toStdString());
    EXPECT_EQ(r.texts, expected);
}

// Lines of 12 px print set 15 px apart, whose boxes the detector draws hugging the glyphs: read
// through those boxes, the recogniser ran about a fifth of the words together.
TEST_F(OcrEngine, KeepsTheGapsBetweenWordsOfPrintWhoseBoxesHugIt)
{
    const char* const words[] = {"the", "of",     "a",  "invoice", "to", "window",  "in", "review",  "by", "network",
                                 "an",  "weekly", "it", "folder",  "on", "setting", "at", "minutes", "or", "figures"};
    QStringList lines;
    for (int line = 0; line < 14; ++line) {
        QStringList text;
        for (int k = 0; k < 22; ++k)
            text << QString::fromLatin1(words[(line * 7 + k * 3) % std::size(words)]);
        lines << text.join(' ');
    }
    QImage image(1400, 260, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Nimbus Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(30, 30 + int(i) * 15, lines[i]);
    }
    const Recognition r = recognize(engine_, image);
    ASSERT_TRUE(r.ok) << r.error;
    QStringList read;
    for (const std::string& text : r.texts)
        read << QString::fromStdString(text);
    const velqa::bench::WordGaps gaps = velqa::bench::word_gaps(read.join('\n'), lines.join('\n'));
    EXPECT_GE(gaps.recall(), 0.95) << read.join('\n').toStdString();
    EXPECT_LE(gaps.false_gaps, gaps.truth / 50) << read.join('\n').toStdString();
}

// A 4K page of dense 13 px print (lines 18 px apart) in two columns 1300 px wide: the right column
// covers a whole detection tile, inside which every line runs off both of its sides, and the
// detector broke those lines into pieces and lost stretches of them.
TEST_F(OcrEngine, ReadsDensePrintThatCoversAWholeDetectionTile)
{
    const velqa::bench::PrintPage page =
        velqa::bench::running_text_page(3840, 2160, "Noto Sans", 13, 18, 2, 1300, 60, 2);
    const Recognition r = recognize(engine_, page.image);
    ASSERT_TRUE(r.ok) << r.error;
    // The lines column by column, top to bottom, as the truth holds them.
    std::vector<std::size_t> order(r.texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto key = [&](std::size_t i) { return std::pair(r.points[i][0] > 1400, r.points[i][1]); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    QStringList read;
    for (const std::size_t i : order)
        read << QString::fromStdString(r.texts[i]);
    EXPECT_EQ(read.size(), page.truth.size());
    const QString truth = page.truth.join('\n');
    EXPECT_LT(velqa::bench::character_error(velqa::bench::spaced(read.join('\n')), velqa::bench::spaced(truth)), 0.02)
        << read.join('\n').toStdString();
}

// Light grey 12 px print on a light ground (#a0a0a0 on #ececec): the recogniser ran a tenth of its
// words together where it read the same print dark with all of its gaps; through a crop stretched
// to full contrast, it still ran one gap in eighty together (most after a comma or a full stop)
// where the line's pixels show a word-wide blank.
TEST_F(OcrEngine, KeepsTheGapsBetweenWordsOfLightGreyPrint)
{
    struct Case {
        int height;
        unsigned long long seed;
    } cases[] = {{600, 1}, {420, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        velqa::bench::PrintPage page =
            velqa::bench::running_text_page(1400, c.height, "DejaVu Sans", 12, 16, 1, 1280, 40, c.seed);
        // The dark page's pixels mapped linearly onto the two greys, as the light page draws them.
        for (int y = 0; y < page.image.height(); ++y) {
            uchar* p = page.image.scanLine(y);
            for (int x = 0; x < page.image.width() * 3; ++x)
                p[x] = uchar(0xa0 + (0xec - 0xa0) * (p[x] - 34) / (255 - 34));
        }
        const Recognition r = recognize(engine_, page.image);
        ASSERT_TRUE(r.ok) << r.error;
        QStringList read;
        for (const std::string& text : r.texts)
            read << QString::fromStdString(text);
        const velqa::bench::WordGaps gaps = velqa::bench::word_gaps(read.join('\n'), page.truth.join('\n'));
        EXPECT_GE(gaps.recall(), 0.996) << read.join('\n').toStdString();
        EXPECT_LE(gaps.false_gaps, 1) << read.join('\n').toStdString();
    }
}

// One line of the results file: screen, score, the eight corner values, vertical mark and text,
// separated by tabs (the corners by spaces).
struct ResultRow {
    std::string screen;
    double score = 0;
    std::array<double, 8> corners{};
    bool vertical = false;
    std::string text;
};

// Each number is written with the digits that give its float back exactly.
std::string format_row(const ResultRow& row)
{
    const auto exact = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        return std::string(buf);
    };
    std::string line = row.screen + "\t" + exact(row.score) + "\t";
    for (size_t k = 0; k < row.corners.size(); ++k)
        line += exact(row.corners[k]) + (k + 1 < row.corners.size() ? " " : "\t");
    return line + (row.vertical ? "v" : "h") + "\t" + row.text;
}

std::optional<ResultRow> parse_row(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 5)
        return std::nullopt;
    const QList<QByteArray> corners = fields[2].split(' ');
    if (corners.size() != 8 || (fields[3] != "v" && fields[3] != "h"))
        return std::nullopt;
    ResultRow row;
    bool ok = false;
    row.screen = fields[0].toStdString();
    row.score = fields[1].toDouble(&ok);
    for (size_t k = 0; ok && k < 8; ++k)
        row.corners[k] = corners[static_cast<qsizetype>(k)].toDouble(&ok);
    row.vertical = fields[3] == "v";
    row.text = fields[4].toStdString();
    return ok ? std::optional<ResultRow>(row) : std::nullopt;
}

// The results of the benchmark's screens, in the order the engine gives them.
std::vector<ResultRow> document_screen_results(PpocrEngine* engine)
{
    std::vector<ResultRow> rows;
    for (const auto& screen : velqa::test::render_document_screens()) {
        const Recognition r = recognize(engine, screen.image);
        EXPECT_TRUE(r.ok) << r.error;
        for (size_t i = 0; i < r.texts.size(); ++i) {
            ResultRow row{screen.name.toStdString(), r.scores[i], {}, r.vertical[i], r.texts[i]};
            std::copy_n(r.points[i].begin(), 8, row.corners.begin());
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// The benchmark's screenshots give the recorded texts in the recorded order, the recorded boxes
// and the recorded scores: the speed work on the pipeline (threads, batching, buffers,
// overlapping stages) must not change a result. Texts are exact; the numbers come out of float
// sums whose order follows the runtime's thread split and instruction set, so they agree to well
// below what a change of method moves (a hundredth of a pixel, 1e-5 of a score), not bit for bit.
// VELQA_OCR_RECORD_RESULTS=<file> writes the rows instead of comparing them.
TEST_F(OcrEngine, BenchmarkScreensGiveTheRecordedResults)
{
    constexpr double kCornerTolerance = 0.01;
    constexpr double kScoreTolerance = 1e-5;
    const std::vector<ResultRow> rows = document_screen_results(engine_);
    ASSERT_FALSE(HasFailure());
    if (const QByteArray record = qgetenv("VELQA_OCR_RECORD_RESULTS"); !record.isEmpty()) {
        QFile out(QString::fromLocal8Bit(record));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const auto& row : rows)
            out.write(QByteArray::fromStdString(format_row(row)) + "\n");
        GTEST_SKIP() << "recorded " << rows.size() << " rows";
    }
    QFile in(QDir(velqa::test::source_dir()).filePath("tests/engines/ocr/data/document_screens_results.tsv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << in.fileName().toStdString();
    std::vector<ResultRow> recorded;
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const std::optional<ResultRow> row = parse_row(line);
        ASSERT_TRUE(row) << "unreadable recorded row: " << line.toStdString();
        recorded.push_back(*row);
    }
    const auto lines_of = [](const std::vector<ResultRow>& of) {
        std::vector<std::string> lines;
        for (const ResultRow& row : of)
            lines.push_back(row.screen + (row.vertical ? " v " : " h ") + row.text);
        return lines;
    };
    ASSERT_EQ(lines_of(rows), lines_of(recorded));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i << ": " << format_row(rows[i]));
        EXPECT_NEAR(rows[i].score, recorded[i].score, kScoreTolerance);
        for (size_t k = 0; k < 8; ++k)
            EXPECT_NEAR(rows[i].corners[k], recorded[i].corners[k], kCornerTolerance) << "corner value " << k;
    }
}

TEST_F(OcrEngine, ReadsTallTextAsVertical)
{
    QImage image(120, 300, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString text = QString::fromUtf8("竖排文字识别");
    for (int i = 0; i < text.size(); ++i)
        painter.drawText(QRect(40, 20 + i * 40, 44, 40), Qt::AlignCenter, text.mid(i, 1));
    painter.end();
    const QImage rgb = velqa::test::to_rgb888(image);
    Lines lines;
    char err[512] = {};
    ASSERT_TRUE(ppocr_engine_recognize(engine_, rgb.constBits(), static_cast<size_t>(rgb.sizeInBytes()), 120, 300,
                                       static_cast<size_t>(rgb.bytesPerLine()), nullptr, nullptr, &lines.data,
                                       &lines.count, err, sizeof err))
        << err;
    ASSERT_EQ(lines.count, 1u);
    EXPECT_EQ(lines.data[0].vertical, 1);
    EXPECT_EQ(std::string(lines.data[0].text), text.toStdString());
    ASSERT_EQ(lines.data[0].char_count, 6u);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_LT(lines.data[0].chars[i - 1].centre, lines.data[0].chars[i].centre);
}

// A fault inside a recognition marks the lock broken: that engine refuses every later recognition.
TEST_F(OcrEngine, AFaultWhileLockedBreaksOnlyThatEngine)
{
    static std::string reported;
    engine_set_panic_callback([](const char* report) { reported = report; });
    PpocrEngine* engine = ppocr_engine_new(det_path().c_str(), rec_path().c_str(), dict_path().c_str(), nullptr, 0);
    ASSERT_NE(engine, nullptr);
    const PpocrCancelFn faulty = [](void*) -> uint8_t { throw std::runtime_error("cancel check failed"); };
    const QImage image = velqa::test::render_text_lines({"x"}, 64, 64, 20);
    Recognition r = recognize(engine, image, faulty, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancel check failed");
    EXPECT_NE(reported.find("cancel check failed"), std::string::npos);
    engine_set_panic_callback(nullptr);

    r = recognize(engine, image);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "poisoned lock: another task failed inside");
    ppocr_engine_release(engine);
    EXPECT_EQ(recognize(engine, image).error, "poisoned lock: another task failed inside");
    ppocr_engine_free(engine);
    EXPECT_TRUE(recognize(engine_, image).ok) << "other engines are not affected";
}

// Last of this suite: it releases the shared engine.
TEST_F(OcrEngine, ZReleaseEndsRecognitionForGood)
{
    PpocrEngine* engine = ppocr_engine_new(det_path().c_str(), rec_path().c_str(), dict_path().c_str(), nullptr, 0);
    ASSERT_NE(engine, nullptr);
    ppocr_engine_release(engine);
    ppocr_engine_release(engine);
    const Recognition r = recognize(engine, velqa::test::render_text_lines({"x"}, 64, 64, 20));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "引擎已关闭");
    ppocr_engine_free(engine);
}

} // namespace
