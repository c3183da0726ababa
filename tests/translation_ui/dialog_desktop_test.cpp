// The translation dialog on the test desktop: what a request carries, the four states of the
// translation box, language menus and swap, the counts, the size on screen, read-aloud, and
// the pictures for review (VELQA_PICTURE_DIR).
#include "platform/fake/fake_integration.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/translation_ui/test_settings.h"
#include "translation_ui/dashboard_buttons.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/speech_button.h"
#include "translation_ui/speech_service.h"
#include "translation_ui/translation_dialog.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

ToolSettingsManager* settings()
{
    return test::translation_settings();
}

// Gives each test its own fake platform, an empty settings store and a list of the dialogs it
// opened. TearDown runs while the fake is still alive, so dialogs and the speech service are gone
// before the back-end they use.
class Dialog : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A target language saved by an earlier test would otherwise win over the default that
        // these tests expect.
        settings()->store()->clear();
        // Only English and Chinese have a voice. The read-aloud test relies on Japanese having
        // none.
        fake.speech_service->state->installed = {{"Anna", QLocale("en_US"), "voices/anna"},
                                                 {"Huihui", QLocale("zh_CN"), "voices/huihui"}};
    }
    // A non-empty text puts the dialog into its loading state at once, while an empty one leaves
    // it idle. The target is only a proposal, since a saved language takes precedence over it.
    TranslationLoadingDialog* open(const QString& text = {}, const QString& target = {})
    {
        auto* dialog = new TranslationLoadingDialog(text, nullptr, std::nullopt, {}, target);
        dialogs.push_back(dialog);
        return dialog;
    }
    void TearDown() override
    {
        // The pointers are QPointers: a dialog that was closed and deleted itself, or that a test
        // deleted, reads as null here, and deleting null does nothing.
        for (auto& dialog : dialogs)
            delete dialog.data();
        // The process-wide service keeps the back-end of this test's integration.
        delete SpeechService::instance();
    }

    platform::FakeIntegration fake;
    std::vector<QPointer<TranslationDialog>> dialogs;
};

TEST_F(Dialog, RequestsCarryTrimmedTextAndBothCodesAndEnterLoading)
{
    auto* dialog = open();
    QSignalSpy requests(dialog, &TranslationDialog::translate_requested);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    // Text of nothing but white space counts as empty: no request goes out, and the focus moves to
    // the source box.
    dialog->source_edit->setPlainText("  \n  ");
    dialog->translate_button->click();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_TRUE(test::wait_until([&] { return dialog->source_edit->hasFocus(); }));

    dialog->source_edit->setPlainText("  Hello world \n");
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool requests;
    };
    // The first row already starts the loading state, so the next two also show that the shortcut
    // still sends a request while the button reads "Cancel". Plain Return comes last because it
    // alone edits the text.
    const Key keys[] = {{Qt::Key_Return, Qt::ControlModifier, true},
                        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
                        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, true},
                        {Qt::Key_Return, Qt::NoModifier, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(int(k.modifiers));
        const int before = int(requests.count());
        const QString text = dialog->source_edit->toPlainText();
        QTest::keyClick(dialog->source_edit, k.key, k.modifiers);
        EXPECT_EQ(requests.count(), before + (k.requests ? 1 : 0));
        // A shortcut must leave the text as it was, without a stray line break, and plain Return
        // must change it. That makes "text changed" the exact opposite of "request sent".
        EXPECT_EQ(dialog->source_edit->toPlainText() != text, !k.requests); // Return alone breaks the line
    }
    // The box's hint names that shortcut as these keyboards label it.
    EXPECT_TRUE(dialog->source_edit->placeholderText().endsWith("\n\nCtrl+Enter Translate"))
        << dialog->source_edit->placeholderText().toStdString();
    ASSERT_GE(requests.count(), 1);
    // The first request holds the trimmed text, then the source code, then the target code. "ZH"
    // is the default target, as the store was cleared.
    EXPECT_EQ(requests[0], (QVariantList{"Hello world", "auto", "ZH"}));
    EXPECT_TRUE(dialog->target_edit->property("loading").toBool());
    EXPECT_TRUE(dialog->translate_button->isEnabled()) << "it gives the wait up";
    EXPECT_EQ(dialog->translate_button->text(), "Cancel");

    // Copying while loading copies what the box shows.
    dialog->copy_target_button->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Translating"));
}

TEST_F(Dialog, ResultsErrorsAndTheDetectedSourceLanguage)
{
    auto* dialog = open("Bonjour");
    EXPECT_TRUE(dialog->target_edit->property("loading").toBool());
    // The spy is attached after the dialog has opened, so it counts only what the click further
    // down sends.
    QSignalSpy requests(dialog, &TranslationDialog::translate_requested);

    dialog->apply_result(false, {}, "HTTP 500: boom");
    EXPECT_EQ(dialog->target_edit->toPlainText(), "Translation failed: HTTP 500: boom");
    EXPECT_TRUE(dialog->target_edit->property("error").toBool());
    EXPECT_FALSE(dialog->target_edit->property("loading").toBool());
    EXPECT_TRUE(dialog->translate_button->isEnabled());
    EXPECT_FALSE(dialog->speak_target_button->isEnabled()); // an error is not read aloud

    // The last argument is the detected language. It is selected in the source menu, and so the
    // next request carries "FR" instead of "auto".
    dialog->apply_result(true, "你好", {}, "FR");
    EXPECT_EQ(dialog->target_edit->toPlainText(), "你好");
    EXPECT_EQ(dialog->source_combo->currentData().toString(), "FR");
    EXPECT_FALSE(dialog->target_edit->property("error").toBool());
    EXPECT_TRUE(dialog->speak_target_button->isEnabled());
    // The result has ended the loading state, so this click asks for a translation and does not
    // cancel one.
    dialog->translate_button->click();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][1].toString(), "FR");

    // A language the list lacks falls back to "Auto Detect".
    dialog->show_translation("x", "XX");
    EXPECT_EQ(dialog->source_combo->currentData().toString(), "auto");
}

// Goes through three cases in turn on one dialog: nothing detected, a detected language with both
// boxes filled, and an empty translation box. Each case starts from the state the one before it
// left behind.
TEST_F(Dialog, SwapExchangesLanguagesAndTextsOnlyWhenItCan)
{
    auto* dialog = open("Hello");
    // "Auto Detect" with nothing detected: refused.
    dialog->swap_button->click();
    EXPECT_EQ(dialog->source_combo->currentData().toString(), "auto");
    EXPECT_EQ(dialog->target_combo->currentData().toString(), "ZH");

    // "Hello" now has the translation "你好" and the detected language EN. After the swap the source
    // is ZH with "你好", the target is EN with "Hello", and EN is saved as the target language.
    dialog->show_translation("你好", "EN");
    dialog->source_combo->setCurrentIndex(0); // back to auto: the detected language swaps in
    dialog->swap_button->click();
    EXPECT_EQ(dialog->source_combo->currentData().toString(), "ZH");
    EXPECT_EQ(dialog->target_combo->currentData().toString(), "EN");
    EXPECT_EQ(dialog->source_edit->toPlainText(), "你好");
    EXPECT_EQ(dialog->target_edit->toPlainText(), "Hello");
    EXPECT_EQ(settings()->store()->value("app/translation_target_lang").toString(), "EN");

    // An empty translation box: only the menus change.
    dialog->target_edit->clear();
    dialog->swap_button->click();
    EXPECT_EQ(dialog->source_combo->currentData().toString(), "EN");
    EXPECT_EQ(dialog->source_edit->toPlainText(), "你好");
}

// The order of precedence is the saved language, then the one passed to the dialog, then "ZH".
// With "DE" saved, a dialog opened with "JA" therefore starts at "DE".
TEST_F(Dialog, TargetLanguageSavedChoiceWinsAndTheManagerSetsWithoutSaving)
{
    EXPECT_EQ(open({}, {})->target_language(), "ZH");
    EXPECT_EQ(open({}, "JA")->target_language(), "JA");
    settings()->store()->setValue("app/translation_target_lang", "DE");
    auto* dialog = open({}, "JA");
    EXPECT_EQ(dialog->target_language(), "DE");
    // The setter changes the dialog alone, and the store still holds "DE" afterwards. set_source()
    // below does save its target, "FR".
    dialog->set_target_language("KO");
    EXPECT_EQ(dialog->target_language(), "KO");
    EXPECT_EQ(settings()->store()->value("app/translation_target_lang").toString(), "DE");
    dialog->set_target_language("XX"); // not in the list: stays
    EXPECT_EQ(dialog->target_language(), "KO");
    dialog->set_source("text", "FR", "EN");
    EXPECT_EQ(settings()->store()->value("app/translation_target_lang").toString(), "FR");
    EXPECT_EQ(dialog->source_combo->currentData().toString(), "EN");
}

TEST(DialogTexts, CharacterCountsAndLoadingFrames)
{
    const std::pair<QString, QString> counts[] = {
        {"", ""},
        {QString::fromUtf8("😀😀"), "2 characters"},
        {QString(1000, 'a'), "1,000 characters"},
        {QString(12345, 'a'), "12,345 characters"},
        {QString(QChar(0xd800)), "1 characters"}, // a lone surrogate counts once
    };
    for (const auto& [text, expected] : counts)
        EXPECT_EQ(character_count_text(text), expected) << text.size();
    const QString frames[] = {"Translating", "Translating.", "Translating..", "Translating..."};
    for (int step = 0; step < 4; ++step)
        EXPECT_EQ(EllipsisAnimator::frame_text(step), frames[step]);
}

TEST_F(Dialog, OpensAt1000By700WithinTheScreenAndNeverBelowItsMinimum)
{
    // 1920x1080 has room for the full 1000x700. A 900x600 area shrinks the dialog to fit, but
    // 640x480 gives 860x560, because the minimum holds even where the dialog is then larger than
    // the screen.
    const std::pair<QRect, QSize> sizes[] = {
        {{0, 0, 1920, 1080}, {1000, 700}}, {{0, 0, 900, 600}, {900, 600}}, {{0, 0, 640, 480}, {860, 560}}};
    for (const auto& [area, size] : sizes)
        EXPECT_EQ(TranslationDialog::preferred_size(area), size);

    // The dialog opens on the screen under the pointer, which other desktop tests move.
    auto* dialog = open("Hello");
    const QScreen* screen = QGuiApplication::screenAt(dialog->geometry().center());
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    EXPECT_EQ(dialog->size(), TranslationDialog::preferred_size(available));
    // On a screen smaller than the 860x560 minimum the dialog cannot fit, so containment is only
    // required of larger ones.
    EXPECT_TRUE(available.contains(dialog->geometry()) || available.width() < 860 || available.height() < 560);

    // Built directly, as open() passes no position. The point lies 10 pixels inside the bottom
    // right corner, yet the dialog's right and bottom edges must stay on the screen. It joins the
    // list so that TearDown deletes it.
    auto* corner = new TranslationLoadingDialog("x", nullptr, available.bottomRight() - QPoint(10, 10));
    dialogs.push_back(corner);
    EXPECT_EQ(corner->geometry().bottomRight().x() <= available.right(), true);
    EXPECT_EQ(corner->geometry().bottom() <= available.bottom(), true);
}

// Follows one dialog through speech from the source box, a language without a voice, and speech
// from the translation box that closing the window must stop.
TEST_F(Dialog, ReadAloudTogglesAndStopsWhenTheWindowCloses)
{
    auto* dialog = open();
    EXPECT_FALSE(dialog->speak_source_button->isEnabled());
    EXPECT_EQ(dialog->speak_source_button->toolTip(), "Read Aloud");
    dialog->source_edit->setPlainText("Hello there");
    ASSERT_TRUE(dialog->speak_source_button->isEnabled());
    dialog->speak_source_button->click();
    auto* service = SpeechService::instance();
    EXPECT_TRUE(service->is_active(dialog->source_speech->request_id()));
    EXPECT_EQ(dialog->speak_source_button->toolTip(), "Stop Reading");
    EXPECT_EQ(fake.speech_service->state->spoken.back().voice.name, "Anna");

    // No Japanese voice is installed, so the button is disabled and its tooltip gives the reason.
    dialog->source_combo->setCurrentIndex(dialog->source_combo->findData("JA"));
    dialog->source_edit->setPlainText("こんにちは");
    EXPECT_FALSE(service->is_active(dialog->source_speech->request_id())); // a new text stops its speech
    EXPECT_FALSE(dialog->speak_source_button->isEnabled());
    EXPECT_TRUE(dialog->speak_source_button->toolTip().startsWith("No voice installed"));

    dialog->apply_result(true, "你好", {});
    dialog->speak_target_button->click();
    ASSERT_TRUE(service->is_active(dialog->target_speech->request_id()));
    // The target language is the default "ZH", which picks the Chinese voice.
    EXPECT_EQ(fake.speech_service->state->spoken.back().voice.name, "Huihui");
    dialog->close();
    // The dialog is still readable here because closing it does not delete it at once; the wait
    // below lets the event loop carry out the deletion.
    EXPECT_FALSE(service->is_active(dialog->target_speech->request_id()));
    EXPECT_TRUE(test::wait_until([&] { return dialogs.back().isNull(); }));
}

// Takes two pictures, one translated and one waiting, for each pair of scale and theme: 2 x 2 x 2
// = 8 shots on one page. Without the environment variable the test is skipped.
TEST_F(Dialog, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QList<test::GalleryShot> shots;
    for (const int percent : {100, 150}) {
        // The scale is set before the dialogs of this round are created, so they are built at that
        // size.
        DialogScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            auto* dialog = open("The quick brown fox jumps over the lazy dog.\n\nA second paragraph.");
            dialog->apply_theme(mode);
            dialog->set_backend("DeepL", true);
            dialog->apply_result(true, "敏捷的棕色狐狸跳过了懒狗。\n\n第二段。", {});
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            shots.push_back({QStringLiteral("%1, %2 %").arg(mode).arg(percent), dialog->grab().toImage()});
            // Waiting for the next answer: the seconds counted, the button to cancel.
            dialog->start_loading();
            // The box's text ends in " s" once the elapsed seconds are shown, so the picture is
            // not taken before the counter appears.
            EXPECT_TRUE(test::wait_until([&] { return dialog->target_edit->toPlainText().endsWith(" s"); }, 5000));
            shots.push_back({QStringLiteral("%1, %2 %, waiting").arg(mode).arg(percent), dialog->grab().toImage()});
            delete dialog;
        }
    }
    // The scale manager is shared by the whole process, so later tests would otherwise run at 150
    // percent.
    DialogScaleManager::instance()->set_percent(100);
    const QImage page = test::compose_gallery_page("Translation dialog", shots);
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath("translation_dialog.png")));
}

} // namespace
} // namespace velqa
