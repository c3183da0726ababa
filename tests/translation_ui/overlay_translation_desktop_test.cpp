// In-place translation against the engine's stand-ins on loopback HTTPS: the worker's signals
// and outcomes (given blocks, the translation memory, partial and total failures, a cancel that
// still counts what was paid), and the session over a canvas scene with the real PP-OCR models
// (the painted layer, the original, a new target, text already translated, coalesced repaints,
// hiding mid-run).
#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "ocr/model_locations.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/translation/standin.h"
#include "tests/translation_ui/test_settings.h"
#include "toolbar/translation_panel.h"
#include "translation/memory_translation_config.h"
#include "translation_ui/overlay_block_builder.h"
#include "translation_ui/overlay_painting.h"
#include "translation_ui/overlay_translation_session.h"
#include "translation_ui/overlay_translation_worker.h"
#include "translation_ui/translation_sweep.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDir>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velqa {
namespace {

// What a worker reported, received on the GUI thread in the order it was sent.
struct Recorder {
    // `context` is the receiver of every connection, so a signal sent from the worker's thread is
    // queued and its lambda runs in the thread that built the Recorder, once that thread processes
    // events. The fields are therefore written and read in one thread and need no lock, and the
    // connections end when the Recorder is destroyed.
    explicit Recorder(OverlayTranslationWorker* worker)
    {
        QObject::connect(worker, &OverlayTranslationWorker::progress_changed, &context, [this](int done, int total) {
            events << QStringLiteral("progress %1/%2").arg(done).arg(total);
        });
        QObject::connect(worker, &OverlayTranslationWorker::recognized, &context,
                         [this](const QList<OverlayTextBlock>& blocks) {
                             events << QStringLiteral("recognized %1").arg(blocks.size());
                         });
        QObject::connect(worker, &OverlayTranslationWorker::block_translated, &context,
                         [this](int i, const QString& t) {
                             events << QStringLiteral("block %1 %2").arg(i).arg(t);
                             translated << std::make_pair(i, t);
                         });
        QObject::connect(worker, &OverlayTranslationWorker::finished_signal, &context, [this](bool ok) {
            events << QStringLiteral("finished %1").arg(ok);
            // Three states: 1 for success, 0 for failure, and -1, the initial value, as long as no
            // result was sent. The cancel test relies on telling -1 from 0.
            finished = ok ? 1 : 0;
        });
        // QThread::finished is sent after the worker's last own signal and queued to the same
        // receiver, so once `ended` is true the signals before it have been recorded too. It also
        // comes for a cancelled run, which sends no finished_signal.
        QObject::connect(worker, &QThread::finished, &context, [this] { ended = true; });
    }
    QObject context;
    QStringList events;
    QList<std::pair<int, QString>> translated;
    int finished = -1;
    bool ended = false;
};

// Makes a block of a single line whose rectangle is also the block's, as a recogniser would for a
// one-line paragraph. `translation` stays empty, which marks the block as still to be translated.
OverlayTextBlock block_of(const QString& text, int y = 0)
{
    OverlayTextBlock block;
    block.text = text;
    block.source_lines = {text};
    block.rect = QRectF(10, 10 + y, 200, 30);
    block.line_rects = {block.rect};
    block.line_count = 1;
    block.line_height = 30;
    return block;
}

// Steps of 60 px with blocks 30 px high leave a 30 px gap: the tops lie at 10, 70, 130 and so on,
// so no two blocks overlap. Index i in the list is the index the worker's block_translated
// reports.
QList<OverlayTextBlock> blocks_of(const QStringList& texts)
{
    QList<OverlayTextBlock> blocks;
    for (int i = 0; i < texts.size(); ++i)
        blocks << block_of(texts[i], i * 60);
    return blocks;
}

class InPlace : public ::testing::Test {
  protected:
    // Also called by hand from a test that runs several cases in one body, so it has to bring a
    // used fixture back to its starting state: it sets the active provider again and puts back
    // provider entries that a case removed.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // against a server that did not start.
        ASSERT_TRUE(standin.started());
        standin.reset();
        settings = test::translation_settings();
        settings->store()->clear();
        config->active_provider = "deepl";
        config->provider_configs.insert("deepl", test::standin_config("deepl"));
        config->provider_configs.insert("tencent", test::standin_config("tencent"));
        // The override outlives the fixture object, which is why TearDown clears it again for the
        // tests that follow.
        set_models_dir_override(test::installed_models_dir());
    }
    void TearDown() override { set_models_dir_override({}); }

    std::shared_ptr<TranslationService> service() const { return make_translation_service(config); }

    // Runs a worker to its end (or, cancelled, until its thread stops).
    static void run(OverlayTranslationWorker& worker, Recorder& seen)
    {
        worker.start();
        // The wait is for the thread's end and not for finished_signal, because a cancelled worker
        // ends without the latter. A timeout fails the test but returns from this helper only; the
        // caller's own checks still run.
        ASSERT_TRUE(test::wait_until([&] { return seen.ended; }, 30000));
        QCoreApplication::processEvents();
    }

    test::StandIn standin;
    ToolSettingsManager* settings = nullptr;
    // Shared with the services made from it, so a test can change it between services and can read
    // back `usage` after a run.
    std::shared_ptr<MemoryTranslationConfig> config = std::make_shared<MemoryTranslationConfig>();
};

// The three cases fail before any work starts: the event list holds the final signal alone,
// without a progress or recognised entry, and the server's log stays empty. The message is
// expected in error_message.
TEST_F(InPlace, AWorkerWithoutAServiceOrProviderFailsAtOnce)
{
    struct Case {
        const char* name;
        // A function rather than a ready service, since two of the cases change `config` as they
        // build it. It must run inside the loop, after SetUp has undone what the case before it
        // changed.
        std::function<std::shared_ptr<TranslationService>()> service;
        // Empty where the wording is not checked; then the test asks only that there is some
        // message.
        QString reason;
    };
    const Case cases[] = {
        {"no service", [] { return std::shared_ptr<TranslationService>(); }, "No translation service is selected."},
        {"unknown provider",
         [this] {
             config->active_provider = "nope";
             return service();
         },
         ""},
        {"no key",
         [this] {
             // The active provider is still deepl here, so the provider is known but has no
             // settings: a different failure from the unknown name in the case above.
             config->provider_configs.remove("deepl");
             return service();
         },
         "The translation service is not configured yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the third case would still have "nope" as its active provider from the
        // second and would not reach the missing-key message. It has to come before c.service()
        // reads the configuration.
        SetUp();
        OverlayTranslationWorker worker(QImage(40, 40, QImage::Format_RGB32), {}, c.service());
        Recorder seen(&worker);
        run(worker, seen);
        // "finished 0" is the signal's `false` as formatted by the Recorder.
        EXPECT_EQ(seen.events, QStringList{"finished 0"});
        EXPECT_FALSE(worker.error_message.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(worker.error_message, c.reason);
        }
        EXPECT_TRUE(standin.log().isEmpty());
    }
}

// Three runs over given blocks, with a null image to show that no pixels are needed. They differ
// in where the translations come from: the blocks themselves, the cache, or the engine.
TEST_F(InPlace, GivenBlocksSkipRecognitionAndKnownTextsSkipTheEngine)
{
    {
        OverlayTranslationWorker worker(QImage(), {}, service());
        // With an empty options map the worker falls back to these three defaults; the last run of
        // this test passes its own target and splitting instead.
        EXPECT_EQ(worker.target_language(), "ZH");
        EXPECT_EQ(worker.sentence_splitting(), "nonewlines");
        EXPECT_TRUE(worker.keeps_formatting());
        QList<OverlayTextBlock> done = blocks_of({"one", "two"});
        // Blocks that already hold a translation are left alone: the run succeeds with a total of
        // 0 and sends no block_translated for them, unlike the cached texts of the next run.
        done[0].translation = "un";
        done[1].translation = "deux";
        worker.set_blocks(done);
        Recorder seen(&worker);
        run(worker, seen);
        EXPECT_EQ(seen.events, (QStringList{"progress 0/0", "progress 0/0", "finished 1"}));
    }
    {
        OverlayTranslationWorker worker(QImage(), {}, service());
        worker.set_blocks(blocks_of({"one", "two"}));
        // The cache is keyed by the source text. A hit is reported through block_translated like a
        // fresh answer, but it is not part of the progress total, which counts 0/0 here, and costs
        // no characters.
        worker.translation_cache = {{"one", "un"}, {"two", "deux"}};
        Recorder seen(&worker);
        run(worker, seen);
        EXPECT_EQ(seen.events,
                  (QStringList{"progress 0/0", "block 0 un", "block 1 deux", "progress 0/0", "finished 1"}));
        EXPECT_EQ(worker.characters_used, 0);
        EXPECT_TRUE(standin.log().isEmpty());
    }
    {
        // The same text twice is still one block each.
        OverlayTranslationWorker worker(QImage(), {{"target_lang", "FR"}, {"split_sentences", "0"}}, service());
        worker.set_blocks(blocks_of({"Hello", "Hello"}));
        Recorder seen(&worker);
        run(worker, seen);
        EXPECT_EQ(seen.finished, 1);
        // Two blocks with equal text must each get their signal, or the second would stay
        // untranslated on the page. How many requests were sent for them is left open.
        EXPECT_EQ(seen.translated.size(), 2);
        const QJsonArray sent = standin.requests("deepl");
        // Guards the access to sent[0] in the next check.
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_TRUE(sent[0].toObject().value("body").toString().contains("FR"));
    }
}

// The worker treats an empty answer as a paragraph that could not be translated. With 2 of 5 empty
// the run still succeeds and words the loss in partial_failure_message; with 5 of 5 empty it fails
// and sets error_message.
TEST_F(InPlace, ParagraphsLeftEmptyAreAPartialSuccessUntilAllAre)
{
    const QStringList texts{"a1", "a2", "a3", "a4", "a5"};
    {
        // The object maps a source text to the answer for it; a1, a3 and a5 are not listed and
        // still come back translated, as the count of 2 in the message shows.
        standin.set_answers("deepl", "ok", QJsonObject{{"a2", ""}, {"a4", ""}});
        OverlayTranslationWorker worker(QImage(), {}, service());
        worker.set_blocks(blocks_of(texts));
        Recorder seen(&worker);
        run(worker, seen);
        EXPECT_EQ(seen.finished, 1);
        EXPECT_TRUE(worker.partial_failure_message().startsWith(
            "2 paragraphs could not be translated and were left as they are."))
            << worker.partial_failure_message().toStdString();
    }
    {
        QJsonObject none;
        for (const QString& t : texts)
            none.insert(t, "");
        standin.set_answers("deepl", "ok", none);
        OverlayTranslationWorker worker(QImage(), {}, service());
        worker.set_blocks(blocks_of(texts));
        Recorder seen(&worker);
        run(worker, seen);
        EXPECT_EQ(seen.finished, 0);
        EXPECT_FALSE(worker.error_message.isEmpty());
    }
}

// Cancels in the middle of eight paragraphs and compares two counts with the answers that arrived:
// the worker's own characters_used and the usage kept in the configuration.
TEST_F(InPlace, ACancelStillCountsTheParagraphsAlreadyPaidFor)
{
    config->active_provider = "tencent";
    ProviderConfig tencent = test::standin_config("tencent");
    // One request at a time keeps the remaining paragraphs from being under way together, so that
    // the cancel after the third answer falls in the middle of the run.
    tencent.insert("parallel_requests", 1);
    config->provider_configs.insert("tencent", tencent);
    standin.set_answers("tencent", "ok", QJsonObject{}, 0.25);
    QStringList texts;
    for (int i = 0; i < 8; ++i)
        texts << QStringLiteral("paragraph number %1").arg(i);
    OverlayTranslationWorker worker(QImage(), {}, service());
    worker.set_blocks(blocks_of(texts));
    Recorder seen(&worker);
    // Connected after the Recorder's own lambda and to the same receiver, so for each signal the
    // entry has already been appended when this one runs. On the third signal the size is
    // therefore 3, and the equality holds for that signal alone.
    QObject::connect(&worker, &OverlayTranslationWorker::block_translated, &seen.context, [&] {
        if (seen.translated.size() == 3)
            worker.cancel();
    });
    run(worker, seen);
    EXPECT_EQ(seen.finished, -1); // a cancelled run reports nothing
    // At least three and not exactly three: an answer may arrive between the third signal and the
    // moment the worker notices the cancel. Such an answer counts as paid as well.
    ASSERT_GE(seen.translated.size(), 3);
    qint64 paid = 0;
    // Usage is counted in characters of the source text, not of the translation. "paragraph number
    // 0" has 18, so three answers make 54.
    for (const auto& [index, text] : seen.translated)
        paid += texts[index].size();
    EXPECT_EQ(worker.characters_used, paid);
    // The configuration's total is waited for, since it need not be up to date at the moment the
    // worker's thread ends.
    EXPECT_TRUE(test::wait_until([&] { return config->usage.value("tencent") == paid; }));
}

// ---- the session over a scene ------------------------------------------------------------------

class Session : public InPlace {
  protected:
    // Puts a new scene with the given image at the origin and a new session over it, so one scene
    // unit is one image pixel. Tests that need another provider change `config` before the session
    // asks for its service.
    void make(const QImage& image)
    {
        scene = std::make_unique<CanvasScene>(image, QRectF(QPointF(0, 0), image.size()), false);
        session = std::make_unique<OverlayTranslationSession>(scene.get(), settings);
        session->service_factory = [this] { return service(); };
    }
    // Writes the target language straight into the settings store, going round the session,
    // whereas session->set_target_language() asks the session itself to change it.
    void set_target(const QString& code)
    {
        const QString path = QStringLiteral("app/translation_target_lang");
        settings->store_for_path(path)->setValue(path, code);
    }
    bool idle() const { return !session->is_busy(); }
    // painted_blocks() has one optional for each text block, at the same index, and it stays empty
    // until that block is painted. has_value() adds 0 or 1, so this counts the painted ones.
    int painted_count() const
    {
        int n = 0;
        for (const auto& p : session->painted_blocks())
            n += p.has_value();
        return n;
    }
    // Renders at the scene's own size, without scaling, into RGB32. The result can be compared
    // pixel by pixel with the page once that is converted to the same format.
    QImage shown_scene() const
    {
        QImage out(scene->sceneRect().size().toSize(), QImage::Format_RGB32);
        QPainter painter(&out);
        scene->render(&painter, QRectF(out.rect()), scene->sceneRect());
        return out;
    }

    std::unique_ptr<CanvasScene> scene;
    std::unique_ptr<OverlayTranslationSession> session;
};

TEST_F(Session, HelloIsPaintedOverAsBonjourAndTheOriginalStaysUnderIt)
{
    const QImage page = test::render_page({"Hello"}, 300, 100, 40);
    make(page);
    set_target("FR");
    standin.set_answers("deepl", "ok", QJsonObject{{"Hello", "Bonjour"}});
    QSignalSpy shown(session.get(), &InPlaceTranslation::shown_changed);
    // The selection spans (-20, -20) to (380, 180) and the image is 300 by 100, so the part that
    // counts is the whole page, as the next check states.
    ASSERT_TRUE(session->show_for_selection(QRectF(-20, -20, 400, 200))); // clipped to the image
    EXPECT_EQ(session->current_image_rect(), page.rect());
    EXPECT_EQ(shown.count(), 1);
    // Both conditions are needed: painting waits for a repaint interval, so the session can be
    // done with the worker a little before the block is painted. The long limit leaves time for
    // the real models.
    ASSERT_TRUE(test::wait_until([&] { return idle() && painted_count() == 1; }, 60000));
    ASSERT_EQ(session->text_blocks().size(), 1);
    EXPECT_EQ(session->text_blocks()[0].translation, "Bonjour");
    const OverlayPaintedBlock& painted = *session->painted_blocks()[0];
    EXPECT_EQ(painted.background, QColor(Qt::white));
    // A limit instead of plain black, because the colour is sampled from rendered glyphs.
    EXPECT_LT(painted.text_color.lightness(), 60);
    // The layer covers the word with white and writes dark text in it.
    const QImage layer = session->layer_image();
    const QRect cover = painted.cover_region.boundingRect();
    // Counts opaque, dark pixels inside the cover. More than 20 shows that text was written, while
    // the corner checked below must be pure fill.
    int dark = 0;
    for (int y = cover.top(); y <= cover.bottom(); ++y)
        for (int x = cover.left(); x <= cover.right(); ++x)
            dark += qGray(layer.pixel(x, y)) < 80 && qAlpha(layer.pixel(x, y)) == 255;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(layer.pixel(cover.left(), cover.top()), QColor(Qt::white).rgba());
    EXPECT_NE(shown_scene(), page.convertToFormat(QImage::Format_RGB32));

    session->set_show_original(true);
    // Equality with the page shows that the layer only lies over the image: the image under it was
    // not changed.
    EXPECT_EQ(shown_scene(), page.convertToFormat(QImage::Format_RGB32));
    session->set_show_original(false);

    // A new target clears the layer at once and translates again.
    standin.set_answers("deepl", "ok", QJsonObject{{"Hello", "Hallo"}});
    set_target("FR"); // the same value changes nothing
    session->set_target_language("FR");
    EXPECT_EQ(painted_count(), 1);
    // The new target takes effect within the call: the old painting and its layer are gone before
    // events are processed, so French text is not left standing while the German is fetched.
    session->set_target_language("DE");
    EXPECT_EQ(painted_count(), 0);
    EXPECT_TRUE(session->layer_image().isNull());
    ASSERT_TRUE(test::wait_until([&] { return idle() && painted_count() == 1; }, 60000));
    // The answer for "Hello" was replaced above, so "Hallo" can only come from a second request
    // and not from the earlier result.
    EXPECT_EQ(session->text_blocks()[0].translation, "Hallo");

    // The rectangle starts at (1000, 1000), beyond the image of 300 by 100. Nothing is left after
    // clipping, and the call reports false.
    EXPECT_FALSE(session->show_for_selection(QRectF(1000, 1000, 50, 50)));
}

// A run that has nothing to paint because the text needs no translation must be told apart from a
// failure: it ends with nothing_to_translate and leaves the page unpainted.
TEST_F(Session, TextAlreadyInTheTargetLanguageIsNothingToTranslate)
{
    make(test::render_page({"Hello"}, 300, 100, 40));
    standin.set_answers("deepl", "unchanged", QJsonObject{});
    QSignalSpy nothing(session.get(), &InPlaceTranslation::nothing_to_translate);
    QSignalSpy failed(session.get(), &InPlaceTranslation::failed);
    ASSERT_TRUE(session->show_for_selection(QRectF(0, 0, 300, 100)));
    // Waits for either signal, so a wrong outcome ends the wait at once and shows up in the counts
    // below instead of as a timeout.
    ASSERT_TRUE(test::wait_until([&] { return idle() && nothing.count() + failed.count() > 0; }, 60000));
    EXPECT_EQ(nothing.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(painted_count(), 0);
}

QList<OverlayTextBlock> five_paragraphs()
{
    QList<OcrLine> lines;
    for (int i = 0; i < 5; ++i) {
        OcrLine line;
        const double y = 20 + i * 90;
        line.polygon = {QPointF(20, y), QPointF(260, y), QPointF(260, y + 30), QPointF(20, y + 30)};
        line.text = QStringLiteral("line %1").arg(i);
        lines << line;
    }
    return build_overlay_blocks(OcrResult::success(lines, 0));
}

// The session's counterpart to the worker's partial success: the signal carries the message, and
// blocks 0, 2 and 4 are painted although 1 and 3 came back empty.
TEST_F(Session, TwoEmptyParagraphsOfFiveArePartlyFailedAndTheRestPainted)
{
    QImage white(320, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    make(white);
    const QList<OverlayTextBlock> blocks = five_paragraphs();
    ASSERT_EQ(blocks.size(), 5);
    // Replaces recognition by a callback that answers at once, so the blank image needs no text
    // and the models are not run. The blocks are captured by value, as the callback stays in the
    // session.
    session->recognizer = [blocks](const OverlayTranslationSession::RecognizedCallback& done) { done(blocks, {}); };
    standin.set_answers("deepl", "ok", QJsonObject{{"line 1", ""}, {"line 3", ""}});
    QSignalSpy partly(session.get(), &InPlaceTranslation::partly_failed);
    ASSERT_TRUE(session->show_for_selection(white.rect()));
    ASSERT_TRUE(test::wait_until([&] { return idle() && partly.count() == 1; }, 30000));
    EXPECT_TRUE(partly[0][0].toString().startsWith("2 paragraphs could not be translated"));
    EXPECT_EQ(painted_count(), 3);
}

// Calls the session's handler directly, without a worker, so the test decides when answers arrive.
// Two in a row must lead to one layer_changed, and blocks 1 and 4 are filled although they came
// out of order.
TEST_F(Session, BlocksArrivingTogetherArePaintedInOneRepaint)
{
    QImage white(320, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    make(white);
    ASSERT_TRUE(session->restore(white.rect(), five_paragraphs(), false));
    // Created after restore(), so signals sent by that call are not counted.
    QSignalSpy repaints(session.get(), &InPlaceTranslation::layer_changed);
    session->on_block_translated(4, "fifth");
    session->on_block_translated(1, "second");
    EXPECT_EQ(repaints.count(), 0); // nothing is painted before the interval ends
    ASSERT_TRUE(test::wait_until([&] { return repaints.count() >= 1; }));
    // Lets a second repaint that might be queued arrive before the count is checked for exactly
    // one.
    QCoreApplication::processEvents();
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_TRUE(session->painted_blocks()[1].has_value());
    EXPECT_TRUE(session->painted_blocks()[4].has_value());
    EXPECT_EQ(painted_count(), 2);
    // An empty translation is neither painted nor remembered.
    session->on_block_translated(2, QString());
    ASSERT_TRUE(test::wait_until([&] { return repaints.count() >= 1; }));
    EXPECT_FALSE(session->painted_blocks()[2].has_value());
}

// Stops a run part-way and shows the same selection again. The recognised blocks and the
// translations they already hold must survive hide(), so the second run asks only for the rest.
TEST_F(Session, HidingMidRunAndShowingAgainSendsOnlyWhatIsStillUntranslated)
{
    config->active_provider = "tencent";
    ProviderConfig tencent = test::standin_config("tencent");
    tencent.insert("parallel_requests", 1);
    config->provider_configs.insert("tencent", tencent);
    standin.set_answers("tencent", "ok", QJsonObject{}, 0.25);
    QImage white(320, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    make(white);
    const QList<OverlayTextBlock> blocks = five_paragraphs();
    session->recognizer = [blocks](const OverlayTranslationSession::RecognizedCallback& done) { done(blocks, {}); };
    ASSERT_TRUE(session->show_for_selection(white.rect()));
    // Two painted blocks of five: enough to have something to keep, with some still to be
    // translated when hide() is called.
    ASSERT_TRUE(test::wait_until([&] { return painted_count() >= 2; }, 30000));
    session->hide();
    EXPECT_FALSE(session->is_shown());
    // Taken from the text blocks, not from the painted ones, because painting lags behind an
    // answer by the repaint interval.
    QSet<QString> known;
    for (const OverlayTextBlock& block : session->text_blocks())
        if (!block.translation.isEmpty())
            known << block.text;
    const int painted_at_hide = painted_count();
    // The stopped worker's answers still on their way never reach the layer.
    QCoreApplication::processEvents();
    EXPECT_EQ(painted_count(), painted_at_hide);

    // The server's log keeps growing over both runs; entries from this index on belong to the time
    // after hide().
    const qsizetype sent_before = standin.requests("tencent").size();
    ASSERT_TRUE(session->show_for_selection(white.rect()));
    ASSERT_TRUE(test::wait_until([&] { return idle() && painted_count() == 5; }, 30000));
    const QJsonArray sent = standin.requests("tencent");
    for (qsizetype i = sent_before; i < sent.size(); ++i)
        for (const QJsonValue& text : sent[i].toObject().value("texts").toArray())
            EXPECT_FALSE(known.contains(text.toString())) << text.toString().toStdString();
}

// Three paragraphs of one size whose translations differ in length, read by the real models and
// translated one after another: each later, longer one lowers the size of those before it, and
// none of them leaves its own room.
TEST_F(Session, ParagraphsOfOneSizeStayOfOneSizeAndInsideTheirRoom)
{
    const QStringList lines{"The members of the garden club met on Sunday",
                            "to plan the new beds along the north wall",
                            "and to share out the seeds.",
                            "",
                            "The members of the garden club met on Monday",
                            "to plan the new paths along the east wall",
                            "and to share out the tools.",
                            "",
                            "The members of the garden club met on Friday",
                            "to plan the new trees along the south wall",
                            "and to share out the pots."};
    const QImage page = test::render_page(lines, 640, 540, 20);
    make(page);
    // Recognised outside the session so that the test can hand over the three translations itself,
    // one after another.
    const QList<OverlayTextBlock> recognised = build_overlay_blocks(OCRManager::recognize(page, nullptr));
    ASSERT_EQ(recognised.size(), 3);
    ASSERT_TRUE(session->restore(page.rect(), recognised, false));
    const QStringList translations{
        "Les membres du club de jardinage se sont réunis dimanche pour les nouveaux parterres.",
        "Les membres du club de jardinage se sont réunis lundi pour prévoir les nouvelles allées le long du "
        "mur est, pour se partager les outils et pour ranger la remise avant l'hiver qui vient.",
        "Les membres du club de jardinage se sont réunis vendredi pour prévoir les nouveaux arbres le long du "
        "mur sud, pour se partager les pots, pour tailler les haies, pour réparer la clôture du verger, pour "
        "nettoyer le bassin et pour fixer la date de la prochaine fête des plantes au printemps.",
    };
    QSignalSpy repaints(session.get(), &InPlaceTranslation::layer_changed);
    for (int i = 0; i < 3; ++i) {
        session->on_block_translated(i, translations[i]);
        // Waits for a further repaint after each translation: at least one for i = 0, two for i =
        // 1, three for i = 2. Handed over together, the three would share a repaint and earlier
        // paragraphs would not have to be resized after being painted.
        ASSERT_TRUE(test::wait_until([&] { return repaints.count() > i; })) << i;
    }
    ASSERT_EQ(painted_count(), 3);

    const auto& painted = session->painted_blocks();
    QList<QRectF> earlier;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const OverlayPaintedBlock& block = *painted[i];
        EXPECT_EQ(block.font.pixelSize(), painted[0]->font.pixelSize());
        EXPECT_GE(block.font.pixelSize(), 8);
        // Spaces are removed on both sides because the line breaks swallow some of them. What
        // remains must match exactly, so text that was cut off or shortened fails here.
        EXPECT_EQ(block.lines.join(QString()).remove(u' '), QString(translations[i]).remove(u' ')); // all of it
        const QRect room = block.cover_region.boundingRect();
        for (const QRectF& text : painted_block_rects(block)) {
            EXPECT_TRUE(QRectF(page.rect()).contains(text));
            // One pixel of tolerance on each side allows for fractional text rectangles against
            // whole-pixel ones.
            EXPECT_TRUE(block.rect.adjusted(-1, -1, 1, 1).contains(text));
            EXPECT_TRUE(QRectF(room).adjusted(-1, -1, 1, 1).contains(text));
            for (const QRectF& other : earlier)
                EXPECT_FALSE(text.intersects(other));
        }
        // Added only after the block's own lines were checked, so the lines of one paragraph are
        // compared with those of earlier paragraphs and not with each other.
        earlier << painted_block_rects(block);
    }
}

// A page of a bold 26 px subheading, two paragraphs of 16 px body text and a line of small print
// (13 px, well under the body, unless told); `boxes`, when given, receives each line's box as a
// recogniser would give it.
QImage styled_page(bool dark, QList<OcrLine>* boxes = nullptr, int small_px = 13, int small_baseline = 268)
{
    struct Line {
        QString text;
        int px;
        bool bold;
        int baseline;
    };
    // Baselines are 22 px apart inside a paragraph and 54 px apart between paragraphs. The small
    // print at 268 is 54 below the last body line at 214; at 240 it is only 26 below, close to the
    // spacing within a paragraph.
    const QList<Line> lines{
        {"Getting started with the editor", 26, true, 50},
        {"Open the editor from the tray icon and drag over", 16, false, 116},
        {"the part of the screen that you want to keep.", 16, false, 138},
        {"Each block of text is read and translated in", 16, false, 192},
        {"place, so the page keeps its own layout.", 16, false, 214},
        {"Figures may differ from what your screen shows.", small_px, false, small_baseline},
    };
    QImage page(560, 300, QImage::Format_RGB32);
    page.fill(dark ? QColor(24, 26, 30) : QColor(Qt::white));
    QPainter painter(&page);
    painter.setPen(dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
    for (const Line& line : lines) {
        QFont font = painter.font();
        font.setPixelSize(line.px);
        font.setBold(line.bold);
        painter.setFont(font);
        painter.drawText(QPointF(24, line.baseline), line.text);
        if (!boxes)
            continue;
        const QFontMetricsF metrics(font);
        // The font's line box with a 2 px margin on each side: it starts at 22 for text drawn at
        // 24, and width and height grow by 4.
        const QRectF box(22, line.baseline - metrics.ascent() - 2, metrics.horizontalAdvance(line.text) + 4,
                         metrics.height() + 4);
        OcrLine recognised;
        recognised.polygon = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
        recognised.text = line.text;
        *boxes << recognised;
    }
    return page;
}

// A page with a bold subheading, two body paragraphs and a line of small print, read by the
// real models as the worker reads them and translated twice as long: the heading stays larger
// than the body and bold, the body paragraphs share one size, and the small print stays smaller
// than the body, in the fonts and in the painted pixels; also 12 px small print set close under
// the body, in a box the recogniser draws nearly as tall as a body line's and which the boxes
// alone group with the paragraph above.
TEST_F(Session, HeadingBodyAndSmallPrintKeepTheirSizesAndWeight)
{
    struct Case {
        int small_px;
        int small_baseline;
    };
    // The last case puts the small print 26 px under the body, where the spacing alone no longer
    // separates it from the paragraph above.
    for (const Case c : {Case{13, 268}, Case{12, 268}, Case{12, 240}}) {
        SCOPED_TRACE(c.small_px * 1000 + c.small_baseline);
        const QImage page = styled_page(false, nullptr, c.small_px, c.small_baseline);
        make(page);
        // Grouping goes by the boxes, then the split looks at the page's pixels for lines of
        // another text size. The order matters, as the split works on blocks already built.
        // Without it the close small print would stay in the second body paragraph and there would
        // be three blocks.
        QList<OverlayTextBlock> blocks =
            split_blocks_by_text_size(page, build_overlay_blocks(OCRManager::recognize(page, nullptr)));
        ASSERT_EQ(blocks.size(), 4);
        EXPECT_EQ(blocks[3].text, "Figures may differ from what your screen shows.");
        for (OverlayTextBlock& block : blocks)
            block.translation = block.text + QLatin1Char(' ') + block.text;
        ASSERT_TRUE(session->restore(page.rect(), blocks, false));
        // Checked without waiting: restore() paints blocks that already have a translation before
        // it returns, while answers arriving one by one wait for the interval.
        ASSERT_EQ(painted_count(), 4);
        const auto& painted = session->painted_blocks();
        const OverlayPaintedBlock& heading = *painted[0];
        const OverlayPaintedBlock& small = *painted[3];
        EXPECT_TRUE(heading.font.bold());
        EXPECT_GT(heading.font.pixelSize(), painted[1]->font.pixelSize());
        EXPECT_EQ(painted[1]->font.pixelSize(), painted[2]->font.pixelSize());
        for (int i = 1; i < 4; ++i)
            EXPECT_FALSE(painted[i]->font.bold()) << i;
        EXPECT_LT(small.font.pixelSize(), painted[1]->font.pixelSize());
        EXPECT_LE(small.font.pixelSize(), c.small_px + 1);
        for (int i = 0; i < 4; ++i) // all of each translation is painted
            EXPECT_EQ(painted[i]->lines.join(QString()).remove(u' '), QString(blocks[i].translation).remove(u' ')) << i;

        // The height of the ink painted in each block's first line.
        const QImage shown = shown_scene();
        // Measures pixels and not the planned font, so a size that is planned but not painted is
        // noticed. The line's rectangle is widened to whole pixels and clipped to the image, which
        // keeps pixel() inside its range.
        const auto ink_height = [&](const OverlayPaintedBlock& block) {
            const QRect line = painted_block_rects(block).first().toAlignedRect().intersected(shown.rect());
            int top = -1, bottom = -1;
            for (int y = line.top(); y <= line.bottom(); ++y)
                for (int x = line.left(); x <= line.right(); ++x)
                    if (qGray(shown.pixel(x, y)) < 128) {
                        // `top` keeps the first row with ink and `bottom` moves to the latest one.
                        // Ink in rows 30 to 41 gives 41 - 30 + 1 = 12; without ink `top` stays -1
                        // and the height is 0.
                        top = top < 0 ? y : top;
                        bottom = y;
                        // One dark pixel is enough for a row; this leaves the inner loop only and
                        // goes on with the next row.
                        break;
                    }
            return top < 0 ? 0 : bottom - top + 1;
        };
        EXPECT_GT(ink_height(heading), ink_height(*painted[1]));
        EXPECT_LT(ink_height(small), ink_height(*painted[1]));
    }
}

// A paragraph of 18 px regular text with two words set bold, read by the real models: the words
// the translation keeps as they were (a button's name, a setting's) are painted bold inside the
// regular paragraph, darker than the same plan painted without them; a translation that renders
// them in words of its own cannot be matched to them, and stays regular throughout.
TEST_F(Session, BoldWordsInsideAParagraphKeepTheirWeightWhereTheTranslationKeepsThem)
{
    QImage page(620, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(QColor(20, 20, 20));
        const QList<QList<std::pair<QString, bool>>> lines{
            {{"Press ", false}, {"Save", true}, {" to keep the picture in the folder", false}},
            {{"that the page called ", false}, {"Storage", true}, {" names for you.", false}},
        };
        for (int i = 0; i < lines.size(); ++i) {
            // The two lines have their baselines at 44 and 74, near enough for the recogniser's
            // lines to become the one block asserted below.
            QPointF at(24, 44 + 30 * i);
            for (const auto& [text, bold] : lines[i]) {
                QFont font = painter.font();
                font.setPixelSize(18);
                font.setBold(bold);
                painter.setFont(font);
                painter.drawText(at, text);
                // Moves on by the width in the font just used. Bold text is wider than regular
                // text, so measuring with another font would make the next run overlap or leave a
                // gap.
                at.rx() += QFontMetricsF(font).horizontalAdvance(text);
            }
        }
    }
    make(page);
    const QList<OverlayTextBlock> recognised = build_overlay_blocks(OCRManager::recognize(page, nullptr));
    ASSERT_EQ(recognised.size(), 1);
    struct Case {
        const char* translation;
        QStringList bold;
    };
    // The first translation keeps both words, the second has "Enregistrer" and "Stockage" in their
    // place, so nothing in it can be matched. The expected words are in lower case and sorted, to
    // suit the comparison below.
    const Case cases[] = {
        {"Appuyez sur Save pour garder l'image dans le dossier que la page Storage nomme pour vous.",
         {"save", "storage"}},
        {"Appuyez sur Enregistrer pour garder l'image dans le dossier que la page Stockage nomme.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translation);
        // A fresh copy for each case, so the translation of one does not carry over to the next.
        QList<OverlayTextBlock> blocks = recognised;
        blocks[0].translation = QString::fromUtf8(c.translation);
        ASSERT_TRUE(session->restore(page.rect(), blocks, false));
        ASSERT_EQ(painted_count(), 1);
        const OverlayPaintedBlock& plan = *session->painted_blocks()[0];
        EXPECT_FALSE(plan.font.bold());
        // The recogniser's reading of a word may differ from the page in its case.
        QStringList bold = plan.bold_words;
        for (QString& word : bold)
            word = word.toLower();
        bold.sort();
        EXPECT_EQ(bold, c.bold);
        // Without bold words both paintings would be the same, and the strict comparison below
        // could not hold.
        if (c.bold.isEmpty())
            continue;
        // The ink the words' bold adds to the painted paragraph.
        const auto ink = [&](const OverlayPaintedBlock& painted) {
            // Paints over a new copy of the page at every call, so the two sums start from the
            // same pixels. A white pixel adds 0 and a black one 255, so heavier strokes give a
            // larger sum.
            QImage layer = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            paint_overlay_blocks(layer, {painted}, QRegion());
            qint64 sum = 0;
            for (int y = 0; y < layer.height(); ++y)
                for (int x = 0; x < layer.width(); ++x)
                    sum += 255 - qGray(layer.pixel(x, y));
            return sum;
        };
        OverlayPaintedBlock regular = plan;
        // Font, lines and baselines stay those of the plan; only the list of bold words differs,
        // so any extra ink comes from their weight.
        regular.bold_words.clear();
        EXPECT_GT(ink(plan), ink(regular));
    }
}

// A page of text translated in place, its band and the toolbar's panel under it, on a light and
// on a dark page, at two interface scales.
TEST_F(Session, PicturesOfATranslatedCaptureWithItsPanelAndSweep)
{
    // Writes pictures for people to look at, so it runs only when the variable names a folder and
    // is otherwise reported as skipped.
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QList<test::GalleryShot> shots;
    for (const int percent : {100, 150}) {
        // Scale and theme belong to the whole process. They are set before the panel is built and
        // put back to 100 and light after the loops.
        UIScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            const bool dark = QLatin1String(mode) == QLatin1String("dark");
            UIThemeManager::instance()->set_mode(QString::fromLatin1(mode), false);
            // Two paragraphs drawn where their recognised lines say.
            const QStringList texts{"The quick brown fox", "jumps over the lazy dog.", "Second paragraph"};
            // The first two boxes are 6 px apart (60 to 66) and the third starts 48 px below the
            // second (102 to 150), so the lines form a paragraph of two and one of a single line.
            const QList<QRect> boxes{{40, 24, 440, 36}, {40, 66, 440, 36}, {40, 150, 440, 36}};
            QImage page(520, 220, QImage::Format_RGB32);
            page.fill(dark ? QColor(24, 26, 30) : QColor(Qt::white));
            QList<OcrLine> lines;
            {
                QPainter painter(&page);
                QFont font = painter.font();
                font.setPixelSize(28);
                painter.setFont(font);
                painter.setPen(dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
                for (int i = 0; i < texts.size(); ++i) {
                    const QRect box = boxes[i];
                    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, texts[i]);
                    OcrLine line;
                    // QRect::right() and bottom() give the last pixel inside, one less than the
                    // edge. With left 40 and width 440, right() is 479 and the polygon's edge has
                    // to be at 480.
                    line.polygon = {box.topLeft(), QPointF(box.right() + 1, box.top()),
                                    QPointF(box.right() + 1, box.bottom() + 1), QPointF(box.left(), box.bottom() + 1)};
                    line.text = texts[i];
                    lines << line;
                }
            }
            make(page);
            QList<OverlayTextBlock> blocks = build_overlay_blocks(OcrResult::success(lines, 0));
            const QStringList french{"Le renard brun rapide saute par-dessus le chien paresseux.",
                                     "Deuxième paragraphe"};
            for (int i = 0; i < blocks.size(); ++i)
                blocks[i].translation = french.value(i, french.last());
            ASSERT_TRUE(session->restore(page.rect(), blocks, false));
            QImage shot = shown_scene();
            {
                // The band is painted on the rendered copy, not in the scene. The painter's scope
                // ends before `shot` is used again.
                QPainter painter(&shot);
                TranslationSweep::paint_band(painter, shot.rect(), dark, 500);
            }
            TranslationPanel panel;
            panel.set_providers({{"google", "Google"}, {"deepl", "DeepL API"}}, "deepl");
            panel.set_target_language("FR");
            panel.show();
            // The panel must have been exposed before it is grabbed, so that it is laid out at its
            // final size.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
            const QImage strip = panel.grab().toImage();
            // As wide as the wider picture and as high as both with 8 px between them.
            QImage combined(std::max(shot.width(), strip.width()), shot.height() + 8 + strip.height(),
                            QImage::Format_ARGB32_Premultiplied);
            // The strip stands on the toolbar's own background.
            combined.fill(dark ? QColor(43, 43, 43) : QColor(Qt::white));
            {
                QPainter painter(&combined);
                painter.drawImage(0, 0, shot);
                painter.drawImage(0, shot.height() + 8, strip);
            }
            shots.push_back({QStringLiteral("%1, %2 %").arg(mode).arg(percent), combined});

            // A heading, body text and small print, translated twice as long.
            QList<OcrLine> styled_lines;
            const QImage styled = styled_page(dark, &styled_lines);
            make(styled);
            // Built from the boxes styled_page() filled in, so these pictures need no recognition.
            QList<OverlayTextBlock> styled_blocks = build_overlay_blocks(OcrResult::success(styled_lines, 0));
            for (OverlayTextBlock& block : styled_blocks)
                block.translation = block.text + QLatin1Char(' ') + block.text;
            ASSERT_TRUE(session->restore(styled.rect(), styled_blocks, false));
            // Original on the left and translated page on the right with 8 px between: two widths
            // of 560 give 1128, and the right half starts at 568.
            QImage sizes(styled.width() * 2 + 8, styled.height(), QImage::Format_RGB32);
            sizes.fill(dark ? QColor(43, 43, 43) : QColor(Qt::white));
            {
                QPainter painter(&sizes);
                painter.drawImage(0, 0, styled);
                painter.drawImage(styled.width() + 8, 0, shown_scene());
            }
            shots.push_back({QStringLiteral("%1, %2 %, sizes").arg(mode).arg(percent), sizes});
        }
    }
    UIScaleManager::instance()->set_percent(100);
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
    const QImage page = test::compose_gallery_page("In-place translation", shots);
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath("in_place_translation.png")));
}

} // namespace
} // namespace velqa
