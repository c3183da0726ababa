// The translation manager against the engine's HTTPS stand-ins on loopback: what the window
// shows for a translation, a missing engine or key and a failing service; superseded requests
// and screenshots; and the bounded clean-up at exit. Also the screenshot recognition thread.
#include "ocr/model_locations.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/translation/standin.h"
#include "tests/translation_ui/test_settings.h"
#include "translation/memory_translation_config.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/translation_dialog.h"
#include "translation_ui/translation_manager.h"
#include "translation_ui/translation_ocr_thread.h"
#include "translation_ui/translation_popup.h"
#include "ui/kit/text_edit.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa {
namespace {

OcrResult lines_result(const QStringList& texts)
{
    QList<OcrLine> lines;
    for (const QString& text : texts) {
        OcrLine line;
        line.text = text;
        lines.push_back(line);
    }
    return OcrResult::success(lines, 0);
}

class Manager : public ::testing::Test {
  protected:
    // Runs before each test and again for each case of the table test below, so it has to undo
    // whatever a case changed and must not rely on a new fixture.
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        standin.reset();
        test::translation_settings()->store()->clear();
        // Both values are written back because cases replace them: one empties the entry for
        // "deepl", another names a provider that does not exist.
        config->active_provider = "deepl";
        config->provider_configs.insert("deepl", test::standin_config("deepl"));
    }
    void TearDown() override { manager.cleanup(std::nullopt, 3000); }

    // Gives an empty string for a missing window as well as for an empty result, so a test that
    // expects emptiness asserts the dialog first.
    QString shown() const { return manager.dialog() ? manager.dialog()->target_edit->toPlainText() : QString(); }

    test::StandIn standin;
    std::shared_ptr<MemoryTranslationConfig> config = std::make_shared<MemoryTranslationConfig>();
    TranslationManager manager{make_translation_service(config)};
};

TEST_F(Manager, TheWindowShowsTheTranslationOrWhyThereIsNone)
{
    struct Case {
        const char* name;
        // Called after SetUp, which would otherwise overwrite the change the case makes.
        std::function<void()> arrange;
        // Compared as a prefix, because the reason that follows a server error is not fixed here.
        const char* shown;
        // Also decides whether the loop waits: without a usable engine no request is sent, and the
        // message must be there when translate_text returns.
        bool configured;
    };
    const Case cases[] = {
        {"translated", [] {}, "你好，世界", true},
        {"no key", [this] { config->provider_configs.insert("deepl", {}); },
         "Translation failed: API key not configured", false},
        {"no provider", [this] { config->active_provider = "nope"; }, "Translation failed: API key not configured",
         false},
        {"server error", [this] { standin.set_mode("deepl", "500"); }, "Translation failed: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange();
        // Made before the call so that no signal can be missed, and made anew for each case so
        // that its count starts at 0.
        QSignalSpy finished(&manager, &TranslationManager::translation_finished);
        manager.translate_text("Hello world");
        ASSERT_TRUE(manager.dialog());
        EXPECT_EQ(manager.dialog()->size(), QSize(1000, 700));
        if (c.configured) {
            ASSERT_TRUE(test::wait_until([&] { return finished.count() >= 1; }, 20000))
                << shown().toStdString() << " log " << QJsonDocument(standin.log()).toJson().toStdString();
            // The wait ends at one or more signals; this line rules out a second one for the same
            // request.
            EXPECT_EQ(finished.count(), 1);
        }
        EXPECT_TRUE(shown().startsWith(QString::fromUtf8(c.shown))) << shown().toStdString();
        EXPECT_EQ(manager.is_backend_configured(), c.configured);
        if (std::string(c.name) == "no provider") {
            EXPECT_EQ(manager.dialog()->backend_badge->text(), "Engine not configured");
        }
        if (std::string(c.name) == "server error") {
            // The prefix alone is 20 characters long, so at least 21 are needed to prove that a
            // reason stands behind it.
            EXPECT_GT(shown().size(), QString("Translation failed: ").size()); // the message follows
        }
        // The manager lives through all the cases; closing its windows makes the next case build a
        // new dialog instead of finding the old text.
        manager.close_windows();
    }
}

// The popup's counterpart of shown(): a popup that does not exist and one without a result both
// give an empty string.
QString popup_shown(TranslationManager& manager)
{
    return manager.popup() ? manager.popup()->result_edit->toPlainText() : QString();
}

TEST_F(Manager, SelectedTextTranslatesInThePopupAndBlankTextOpensTheWindow)
{
    const QPoint anchor = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(60, 60);
    // The blanks around the text are there to be trimmed: the service must receive "Hello world",
    // as the check of the sent texts shows.
    manager.translate_in_popup("  Hello world ", anchor, {{"target_lang", "ZH"}});
    ASSERT_TRUE(manager.popup());
    EXPECT_FALSE(manager.dialog());
    EXPECT_EQ(manager.popup()->width(), 420);
    ASSERT_TRUE(test::wait_until([&] { return popup_shown(manager) == QString::fromUtf8("你好，世界"); }, 20000));
    const QJsonArray sent = standin.requests("deepl");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toObject().value("texts").toArray().at(0).toString(), "Hello world");

    manager.translate_in_popup("   ", anchor);
    ASSERT_TRUE(manager.dialog());
    EXPECT_TRUE(manager.dialog()->isVisible());
    // The popup is hidden here and not destroyed, so popup() still returns it, unlike after
    // close_windows.
    EXPECT_FALSE(manager.popup()->isVisible());
    // Still the one request from the first call: blank text opens the window without asking the
    // service.
    EXPECT_EQ(standin.requests("deepl").size(), 1);
}

TEST_F(Manager, TypingInThePopupSendsOneRequestAfterThePause)
{
    manager.open_popup_for_input(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(60, 60));
    ASSERT_TRUE(manager.popup());
    // The field must take the focus by itself, since a popup opened for input is meant to be typed
    // into without a click.
    ASSERT_TRUE(test::wait_until([&] { return manager.popup()->source_edit->hasFocus(); }));
    QTest::keyClicks(manager.popup()->source_edit, "Hello");
    ASSERT_TRUE(test::wait_until([&] { return popup_shown(manager) == "<Hello>"; }, 20000));
    const QJsonArray sent = standin.requests("deepl");
    // Five keys were pressed. Without the pause "H", "He" and so on would each have gone out as a
    // request of their own.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toObject().value("texts").toArray().at(0).toString(), "Hello");
}

TEST_F(Manager, AnAnswerStillOnItsWayFollowsTheUserToTheFullWindow)
{
    standin.set_mode("deepl", "ok", 0, 0.4);
    manager.translate_in_popup("Hello world");
    // The button has to be clicked while the answer is outstanding; otherwise the test would
    // merely copy a finished result to the window.
    ASSERT_TRUE(standin.wait_in_flight(1));
    manager.popup()->open_full_button->click();
    ASSERT_TRUE(manager.dialog());
    EXPECT_FALSE(manager.popup()->isVisible());
    // The source text moves over at once, while its translation is still to come.
    EXPECT_EQ(manager.dialog()->source_edit->toPlainText(), "Hello world");
    ASSERT_TRUE(test::wait_until([&] { return shown() == QString::fromUtf8("你好，世界"); }, 20000));
    // The answer goes to the window alone; the hidden popup must not receive it as well.
    EXPECT_NE(popup_shown(manager), QString::fromUtf8("你好，世界"));

    manager.close_windows();
    EXPECT_FALSE(manager.dialog());
    EXPECT_FALSE(manager.popup());
}

TEST_F(Manager, ANewInterfaceLanguageClosesBothWindowsAndCancelsTheRequest)
{
    standin.set_mode("deepl", "hold", 30);
    manager.translate_in_popup("Hello world");
    ASSERT_TRUE(standin.wait_in_flight(1));
    // The popup is open and its request is held, so the new target language has to reach a window
    // that is still waiting.
    manager.set_target_lang("JA");
    EXPECT_EQ(manager.popup()->target_lang(), "JA");

    manager.close_windows();
    EXPECT_FALSE(manager.dialog());
    EXPECT_FALSE(manager.popup());

    // Ends the hold for new requests; the one given up by close_windows was sent under the old
    // mode.
    standin.set_mode("deepl", "ok");
    manager.translate_text("again");
    ASSERT_TRUE(manager.dialog());
    // Only the new request's answer reaches the new window; the popup is not rebuilt for it.
    EXPECT_TRUE(test::wait_until([&] { return shown() == "<again>"; }, 20000));
    EXPECT_FALSE(manager.popup());
}

TEST_F(Manager, ANewerRequestDropsTheOlderResult)
{
    standin.set_mode("deepl", "ok", 0, 0.4);
    test::LogCapture log;
    manager.translate_text("first");
    // Makes sure the first request has really reached the service, so that the second overtakes it
    // and does not just replace it before it is sent.
    ASSERT_TRUE(standin.wait_in_flight(1));
    manager.translate_text("second");
    ASSERT_TRUE(test::wait_until([&] { return shown() == "<second>"; }, 20000));
    // Let the older worker end too: its result, if it came, must not have been shown.
    ASSERT_TRUE(test::wait_until([&] { return standin.log().size() >= 1 && !standin.wait_in_flight(1, 0); }, 20000));
    // The same check as before the wait, repeated now that the older request has ended and could
    // have overwritten the text.
    EXPECT_EQ(shown(), "<second>");
}

TEST_F(Manager, EmptyTextOpensTheWindowWaitingAndSendsNothing)
{
    manager.translate_text("   ");
    ASSERT_TRUE(manager.dialog());
    // The blanks stay in the source field as they were given, although they count as no text when
    // it comes to sending.
    EXPECT_EQ(manager.dialog()->source_edit->toPlainText(), "   ");
    EXPECT_TRUE(shown().isEmpty());
    // The "loading" property marks a result field that waits for an answer; with nothing sent it
    // would stay set for good.
    EXPECT_FALSE(manager.dialog()->target_edit->property("loading").toBool());
    EXPECT_TRUE(test::wait_until([&] { return manager.dialog()->source_edit->hasFocus(); }));
    EXPECT_EQ(standin.requests("deepl").size(), 0);
}

// Without a key nothing was asked yet when a window opens for typing: it opens clean, and the
// missing key is told once the user asks for a translation.
TEST_F(Manager, AnEngineWithoutAKeyIsToldOnlyOnceSomethingIsAsked)
{
    config->provider_configs.insert("deepl", {});
    manager.translate_text("");
    ASSERT_TRUE(manager.dialog());
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
    manager.translate_text("Hello world");
    // Checked without a wait: the key is missed before any request starts, so the message is set
    // within the call.
    EXPECT_EQ(shown(), "Translation failed: API key not configured");
    manager.close_windows();

    manager.open_popup_for_input(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(60, 60));
    ASSERT_TRUE(manager.popup());
    EXPECT_TRUE(popup_shown(manager).isEmpty()) << popup_shown(manager).toStdString();
    manager.popup()->source_edit->setPlainText("Hello");
    // The popup shows the bare reason, without the "Translation failed: " that the window puts
    // before it. It is also there at once, without the pause that typing normally brings.
    EXPECT_EQ(popup_shown(manager), "API key not configured");
    EXPECT_EQ(standin.requests("deepl").size(), 0);
}

TEST_F(Manager, OnlyTheNewestScreenshotIsTranslated)
{
    // Atomic because the recognizer runs on the recognition thread while the test reads the count
    // on its own.
    std::atomic<int> calls{0};
    // The first function says whether an engine is available, the second does the recognition. The
    // colour of the top left pixel tells the captures apart: red gives "first", the blue one
    // "second".
    manager.set_ocr_recognizer({[] { return true; },
                                [&calls](const QImage& image, const std::atomic<bool>*) {
                                    ++calls;
                                    return lines_result({image.pixel(0, 0) == qRgb(255, 0, 0) ? "first" : "second"});
                                }});
    QPixmap red(4, 4), blue(4, 4);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    manager.translate_image(red);
    ASSERT_TRUE(manager.dialog());
    // The source field is locked while recognition runs and is unlocked again once the newest
    // result is in.
    EXPECT_FALSE(manager.dialog()->source_edit->isEnabled());
    // The first recognition has emitted, its answer still queued, when the second capture comes.
    ASSERT_TRUE(manager.ocr_thread()->wait(QDeadlineTimer(10000)));
    // wait() blocked this thread without running its event loop, so the first result is still
    // undelivered here and has to be dropped when it arrives.
    manager.translate_image(blue);
    ASSERT_TRUE(test::wait_until([&] { return shown() == "<second>"; }, 20000));
    EXPECT_EQ(manager.dialog()->source_edit->toPlainText(), "second");
    EXPECT_TRUE(manager.dialog()->source_edit->isEnabled());
    // Both images were recognised, yet one request follows: the older text is dropped between
    // recognition and translation.
    EXPECT_EQ(calls.load(), 2);
    const auto requests = standin.requests("deepl");
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(Manager, TheLogCountsTheTextsAndNeverQuotesThem)
{
    // All three texts of this test start with the same rare word and are 10 characters long, so
    // one search finds a leak from any of the three paths and the counts to expect are equal.
    manager.set_ocr_recognizer(
        {[] { return true; }, [](const QImage&, const std::atomic<bool>*) { return lines_result({"Quokka jam"}); }});
    test::LogCapture log;
    manager.translate_text("Quokka tea");
    ASSERT_TRUE(test::wait_until([&] { return shown() == "<Quokka tea>"; }, 20000));
    manager.translate_in_popup("Quokka pie");
    // Waits for the popup's request to arrive and not for its answer, which the log checks do not
    // need.
    ASSERT_TRUE(test::wait_until([&] { return standin.requests("deepl").size() == 2; }, 20000));
    QPixmap image(4, 4);
    image.fill(Qt::white);
    manager.translate_image(image);
    ASSERT_TRUE(test::wait_until([&] { return shown() == "<Quokka jam>"; }, 20000));
    const QString text = log.text();
    EXPECT_TRUE(text.contains("Starting translation: 10 characters")) << text.toStdString();
    EXPECT_TRUE(text.contains("Starting selected-text translation: 10 characters")) << text.toStdString();
    EXPECT_TRUE(text.contains("OCR succeeded: 10 characters")) << text.toStdString();
    EXPECT_FALSE(text.contains("Quokka")) << text.toStdString();
}

TEST_F(Manager, AnEmptyModelsFolderSaysThatNoModelIsInstalled)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The override applies to the whole process. It is taken back before the wait's outcome is
    // asserted, because a failed ASSERT leaves the test at once and later tests would inherit the
    // empty folder.
    set_models_dir_override(empty.path());
    QPixmap image(4, 4);
    image.fill(Qt::white);
    manager.translate_image(image);
    const bool ended = test::wait_until([&] { return manager.dialog()->source_edit->isEnabled(); }, 20000);
    set_models_dir_override({});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(manager.dialog()->source_edit->toPlainText().isEmpty());
    // The reason appears as placeholder text and the field itself stays empty, so it cannot be
    // taken for recognised text and sent for translation.
    EXPECT_TRUE(manager.dialog()->source_edit->placeholderText().startsWith("No PP-OCR model is installed."))
        << manager.dialog()->source_edit->placeholderText().toStdString();
    EXPECT_EQ(standin.requests("deepl").size(), 0);
}

// A translation that keeps the window waiting counts the seconds, and its Cancel gives the request
// up: the window shows what it showed before and no answer reaches it later.
TEST_F(Manager, AWaitCountsTheSecondsAndCancelGivesTheRequestUp)
{
    standin.set_mode("deepl", "hold", 30);
    manager.translate_text("Hello world");
    ASSERT_TRUE(manager.dialog());
    ASSERT_TRUE(standin.wait_in_flight(1));
    TranslationDialog* dialog = manager.dialog();
    // One button serves both purposes: it reads "Cancel" during the wait and "Translate"
    // otherwise.
    EXPECT_EQ(dialog->translate_button->text(), "Cancel");
    ASSERT_TRUE(test::wait_until([&] { return shown().contains(QStringLiteral(" s")); }, 5000))
        << shown().toStdString();
    EXPECT_TRUE(shown().startsWith(QStringLiteral("Translating"))) << shown().toStdString();
    // Dots, blanks, then a number that does not start with 0: "Translating... 1 s" matches,
    // "Translating... 0 s" does not, so the count appears from the first full second on.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Translating\\.* +[1-9][0-9]* s$")).match(shown()).hasMatch())
        << shown().toStdString();

    // Started during the wait, so it counts what comes after the Cancel, where no finished signal
    // may follow.
    QSignalSpy finished(&manager, &TranslationManager::translation_finished);
    dialog->translate_button->click();
    EXPECT_FALSE(dialog->target_edit->property("loading").toBool());
    EXPECT_EQ(dialog->translate_button->text(), "Translate");
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
    EXPECT_TRUE(test::wait_until([&] { return !standin.wait_in_flight(1, 0); }, 20000)) << "the request was given up";
    // Delivers whatever the worker queued before it ended; without this a late result could still
    // be pending and the next checks would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
    EXPECT_EQ(finished.count(), 0);
    standin.set_mode("deepl", "ok");

    // The next Translate runs as ever.
    dialog->translate_button->click();
    // Cancel left the source text in place, so the second click sends "Hello world" again.
    EXPECT_TRUE(test::wait_until([&] { return shown() == QString::fromUtf8("你好，世界"); }, 20000))
        << shown().toStdString();
}

// The popup's wait has a Cancel in the copy chip's place: it gives the request up, and the answer
// the slow service still sends never reaches the popup.
TEST_F(Manager, ThePopupsCancelGivesTheRequestUpAndItsAnswerIsNeverShown)
{
    standin.set_mode("deepl", "ok", 0, 3);
    const test::LogCapture log;
    QSignalSpy finished(&manager, &TranslationManager::translation_finished);
    manager.translate_in_popup("Hello world");
    ASSERT_TRUE(manager.popup());
    TranslationPopup* popup = manager.popup();
    ASSERT_TRUE(standin.wait_in_flight(1));
    // isVisibleTo asks whether the button would show inside the popup, whatever the state of the
    // popup itself on the screen.
    EXPECT_TRUE(popup->cancel_button->isVisibleTo(popup));
    EXPECT_FALSE(popup->copy_chip->isVisibleTo(popup));

    popup->cancel_button->click();
    EXPECT_FALSE(popup->cancel_button->isVisibleTo(popup));
    EXPECT_FALSE(popup->result_edit->isVisibleTo(popup));
    EXPECT_EQ(popup->source_edit->toPlainText(), "Hello world");
    // Both conditions are needed: the log line shows that the worker noticed the cancel, the
    // recorded request that the service had been asked at all.
    ASSERT_TRUE(test::wait_until(
        [&] { return log.text().contains("Translation request cancelled") && !standin.requests("deepl").isEmpty(); },
        20000))
        << log.text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->result_edit->isVisibleTo(popup));
    EXPECT_TRUE(popup_shown(manager).isEmpty()) << popup_shown(manager).toStdString();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(log.text().contains("Translation cancelled by the user"));
    // Giving up is the user's choice and must not be logged as an error.
    EXPECT_FALSE(log.text().contains("[ERROR]")) << log.text().toStdString();
}

TEST_F(Manager, QuitDuringAHungRequestEndsWithinTheWorkerBudget)
{
    standin.set_mode("deepl", "hold", 30);
    manager.translate_text("Hello world");
    ASSERT_TRUE(standin.wait_in_flight(1));
    // Started once the request is held, so it measures the clean-up and not the time the request
    // took to get out.
    QElapsedTimer elapsed;
    elapsed.start();
    manager.cleanup(std::nullopt, 3000);
    // The worker's time-out is at least the request's 10 s; the budget adds 1 s.
    EXPECT_LT(elapsed.elapsed(), 30000);
    EXPECT_FALSE(manager.dialog());
}

TEST(TranslationOcrThread, OneOutcomePerRunAndNoneWhenCancelled)
{
    struct Case {
        const char* name;
        TranslationOcrThread::Recognizer recognizer;
        bool cancel_first;
        // Whether it succeeded, and the text or the reason; no value means that the signal must
        // not be emitted at all.
        std::optional<std::pair<bool, QString>> expected;
    };
    OcrResult failed;
    failed.code = OcrResult::CODE_FAILED;
    failed.message = "model missing";
    OcrResult no_model;
    no_model.code = OcrResult::CODE_FAILED;
    // The message is Chinese while the expected text is English, so the case passes only if the
    // text is chosen by the error code.
    no_model.message = QString::fromUtf8("PP-OCR 缺少模型");
    no_model.error_code = "no_model";
    // Copies the message too, so the two cases differ in nothing but their error code.
    OcrResult no_runtime = no_model;
    no_runtime.error_code = "no_runtime";
    OcrResult failed_silently;
    failed_silently.code = OcrResult::CODE_FAILED;
    // Holds its own copy of the result, because the recognizer is called after this function has
    // returned.
    const auto returning = [](OcrResult r) {
        return TranslationOcrThread::Recognizer{[] { return true; },
                                                [r](const QImage&, const std::atomic<bool>*) { return r; }};
    };
    // Lines are joined with a line break and keep their blanks: "a" and " b" give "a\n b", while
    // blanks and tabs alone count as no text. A failure without a message falls back to a general
    // one. If no engine is available, the recognizer's own error code still decides when it has
    // one.
    const Case cases[] = {
        {"text", returning(lines_result({"a", " b"})), false, std::pair{true, QString("a\n b")}},
        {"white space", returning(lines_result({" ", "\t"})), false, std::pair{false, QString("No text recognized")}},
        {"failed", returning(failed), false, std::pair{false, QString("model missing")}},
        {"failed without message", returning(failed_silently), false, std::pair{false, QString("No text recognized")}},
        {"no engine and no reason",
         {[] { return false; }, returning(failed_silently).recognize},
         false,
         std::pair{false, QString("OCR is not available")}},
        // The service's own reason, in the interface language rather than its log text.
        {"no engine, no model",
         {[] { return false; }, returning(no_model).recognize},
         false,
         std::pair{false, QString("No PP-OCR model is installed. Add one from local files in Settings > Screenshot "
                                  "> Text Recognition > Manage Models > “Add Local Model...”.")}},
        {"no runtime", returning(no_runtime), false,
         std::pair{false, QString("ONNX Runtime, which PP-OCR needs, is not installed. Put libonnxruntime.so.1 "
                                  "(version 1.24 or later) in the models folder (Settings > Screenshot > Text "
                                  "Recognition > Manage Models > “Open Models Folder”).")}},
        {"throws",
         {[] { return true; },
          [](const QImage&, const std::atomic<bool>*) -> OcrResult { throw std::runtime_error(""); }},
         false,
         std::pair{false, QString("OCR failed: ")}},
        {"cancelled while recognising",
         {[] { return true; },
          [](const QImage&, const std::atomic<bool>* cancel) {
              // Sets the flag from within the recognition, as a cancel in the middle of a run
              // would; the text returned afterwards must be dropped.
              const_cast<std::atomic<bool>*>(cancel)->store(true);
              return lines_result({"late"});
          }},
         false,
         std::nullopt},
        {"cancelled before the start", returning(lines_result({"x"})), true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pixels stay unset, which is harmless because none of these recognizers reads the
        // image.
        QImage image(2, 2, QImage::Format_RGB32);
        TranslationOcrThread thread(image, c.recognizer);
        thread.cancelled.store(c.cancel_first);
        std::vector<std::pair<bool, QString>> outcomes;
        // The thread object belongs to the test's thread, so an automatic connection would queue
        // the call and no event loop runs here to deliver it. A direct one fills the vector on the
        // worker, and the vector is read after wait() has seen that worker end.
        QObject::connect(
            &thread, &TranslationOcrThread::finished_signal, &thread,
            [&](bool ok, const QString& text) { outcomes.emplace_back(ok, text); }, Qt::DirectConnection);
        thread.start();
        ASSERT_TRUE(thread.wait(QDeadlineTimer(10000)));
        // Comparing the whole vector also catches an outcome that is emitted twice.
        if (c.expected)
            EXPECT_EQ(outcomes, std::vector{*c.expected});
        else
            EXPECT_TRUE(outcomes.empty());
    }
}

} // namespace
} // namespace velqa
