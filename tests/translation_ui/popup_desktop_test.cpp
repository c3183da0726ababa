// The compact translation popup on the test desktop: where it opens, the states of its lower
// half, the pause before a typed request, the language menu, copying, closing by an outside
// click, and the pictures for review (VELQA_PICTURE_DIR).
#include "input/hub/input_hub.h"
#include "platform/fake/fake_integration.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/translation_ui/test_settings.h"
#include "translation_ui/speech_service.h"
#include "translation_ui/translation_popup.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velqa {
namespace {

// Drives a real TranslationPopup and checks its geometry, its child widgets and its signals. The
// setup empties the settings store, builds the popup over the fake platform and marks the engine
// as configured. Most tests then take one path: show_at opens the window, a show call, a key or a
// click changes it, and the widgets are read back, with a wait where the effect comes through the
// event loop. The input hub and the speech service are reached through static calls and would
// outlive a test, so the teardown removes them once the popup is gone.
class Popup : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The auto-close test leaves its key in this store, so the store is emptied before a popup
        // that could read it is built.
        test::translation_settings()->store()->clear();
        // Set before the popup is built, so a voice listing made from then on finds exactly this
        // one English voice.
        fake.speech_service->state->installed = {{"Anna", QLocale("en_US"), "voices/anna"}};
        popup = std::make_unique<TranslationPopup>();
        popup->set_backend("DeepL", true);
    }
    void TearDown() override
    {
        // The popup goes while the hub and the speech service still exist. The fake platform is a
        // member and so outlives all three.
        popup.reset();
        InputHub::shutdown();
        delete SpeechService::instance();
    }
    // The != on two bools is an exclusive or: exactly one of copy chip and Cancel must show, and
    // both or neither gives false. isVisible also needs the window itself to be shown, so the
    // answer is false before show_at. A false answer says that some part is missing, not that
    // every part is hidden.
    bool lower_half_shown() const
    {
        // While a translation is on its way, its Cancel stands where the copy chip goes.
        return popup->divider->isVisible() && popup->result_edit->isVisible() &&
               popup->copy_chip->isVisible() != popup->cancel_button->isVisible();
    }
    // The screen area left free by panels. It need not start at 0,0, so the tests count their
    // anchors from its top left corner.
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Declared before the popup, so it is constructed first and destroyed last.
    platform::FakeIntegration fake;
    std::unique_ptr<TranslationPopup> popup;
};

// The placement is a static function of anchor, size and area, so this table needs neither a
// window nor a screen.
TEST(PopupPlacement, BesideTheAnchorAndInsideTheArea)
{
    // QRect::right() is left + width - 1, which is why the expected values count from 1919 and not
    // from 1920.
    const QRect area(0, 0, 1920, 1040);
    const QSize size(420, 200);
    struct Case {
        const char* name;
        QPoint anchor;
        QPoint expected;
    };
    // The popup normally stands 14 right of and 22 below the anchor: 500,300 gives 514,322. At x
    // 1800 it would end at 2234, so it is pushed left to 1919 - 8 - 420 = 1491. At y 1000 it would
    // end at 1222, below the area, so it flips above the pointer: 1000 - 16 - 200 = 784. An anchor
    // outside the top left corner is held at the margin of 8.
    const Case cases[] = {
        {"open space", {500, 300}, {514, 322}},
        {"right edge", {1800, 300}, {1919 - 8 - 420, 322}},
        {"bottom edge", {500, 1000}, {514, 1000 - 16 - 200}},
        {"top-left corner", {-30, -40}, {8, 8}},
        {"bottom-right corner", {1915, 1035}, {1919 - 8 - 420, 1035 - 16 - 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslationPopup::placement(c.anchor, size, area), c.expected);
    }
}

TEST_F(Popup, OpensBesideThePointer420WideWithoutTakingTheFocus)
{
    // Both spies are connected before show_at, so a signal sent while the popup fills its own
    // source box would be counted.
    QSignalSpy typed(popup.get(), &TranslationPopup::manual_translate_requested);
    QSignalSpy changed(popup.get(), &TranslationPopup::manual_input_changed);
    const QRect a = available();
    const QPoint anchor = a.topLeft() + QPoint(100, 100);
    popup->show_at("  Hello world  ", anchor, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    EXPECT_EQ(popup->width(), 420);
    EXPECT_EQ(popup->pos(), anchor + QPoint(14, 22));
    EXPECT_EQ(popup->source_edit->toPlainText(), "Hello world");
    EXPECT_TRUE(lower_half_shown());
    EXPECT_TRUE(popup->cancel_button->isVisible());
    EXPECT_FALSE(popup->source_edit->hasFocus());
    // The manager translates a shown text itself: the popup asks for nothing.
    EXPECT_EQ(typed.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // A second show_at moves the popup that is already open. From 5 short of the right edge, 14 +
    // 420 does not fit, so the margin of 8 decides the position.
    popup->show_at("x", QPoint(a.right() - 5, a.top() + 100), false);
    EXPECT_EQ(popup->x() + popup->width(), a.right() - 8);
}

// The last argument of show_at asks for the focus, which the window system grants later, hence the
// wait. With no text there is nothing to translate and the lower half stays hidden.
TEST_F(Popup, OpenedForTypingTakesTheFocus)
{
    popup->show_at({}, available().topLeft() + QPoint(50, 50), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    EXPECT_TRUE(test::wait_until([&] { return popup->source_edit->hasFocus(); }));
    EXPECT_FALSE(lower_half_shown());
}

TEST_F(Popup, TypingAsksOnceAfterThePauseAndClearingReturnsToIdle)
{
    QSignalSpy typed(popup.get(), &TranslationPopup::manual_translate_requested);
    QSignalSpy changed(popup.get(), &TranslationPopup::manual_input_changed);
    popup->show_at({}, available().topLeft() + QPoint(50, 50), true);
    ASSERT_TRUE(test::wait_until([&] { return popup->source_edit->hasFocus(); }));
    QElapsedTimer since_last_key;
    QTest::keyClicks(popup->source_edit, "ab");
    // Started just before the last key, so the time read below includes handling that key and is
    // not shorter than the pause that follows it.
    since_last_key.start();
    QTest::keyClick(popup->source_edit, 'c');
    // Each key reports a change at once, while the three keys together lead to a single request.
    EXPECT_EQ(changed.count(), 3);
    ASSERT_TRUE(test::wait_until([&] { return typed.count() == 1; }, 5000));
    EXPECT_GE(since_last_key.elapsed(), 450);
    EXPECT_EQ(typed.at(0).at(0).toString(), "abc");
    EXPECT_TRUE(lower_half_shown());

    // Return only breaks the line: the pause is what sends.
    QTest::keyClick(popup->source_edit, Qt::Key_Return);
    EXPECT_EQ(popup->source_edit->toPlainText(), "abc\n");
    // Clearing follows the line break at once, so a pause started by Return is still running and
    // has to be dropped with the text.
    popup->source_edit->clear();
    EXPECT_FALSE(lower_half_shown());
    // The next request is the next text's: neither the line break nor the clearing sent one.
    QTest::keyClick(popup->source_edit, 'd');
    // Waiting for two or more lets a surplus request end the wait and fail the exact count below,
    // instead of running into the time limit.
    ASSERT_TRUE(test::wait_until([&] { return typed.count() >= 2; }, 5000));
    EXPECT_EQ(typed.count(), 2);
    EXPECT_EQ(typed.at(1).at(0).toString(), "d");
}

TEST_F(Popup, TheLowerHalfShowsTranslationEmptyResultErrorOrMissingEngine)
{
    popup->show_at("Hello", available().topLeft() + QPoint(50, 50), false);
    struct Case {
        const char* name;
        std::function<void()> act;
        QString shown;
        bool error;
        bool chip;
    };
    // The cases run in this order on one popup, and each must replace what the one before left.
    // The lambdas act only when the loop calls them. The case without an engine stands last
    // because it switches the backend off, which the badge checks after the loop rely on.
    const Case cases[] = {
        {"translation", [&] { popup->show_translation("你好", "EN"); }, "你好", false, true},
        {"empty result", [&] { popup->show_translation({}); }, "No translation result", false, false},
        {"error", [&] { popup->show_error("Quota reached"); }, "Quota reached", true, false},
        {"typing without an engine",
         [&] {
             // The backend is switched off before the text changes, so the edit meets a popup that
             // has no engine.
             popup->set_backend("DeepL", false);
             popup->source_edit->setPlainText("more");
         },
         "API key not configured", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(popup->result_edit->toPlainText(), c.shown);
        // A dynamic property that was never set reads as an invalid QVariant, whose toBool() is
        // false.
        EXPECT_EQ(popup->result_edit->property("error").toBool(), c.error);
        EXPECT_EQ(popup->copy_chip->isEnabled(), c.chip);
        EXPECT_TRUE(lower_half_shown());
        EXPECT_FALSE(popup->cancel_button->isVisible()); // nothing is on its way
    }
    EXPECT_EQ(popup->badge->text(), "Engine not configured");
    EXPECT_EQ(popup->badge->property("ready").toBool(), false);
}

TEST_F(Popup, CopyShowsCopiedThenItsLabelAgain)
{
    popup->show_at("Hello", available().topLeft() + QPoint(50, 50), false);
    popup->show_translation("你好");
    popup->copy_chip->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "你好");
    EXPECT_EQ(popup->copy_chip->text(), "Copied");
    // This click lands while the chip reads "Copied". A chip that took its current text as the
    // label to restore would stay on "Copied" for good.
    popup->copy_chip->click();
    ASSERT_TRUE(test::wait_until([&] { return popup->copy_chip->text() == "Copy Translation"; }, 3000));
}

TEST_F(Popup, TargetLanguagesFromTheTableAndTheMenuChoice)
{
    QSignalSpy target(popup.get(), &TranslationPopup::target_lang_changed);
    QSignalSpy typed(popup.get(), &TranslationPopup::manual_translate_requested);
    // A code that is not in the table falls back to ZH, so the menu opens below with its first row
    // checked.
    popup->set_target_language("XX");
    EXPECT_EQ(popup->target_lang(), "ZH");
    EXPECT_EQ(popup->lang_button->text(), "中文");
    popup->show_at("Hello", available().topLeft() + QPoint(50, 50), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    // Picks the row after the checked one: another language, sent at once.
    QTimer chooser;
    // The timer runs before the click, so the choice gets made even if click() does not return
    // while the menu is open.
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        chooser.stop();
        EXPECT_EQ(menu->objectName(), "popupLangMenu");
        EXPECT_EQ(menu->actions().size(), 19);
        EXPECT_TRUE(menu->actions().at(0)->isChecked());
        // The rows are taken by index: 0 is the checked one and 2 the one that yields EN. An
        // action added before them changes what is picked here, as well as the count of 19.
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start();
    popup->lang_button->click();
    ASSERT_TRUE(test::wait_until([&] { return target.count() == 1; }));
    EXPECT_EQ(target.at(0).at(0).toString(), "EN");
    EXPECT_EQ(popup->lang_button->text(), "English");
    // Read without a further wait: the request must be out by the time the language change is
    // seen. show_at sends none itself, so this one comes from the choice.
    ASSERT_EQ(typed.count(), 1);
    EXPECT_EQ(typed.at(0).at(0).toString(), "Hello");
}

TEST_F(Popup, WithAutoCloseAClickOutsideHidesItAndAClickInsideDoesNot)
{
    // Set before show_at, so that the popup opens with auto-close already on.
    test::translation_settings()->store()->setValue("app/translation_popup_auto_close", true);
    popup->show_at("Hello", available().topLeft() + QPoint(50, 50), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    InputHub* hub = InputHub::existing();
    ASSERT_TRUE(hub);
    const QPoint inside = popup->frameGeometry().center();
    // The hub's signal is emitted by hand in place of a real click. It carries the watcher's name
    // and a position on the screen.
    emit hub->mouse_button("translation_popup", "left", true, inside.x(), inside.y());
    // The point 1,1 lies outside the popup, so only the other watcher's name keeps this press from
    // closing it.
    emit hub->mouse_button("other_watcher", "left", true, 1, 1);
    // Gives a hide that was put off to the event loop the chance to happen before the popup is
    // found still visible.
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->isVisible());
    const QPoint outside = popup->frameGeometry().bottomRight() + QPoint(40, 40);
    emit hub->mouse_button("translation_popup", "left", true, outside.x(), outside.y());
    EXPECT_TRUE(test::wait_until([&] { return !popup->isVisible(); }));
}

TEST_F(Popup, OnlyTheTopStripDrags)
{
    popup->show_at("Hello", available().topLeft() + QPoint(100, 100), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    struct Case {
        const char* name;
        QPoint press;
        bool moves;
    };
    const Case cases[] = {{"header", {200, 20}, true}, {"text box", {200, 60}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint before = popup->pos();
        // QTest delivers to the widget it is given, so the one under the point is looked up first.
        // childAt returns null where no child covers the point, and then the popup itself takes
        // the press.
        QWidget* target = popup->childAt(c.press) ? popup->childAt(c.press) : popup.get();
        const QPoint local = target->mapFrom(popup.get(), c.press);
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        // Built by hand to carry what a drag has: no button changed by this event, the left one
        // held down, and a global position 30 further each way.
        QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(30, 30)),
                         QPointF(target->mapToGlobal(local + QPoint(30, 30))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 30));
        // Compared with the position at the start of this case, since the header case has already
        // moved the popup.
        EXPECT_EQ(popup->pos() != before, c.moves);
    }
}

TEST_F(Popup, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QList<test::GalleryShot> shots;
    for (const int percent : {100, 150}) {
        // The scale manager is shared, so the scale is set before the popup of each picture is
        // built.
        DialogScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            TranslationPopup shown;
            shown.apply_theme(mode);
            shown.set_backend("DeepL API", true);
            shown.show_at("The quick brown fox jumps over the lazy dog.", available().topLeft() + QPoint(40, 40),
                          false);
            shown.show_translation("敏捷的棕色狐狸跳过了懒狗。");
            // EXPECT and not ASSERT: a failed wait must not leave the test before the scale is put
            // back to 100 below.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
            // The picture is taken only at full opacity, not while the window is still partly
            // transparent.
            EXPECT_TRUE(test::wait_until([&] { return shown.windowOpacity() == 1.0; }));
            shots.push_back({QStringLiteral("%1, %2 %").arg(mode).arg(percent), shown.grab().toImage()});
        }
    }
    DialogScaleManager::instance()->set_percent(100);
    const QImage page = test::compose_gallery_page("Translation popup", shots);
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath("translation_popup.png")));
}

} // namespace
} // namespace velqa
