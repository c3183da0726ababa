// A pin's translation: the menu rows that follow its state, the window's place beside the pin,
// the repaint interval of large pins, the layer taken over from a capture and carried on against
// the engine's stand-ins, a burst of zooms rendering the layer once, the pin's text following
// the translation, the sweep a click goes through, and the waiting window without an engine.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "ocr/model_locations.h"
#include "pin/content/pin_display_scaler.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_overlay_translation.h"
#include "pin/recognition/pin_translator.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "recognition/recognize_thread.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/pin_expected_menu.h"
#include "tests/support/gallery_page.h"
#include "tests/support/log_capture.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "tests/translation/standin.h"
#include "toolbar/toolbar.h"
#include "toolbar/translation_panel.h"
#include "toolbar/translation_strip.h"
#include "translation/memory_translation_config.h"
#include "translation_ui/overlay_block_builder.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/translation_dialog.h"
#include "translation_ui/translation_manager.h"
#include "translation_ui/translation_sweep.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAction>
#include <QDir>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Builds the real context menu for a state and returns its row texts in order. The "|" entries are
// dropped here, and again from the expected rows, so where they stand is not checked.
QStringList translation_menu_texts(const PinMenuState& state)
{
    QMenu menu;
    PinContextMenu(nullptr).add_menu_items(&menu, state);
    QStringList texts = pin_menu::built(menu);
    texts.removeAll(QStringLiteral("|"));
    return texts;
}

TEST(PinTranslationMenu, TheTranslationRowsFollowTheState)
{
    // The texts in shown must appear and those in hidden must not. Either list may be empty, which
    // checks nothing on that side.
    struct Case {
        const char* name;
        PinMenuState state;
        QStringList shown;
        QStringList hidden;
    };
    PinMenuState idle;
    PinMenuState text_pin;
    text_pin.text_pin = true;
    PinMenuState shown;
    shown.translation_active = true;
    // Copied from shown, so translation_active stays true. Busy without an active translation is
    // not covered by this table.
    PinMenuState busy = shown;
    busy.translation_busy = true;
    PinMenuState original = shown;
    original.showing_untranslated = true;
    // Derived from the busiest state on purpose: a thumbnail must drop the translation rows even
    // while a translation is running.
    PinMenuState thumbnail = busy;
    thumbnail.thumbnail = true;
    PinMenuState animated;
    animated.kind = 1;
    // QStringList::contains compares whole strings, so "Translate" in a hidden list is not matched
    // by "Translate (Text Recognition)". That lets the idle and text pin rows tell the two entries
    // apart.
    const Case cases[] = {
        {"idle", idle, {"Translate (Text Recognition)"}, {"Show original image", "Stop translating", "Translate"}},
        {"text pin", text_pin, {"Translate"}, {"Translate (Text Recognition)"}},
        {"shown", shown, {"Show original image"}, {"Translate (Text Recognition)", "Stop translating"}},
        {"working", busy, {"Show original image", "Stop translating"}, {}},
        {"original", original, {"Show translation"}, {"Show original image"}},
        {"thumbnail", thumbnail, {}, {"Show original image", "Stop translating", "Translate (Text Recognition)"}},
        {"animated", animated, {}, {"Translate (Text Recognition)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList texts = translation_menu_texts(c.state);
        QStringList whole = pin_menu::expected(c.state);
        whole.removeAll(QStringLiteral("|"));
        // Compares the complete list, order included, with the shared table. The literal texts
        // checked below do not depend on that table, so a wrong row in the table itself still
        // shows up.
        EXPECT_EQ(texts, whole) << "the whole menu is the table's rows the state shows";
        for (const QString& text : c.shown)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        for (const QString& text : c.hidden)
            EXPECT_FALSE(texts.contains(text)) << text.toStdString();
    }
}

TEST(PinTranslationWindow, OpensRightOfThePinThenLeftThenInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize window(1000, 700);
    // One pin position and width, with the top left corner expected for the 1000 x 700 window. The
    // pin's height is not an input.
    struct Case {
        QPoint pin;
        int width;
        QPoint expected;
    };
    // With a gap of 10, the first pin ends at 400, so the window runs from 410 to 1410 and fits.
    // The second would need 2510 of 1920, so it goes to 1200 - 10 - 1000 = 190. The third fits on
    // neither side: x stays 500 and y becomes 1080 - 700 = 380. The last ends at 920 + 1000 =
    // 1920, which still counts as fitting.
    const Case cases[] = {
        {{100, 100}, 300, {410, 100}},  // 10 px right of the pin
        {{1200, 100}, 300, {190, 100}}, // no room right: 10 px left of it
        {{500, 900}, 900, {500, 380}},  // no room either side: kept inside, pushed up
        {{-50, -20}, 1880, {0, 0}},     // off the screen's corner: pulled in
        {{610, 0}, 300, {920, 0}},      // ends exactly at the edge: still right
    };
    for (const Case& c : cases)
        EXPECT_EQ(translation_window_position(c.pin, c.width, screen, window), c.expected);
}

// The corners run clockwise from the top left. The translated text test relies on that order when
// it reads the first polygon point as the line's origin.
OcrLine ocr_line(const QRectF& r, const QString& text)
{
    OcrLine line;
    line.polygon = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    line.text = text;
    return line;
}

TEST(PinTranslationText, TranslatedLinesWhereBlocksArePaintedAndTheOriginalElsewhere)
{
    // The two lines stand 70 px apart so that they form two blocks. The painted lists below
    // therefore have two entries, matched to the blocks by index.
    const OcrTextLayout layout = build_ocr_text_layout(
        OcrResult::success({ocr_line(QRectF(10, 10, 100, 20), "Hello"), ocr_line(QRectF(10, 100, 100, 20), "World")},
                           0),
        QTransform());
    OverlayPaintedBlock hello;
    hello.lines = {"Bonjour"};
    // Coordinates are relative to the painted rectangle, whose corner (5, 5) is passed in below.
    // The box at (5, 5) thus lands on (10, 10), exactly where "Hello" stood.
    hello.line_rects = {QRectF(5, 5, 100, 20)};
    hello.cover_region = QRegion(3, 3, 104, 24);
    // Its text is still "Bonjour" from the copy, but without boxes it can yield no line. Its cover
    // region, moved by (5, 5), spans 5 to 135 across and 95 to 135 down and so lies over "World".
    // The expected result has neither its text nor "World".
    OverlayPaintedBlock vertical = hello; // laid out one grapheme under the other: no line boxes
    vertical.line_rects.clear();
    vertical.cover_region = QRegion(0, 90, 130, 40);
    struct Case {
        const char* name;
        // An empty optional means the block has no painted translation, so its original line has
        // to stay in the result.
        QList<std::optional<OverlayPaintedBlock>> painted;
        QStringList texts;
    };
    const Case cases[] = {
        {"nothing painted", {std::nullopt, std::nullopt}, {"Hello", "World"}},
        {"one painted", {hello, std::nullopt}, {"Bonjour", "World"}},
        {"vertical", {hello, vertical}, {"Bonjour"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OcrResult result = build_translated_ocr_result(layout, c.painted, QPoint(5, 5));
        QStringList texts;
        for (const OcrLine& line : result.lines)
            texts << line.text;
        EXPECT_EQ(texts, c.texts);
        if (c.texts.first() == "Bonjour") { // the block's own frame moved by the rectangle's corner
            EXPECT_EQ(result.lines.first().polygon.first(), QPointF(10, 10));
        }
    }
}

// A blank page is enough for most tests here, because the text blocks are handed to the pin
// directly instead of being recognised from the image.
QImage white(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Makes count one-line blocks, of which the first translated ones already carry a translation. The
// rest are left without one, which is what a session that carries on has to send to the engine.
QList<OverlayTextBlock> paragraphs(int count, int translated)
{
    QList<OcrLine> lines;
    for (int i = 0; i < count; ++i) {
        OcrLine line;
        // Lines are 30 high and start 90 apart, leaving gaps of 60 so that each becomes its own
        // block. The fifth runs from 380 to 410 and still fits the 480 px pages used below.
        const double y = 20 + i * 90;
        line.polygon = {QPointF(20, y), QPointF(260, y), QPointF(260, y + 30), QPointF(20, y + 30)};
        line.text = QStringLiteral("line %1").arg(i);
        lines << line;
    }
    QList<OverlayTextBlock> blocks = build_overlay_blocks(OcrResult::success(lines, 0));
    // Bounded by blocks.size() as well, since the grouping decides how many blocks there are, not
    // the number of lines.
    for (int i = 0; i < translated && i < blocks.size(); ++i)
        blocks[i].translation = QStringLiteral("ligne %1").arg(i);
    return blocks;
}

class PinTranslation : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        standin.reset();
        settings_store()->set_value(QStringLiteral("ocr_enabled"), false);
        settings_store()->set_value(QStringLiteral("screenshot_translate_mode"), QStringLiteral("overlay"));
        config->active_provider = "deepl";
        config->provider_configs.insert("deepl", standin_config("deepl"));
    }
    void TearDown() override
    {
        PinManager::instance()->close_all();
        settings_store()->set_value(QStringLiteral("screenshot_translate_mode"), QStringLiteral("compare"));
    }

    PinOverlayTranslation* translation_of(PinWindow* pin)
    {
        PinOverlayTranslation* overlay = pin->parts().translation->ensure_overlay_translation();
        if (overlay)
            overlay->translation_session()->service_factory = [this] { return make_translation_service(config); };
        return overlay;
    }
    // The list has an entry per block, empty until that block is painted, so its size says nothing
    // about progress. Only the filled entries are counted.
    static int painted(PinOverlayTranslation* overlay)
    {
        int n = 0;
        for (const auto& p : overlay->translation_session()->painted_blocks())
            n += p.has_value();
        return n;
    }

    StandIn standin;
    std::shared_ptr<MemoryTranslationConfig> config = std::make_shared<MemoryTranslationConfig>();
};

TEST_F(PinTranslation, LargePinsRepaintTheirLayerLessOften)
{
    struct Case {
        QSize size;
        int interval;
    };
    // Probes both sides of the limit: 2000 x 2000 is 4,000,000 pixels and keeps the short
    // interval, while one more column makes 4,002,000 and gets the long one.
    for (const Case& c : {Case{{2000, 2000}, 33}, Case{{2001, 2000}, 200}}) {
        PinWindow* pin = PinManager::instance()->create_pin(white(c.size), QPoint(0, 0), settings_store());
        PinOverlayTranslation* overlay = translation_of(pin);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->translation_session()->repaint_interval(), c.interval);
        pin->close_pin();
    }
}

TEST_F(PinTranslation, APinFromATranslatedCaptureShowsItsBlocksAndCarriesOn)
{
    PinWindow* pin = PinManager::instance()->create_pin(white({320, 480}), QPoint(200, 200), settings_store());
    PinOverlayTranslation* overlay = translation_of(pin);
    // The last argument is true where a test expects the missing blocks to be requested, and false
    // where every block already has its translation.
    pin->parts().translation->adopt_overlay_translation(paragraphs(5, 2), false, true);
    EXPECT_TRUE(overlay->is_shown());
    EXPECT_EQ(painted(overlay), 2); // at once, before any answer
    EXPECT_TRUE(overlay->is_busy());
    PinMenuState state = pin_menu_state(pin->parts());
    EXPECT_TRUE(state.translation_active && state.translation_busy && !state.showing_untranslated);
    // Both conditions are needed: not being busy alone would also hold after a failed request that
    // left blocks unpainted.
    ASSERT_TRUE(wait_until([&] { return !overlay->is_busy() && painted(overlay) == 5; }, 30000));
    // Only the untranslated three went to the engine.
    int sent = 0;
    // Adds up the texts over all requests, because the session may split them into several. Five
    // blocks less two already translated leaves 3.
    for (const QJsonValue& request : standin.requests("deepl"))
        sent += request.toObject().value("texts").toArray().size();
    EXPECT_EQ(sent, 3);

    // Toggling only switches the view: the layer is hidden and the menu state follows, then the
    // same call brings it back without a new translation.
    pin->parts().translation->toggle_translation_view();
    EXPECT_TRUE(overlay->shows_original());
    EXPECT_FALSE(pin->context().canvas->scene()->background_item()->overlay_visible());
    EXPECT_TRUE(pin_menu_state(pin->parts()).showing_untranslated);
    pin->parts().translation->toggle_translation_view();
    EXPECT_TRUE(pin->context().canvas->scene()->background_item()->overlay_visible());
}

// The toolbar strip's Cancel on a pin whose translation waits for a slow service: the request is
// given up, the pin leaves translation and the late answer is never painted.
TEST_F(PinTranslation, TheStripsCancelGivesUpTheWaitAndItsAnswerIsNeverPainted)
{
    // The answer has to come late, so that the cancel below falls while the request is still open.
    standin.set_answers("deepl", "ok", QJsonObject{}, 3);
    // Created before the translation starts, so that the cancellation message checked below is
    // captured.
    const LogCapture log;
    PinWindow* pin = PinManager::instance()->create_pin(white({320, 480}), QPoint(200, 200), settings_store());
    PinOverlayTranslation* overlay = translation_of(pin);
    pin->parts().toolbar->show_toolbar();
    pin->parts().translation->adopt_overlay_translation(paragraphs(5, 0), false, true);
    Toolbar* toolbar = pin->context().toolbar;
    ASSERT_NE(toolbar, nullptr);
    // Without this wait the click could come before anything was sent, and the test would not
    // cover giving up a running request.
    ASSERT_TRUE(standin.wait_in_flight(1));
    TranslationPanel* panel = toolbar->translation().translation_panel();
    // isVisibleTo asks whether the button would show if the panel did, so the check does not
    // depend on the panel being on screen yet.
    ASSERT_TRUE(panel->cancel_button->isVisibleTo(panel));

    panel->cancel_button->click();
    // Checked directly after the click, with no event loop in between: leaving translation must
    // not wait for the request to finish.
    EXPECT_FALSE(overlay->is_busy());
    EXPECT_FALSE(overlay->is_shown());
    EXPECT_FALSE(panel->cancel_button->isVisibleTo(panel));
    ASSERT_TRUE(wait_until(
        [&] { return log.text().contains("Translation request cancelled") && !standin.requests("deepl").isEmpty(); },
        20000))
        << log.text().toStdString();
    // Delivers events already queued, so that a result posted by the cancelled request would have
    // its chance to paint before the count is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(painted(overlay), 0);
    EXPECT_FALSE(pin->context().canvas->scene()->background_item()->overlay_visible());
}

TEST_F(PinTranslation, ABurstOfZoomsRendersTheLayerOnce)
{
    PinWindow* pin = PinManager::instance()->create_pin(white({600, 480}), QPoint(200, 200), settings_store());
    translation_of(pin);
    pin->parts().translation->adopt_overlay_translation(paragraphs(5, 5), false, false);
    ASSERT_FALSE(pin->context().canvas->scene()->background_item()->overlay().isNull());
    EXPECT_EQ(pin->parts().translation->overlay_renders(), 0); // at its base size the layer is used as it is
    // The five zooms run back to back without returning to the test's event loop, so they form a
    // single burst.
    for (double scale : {0.9, 0.8, 0.7, 0.6, 0.5})
        pin->zoom_to(scale, 0.5, 0.5);
    // Waits for at least one render instead of exactly one. The pool is then drained and queued
    // events are delivered, so a surplus render is counted before the final comparison with 1.
    ASSERT_TRUE(wait_until([&] { return pin->parts().translation->overlay_renders() >= 1; }));
    pin_scaler_pool()->waitForDone(10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(pin->parts().translation->overlay_renders(), 1);
}

TEST_F(PinTranslation, AClickThroughThePinsSweepReachesThePin)
{
    if (!platform::integration().window_system()->compositor_running())
        GTEST_SKIP() << "the sweep window shows only under a compositor";
    // The sweep shows only while a translation is pending, so the answer is held back long enough
    // for the whole click sequence.
    standin.set_answers("deepl", "ok", QJsonObject{}, 20);
    PinWindow* pin = PinManager::instance()->create_pin(white({320, 480}), QPoint(300, 200), settings_store());
    PinOverlayTranslation* overlay = translation_of(pin);
    pin->parts().translation->adopt_overlay_translation(paragraphs(5, 0), false, true);
    // sweep() can be null until the sweep exists, and is null again once the pin is hidden, so it
    // is tested before use.
    ASSERT_TRUE(wait_until([&] { return overlay->sweep() && overlay->sweep()->is_sweeping(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->sweep()));
    EXPECT_EQ(overlay->sweep()->geometry(), pin->geometry());

    // Any press that reaches the pin or one of its widgets.
    struct PressCounter : QObject {
        PinWindow* pin = nullptr;
        int presses = 0;
        // Installed on qApp, so it sees events for every object, including ones that are not
        // widgets; those give a null cast and are skipped. Returning false lets the press go on. A
        // press its widget ignores is passed on to the parents and may be counted again, hence the
        // check for at least one.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::MouseButtonPress && widget && (widget == pin || pin->isAncestorOf(widget)))
                ++presses;
            return false;
        }
    } counter;
    counter.pin = pin;
    qApp->installEventFilter(&counter);
    X11Driver driver;
    ASSERT_TRUE(driver.ok());
    // The click uses screen coordinates, so the pin must have reached its final place before its
    // centre is read.
    ASSERT_TRUE(wait_placed(pin)) << places_seen(pin);
    const QPoint inside = pin->geometry().center();

    // The press goes through the X server, which picks the window under the pointer. A QTest click
    // would be handed straight to the pin and could not show whether the sweep lets it through.
    driver.move_to(inside.x(), inside.y());
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    EXPECT_TRUE(wait_until([&] { return counter.presses >= 1; }));
    // The click must not have activated the sweep window either.
    EXPECT_FALSE(overlay->sweep()->isActiveWindow());

    pin->hide(); // a hidden pin has no sweep
    EXPECT_TRUE(wait_until([&] { return !overlay->sweep(); }));
    qApp->removeEventFilter(&counter);
}

TEST_F(PinTranslation, CompareModeWaitsBesideThePinAndSaysWhenRecognitionCannotStart)
{
    // Overrides the overlay mode set by SetUp. translation_of is not used in this test, because it
    // would create the overlay translation that is expected to be absent.
    settings_store()->set_value(QStringLiteral("screenshot_translate_mode"), QStringLiteral("compare"));
    QTemporaryDir empty;
    // An empty directory holds no models, so recognition cannot start whatever is installed on the
    // machine.
    set_models_dir_override(empty.path());
    PinWindow* pin = PinManager::instance()->create_pin(white({320, 200}), QPoint(100, 100), settings_store());
    pin->parts().translation->translate();
    TranslationManager* manager = TranslationManager::instance();
    ASSERT_TRUE(manager->dialog());
    // The failure stands where the recognised text would have come.
    const auto shown = [&] {
        // Fetches the dialog anew on each poll, since the wait runs the event loop and the dialog
        // may be gone by then.
        return manager->dialog() ? manager->dialog()->source_edit->placeholderText() : QString();
    };
    EXPECT_TRUE(wait_until([&] { return shown().contains("OCR recognition could not be started"); }, 30000))
        << shown().toStdString();
    // This getter does not create anything, unlike ensure_overlay_translation, so null shows that
    // compare mode never set up an overlay.
    EXPECT_EQ(pin->parts().translation->overlay_translation(), nullptr);
    manager->close_windows();
    // Recognition threads are stopped before the models directory is switched back, so that none
    // is still running across the change.
    RecognizeThread::stop_all(30000);
    set_models_dir_override({});
}

// A translated pin with its toolbar, the toolbar's translation panel and the band over it, on a
// light and on a dark page, at two interface scales.
TEST_F(PinTranslation, PicturesOfATranslatedPinWithItsPanelAndSweep)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QList<GalleryShot> shots;
    for (const int percent : {100, 150}) {
        // Scale and theme are application-wide, so they are set before the pin and its toolbar are
        // built and put back after the loops for later tests.
        UIScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            const bool dark = QLatin1String(mode) == QLatin1String("dark");
            UIThemeManager::instance()->set_mode(QString::fromLatin1(mode), false);
            QImage page(320, 480, QImage::Format_RGB32);
            page.fill(dark ? QColor(24, 26, 30) : QColor(Qt::white));
            QList<OverlayTextBlock> blocks = paragraphs(5, 5);
            {
                QPainter painter(&page);
                QFont font = painter.font();
                // A pixel size keeps the drawn text the same whatever the screen's DPI.
                font.setPixelSize(22);
                painter.setFont(font);
                painter.setPen(dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
                // Draws each original text inside its block's rectangle, so the translated layer
                // covers real text as it would on a capture. The inner scope ends the painter
                // before the page is handed to the pin.
                for (const OverlayTextBlock& block : blocks)
                    painter.drawText(block.rect, Qt::AlignLeft | Qt::AlignVCenter, block.text);
            }
            PinWindow* pin = PinManager::instance()->create_pin(page, QPoint(300, 150), settings_store());
            translation_of(pin);
            pin->parts().toolbar->show_toolbar();
            pin->parts().translation->adopt_overlay_translation(blocks, false, false);
            Toolbar* toolbar = pin->context().toolbar;
            ASSERT_NE(toolbar, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar));
            TranslationPanel* panel = toolbar->translation().translation_panel();
            ASSERT_TRUE(wait_until([&] { return panel->isVisible(); }));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
            QImage shot = pin->grab().toImage();
            {
                QPainter painter(&shot);
                // No request runs here, so no sweep is active, and the sweep is a separate window
                // that grabbing the pin would not include. The band is painted onto the shot by
                // hand, at a fixed value so that pictures are repeatable.
                TranslationSweep::paint_band(painter, shot.rect(), dark, 600);
            }
            const QImage bar = toolbar->grab().toImage();
            const QImage strip = panel->grab().toImage();
            // As wide as the widest part. The extra 16 px are two gaps of 8: the bar starts 8
            // below the shot, and the strip 16 below the combined heights of shot and bar.
            QImage combined(std::max({shot.width(), bar.width(), strip.width()}),
                            shot.height() + bar.height() + strip.height() + 16, QImage::Format_ARGB32_Premultiplied);
            combined.fill(dark ? QColor(43, 43, 43) : QColor(Qt::white));
            {
                QPainter painter(&combined);
                painter.drawImage(0, 0, shot);
                painter.drawImage(0, shot.height() + 8, bar);
                painter.drawImage(0, shot.height() + bar.height() + 16, strip);
            }
            shots.push_back({QStringLiteral("%1, %2 %").arg(mode).arg(percent), combined});
            // Closed before the next round changes the theme or scale, so each picture comes from
            // a freshly built pin.
            pin->close_pin();
        }
    }
    UIScaleManager::instance()->set_percent(100);
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
    const QImage picture = compose_gallery_page("Pin translated in place", shots);
    ASSERT_TRUE(picture.save(QDir(QString::fromLocal8Bit(folder)).filePath("pin_in_place_translation.png")));
}

} // namespace
} // namespace velqa::test
