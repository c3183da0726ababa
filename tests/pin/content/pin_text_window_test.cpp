// Text pins as windows: made from a finished content job, shown crisply at every display size,
// copied as text, switched between formatting and plain text, found again, and offered the
// menu rows that suit them.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "core/control_signs.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/content/text_pin_scroll_bar.h"
#include "pin/output/pin_drag_out.h"
#include "pin/output/pin_output.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/toolbar/pin_context_menu.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/pin_expected_menu.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "ui/kit/standard_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// The visible words equal the plain text that the tests pass beside it. The 30-pixel word makes
// the formatted page differ in size from the plain one, which the formatting test needs to tell
// the two modes apart.
const QString kRich = QStringLiteral("<p><b style='font-size:30px'>Big</b> and small words</p>");

QStringList row_texts(const QMenu& menu)
{
    return pin_menu::built(menu);
}

// The text of the message shown now, which is closed; empty when none shows.
QString closed_message()
{
    QString text;
    // The condition does the work itself: the poll that first meets a visible dialog reads it,
    // closes it and ends the wait. If none turns up before the wait gives up, the text stays empty
    // and the caller's checks on it fail.
    wait_until([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<StandardDialog*>(widget); dialog && dialog->isVisible()) {
                text = dialog->text_label->text();
                dialog->close();
                return true;
            }
        return false;
    });
    return text;
}

// The pins and the settings outlive a single test, since both are reached through shared
// instances. Each test therefore starts by putting back the settings it relies on and ends by
// closing every pin it opened.
class TextPins : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The repeat test turns this off and leaves it off, so it is set before each test rather
        // than restored after one.
        settings_store()->set_value(QStringLiteral("pin_point_out_repeats"), true);
        settings_store()->set_value(QStringLiteral("pin_auto_shrink"), true);
    }
    void TearDown() override
    {
        PinManager::instance()->close_all();
        // A pin may leave the list some time after it was asked to close. Waiting here keeps an
        // old pin from being found, or from covering a new one, in the next test.
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    // A page of 2,000 lines, taller than any screen.
    static PinWindow* tall_text_pin()
    {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("line %1 of the history item\n").arg(i);
        return text_pin(text);
    }

    // Takes the same two steps for every text pin: the job lays out the page and hands it to the
    // callback, then the manager makes a window of it. It returns null when no content arrived, so
    // callers check the result before using it.
    static PinWindow* text_pin(const QString& plain, const QString& rich = {}, bool want_rich = false)
    {
        std::unique_ptr<PinTextContent> made;
        start_text_content_job(plain, rich, want_rich, qApp,
                               [&](std::unique_ptr<PinTextContent> c) { made = std::move(c); });
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one. The null check after it does the leaving.
        EXPECT_TRUE(wait_until([&] { return made != nullptr; }));
        if (!made)
            return nullptr;
        // Ownership of the content moves to the pin here; from now on it is read through the pin's
        // context.
        PinWindow* pin = PinManager::instance()->create_text_pin(std::move(made), QPoint(300, 300), settings_store());
        EXPECT_TRUE(wait_until([&] { return pin->isVisible(); }));
        return pin;
    }

    // Gives the pixmap the scene holds at this moment. After a zoom it can still be the one for
    // the former size, so tests poll it instead of reading it once.
    static QPixmap shown(PinWindow* pin) { return pin->context().canvas->scene()->background_item()->pixmap(); }
};

TEST_F(TextPins, APageIsShownAtItsSizeAndRenderedAfreshForEachDisplaySize)
{
    PinWindow* pin = text_pin(QStringLiteral("A page of text\nwith two lines"));
    ASSERT_NE(pin, nullptr);
    const QSize page = pin->context().content->text()->page_size;
    EXPECT_EQ(pin->size(), page);
    EXPECT_EQ(pin->context().base_size, page);
    EXPECT_TRUE(pin->context().content->pixmap().isNull()); // no full-size pixmap is kept
    EXPECT_TRUE(pin->context().content->text()->page_image.isNull());
    // A reader of the background gets the whole page at scale 1.
    EXPECT_EQ(pin->context().canvas->scene()->background_item()->image().size(), page);

    const double dpr = pin->devicePixelRatioF();
    pin->zoom_to(2.0, 0, 0);
    // The page size is in logical pixels, so the drawn size is page times zoom times device ratio.
    // A page 200 wide at zoom 2 on a 1.5 screen needs 600 pixels; a stretched picture of the 100 %
    // page would keep fewer.
    const QSize crisp = QSize(qRound(page.width() * 2 * dpr), qRound(page.height() * 2 * dpr));
    ASSERT_TRUE(wait_until([&] { return shown(pin).size() == crisp; })) << shown(pin).width();
    // With the screen's ratio kept on the pixmap, 600 pixels at 1.5 still cover 400 logical ones,
    // which is the zoomed width.
    EXPECT_DOUBLE_EQ(shown(pin).devicePixelRatio(), dpr);

    const QImage output = pin->context().current_image();
    // The pin still stands at zoom 2, but the output is the page at 100 %: only the device ratio
    // enters its size.
    EXPECT_EQ(output.size(), page * dpr);
    // A point this near the corner lies in the page's blank margin. Building the colour from the
    // pixel value drops its alpha, so the colour alone is compared.
    EXPECT_EQ(QColor(output.pixel(2, 2)).rgb(), qRgb(255, 255, 255));
}

TEST_F(TextPins, CopyingGivesThePlainTextAndTheRichCopyCarriesItsHtml)
{
    PinWindow* plain = text_pin(QStringLiteral("copy me"));
    ASSERT_NE(plain, nullptr);
    // Emptied first, so that the wait can only be met by this copy and not by something left on
    // the clipboard.
    QGuiApplication::clipboard()->clear();
    plain->parts().recognition->copy_all_text();
    ASSERT_TRUE(wait_until([] { return QGuiApplication::clipboard()->text() == QLatin1String("copy me"); }));
    EXPECT_EQ(plain->context().indicator->text(), QStringLiteral("Text copied"));

    PinWindow* rich = text_pin(QStringLiteral("Big and small words"), kRich, true);
    ASSERT_NE(rich, nullptr);
    // The copy action copies a rich pin's text with its HTML; the plain copy drops the HTML, and
    // the image copy carries the page's pixels alone.
    rich->parts().output->copy_content();
    ASSERT_TRUE(wait_until([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasHtml() && data->text() == QLatin1String("Big and small words");
    }));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->html().contains(QLatin1String("Big")));
    // The rich copy has already put these same words on the clipboard. Without clearing, the next
    // wait would pass at once on the old data, and the check for missing HTML would look at the
    // wrong copy.
    QGuiApplication::clipboard()->clear();
    rich->context().content->text_page()->copy_plain_text();
    ASSERT_TRUE(
        wait_until([] { return QGuiApplication::clipboard()->text() == QLatin1String("Big and small words"); }));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    QGuiApplication::clipboard()->clear();
    rich->parts().output->copy_image();
    ASSERT_TRUE(wait_until([] { return !read_clipboard_png().isNull(); }));
}

TEST_F(TextPins, TheFormattingToggleEndsInTheLastAskedModeWithOneJobAtATime)
{
    PinWindow* pin = text_pin(QStringLiteral("Big and small words"), kRich, true);
    ASSERT_NE(pin, nullptr);
    const QSize rich_page = pin->context().content->text()->page_size;

    pin->context().content->text_page()->toggle_formatting();
    // The toggle only starts the job and returns, so the content must not be read as switched
    // until the job has ended.
    EXPECT_TRUE(pin->context().content->text_page()->relayout_running());
    ASSERT_TRUE(wait_until([&] { return !pin->context().content->text_page()->relayout_running(); }));
    EXPECT_FALSE(pin->context().content->text()->is_rich);
    EXPECT_EQ(pin->context().content->text()->rich_text, kRich); // can be switched back
    const QSize plain_page = pin->context().content->text()->page_size;
    EXPECT_NE(plain_page, rich_page); // the 30-pixel word is gone
    EXPECT_EQ(pin->context().base_size, plain_page);
    // The window manager may answer an earlier resize after this one: the last size holds in the end.
    EXPECT_TRUE(wait_until([&] { return pin->size() == plain_page; }));

    // Two quick toggles: the second only changes the wish of the running job.
    pin->context().content->text_page()->toggle_formatting();
    // The pin is plain here: the first toggle asks for formatting and this one takes the wish
    // back. When the running flag drops, the wish must be settled too, so the page is plain and
    // keeps the plain size.
    pin->context().content->text_page()->toggle_formatting();
    EXPECT_TRUE(pin->context().content->text_page()->relayout_running());
    ASSERT_TRUE(wait_until([&] { return !pin->context().content->text_page()->relayout_running(); }));
    EXPECT_FALSE(pin->context().content->text()->is_rich);
    EXPECT_TRUE(wait_until([&] { return pin->size() == plain_page; }));

    pin->context().content->text_page()->toggle_formatting();
    ASSERT_TRUE(wait_until([&] { return !pin->context().content->text_page()->relayout_running(); }));
    // The HTML kept through the plain spell is what makes this possible, and the page comes back
    // at exactly its first size.
    EXPECT_TRUE(pin->context().content->text()->is_rich);
    EXPECT_TRUE(wait_until([&] { return pin->size() == rich_page; })) << pin->width() << "x" << pin->height();
}

TEST_F(TextPins, ARepeatedTextIsFoundWhileRepeatsArePointedOut)
{
    PinWindow* first = text_pin(QStringLiteral("same text"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PinManager::instance()->find_text_pin(QStringLiteral("same text")), first);
    // One character short finds nothing: the whole text is compared, not its beginning.
    EXPECT_EQ(PinManager::instance()->find_text_pin(QStringLiteral("same tex")), nullptr);
    settings_store()->set_value(QStringLiteral("pin_point_out_repeats"), false);
    // The setting is looked up at each search, so the pin found a moment ago is no longer reported
    // although it is still open.
    EXPECT_EQ(PinManager::instance()->find_text_pin(QStringLiteral("same text")), nullptr);
}

TEST_F(TextPins, AHugeTextPinHoldsTheWholeTextAndDrawsOnlyTheRowsItShows)
{
    // Some 3.4 MB, as a copied log file.
    const QString text = QStringLiteral("a line of a long log that goes on and on\n").repeated(80000);
    PinWindow* pin = text_pin(text);
    ASSERT_NE(pin, nullptr);
    const PinTextContent* content = pin->context().content->text();
    TextPinContent* page = pin->context().content->text_page();
    EXPECT_EQ(content->plain_text, text);
    EXPECT_EQ(PinManager::instance()->find_text_pin(text), pin);

    // Readable: the page's width at 100 %, on the screen whole, scrolled over the page.
    EXPECT_DOUBLE_EQ(pin->zoom_scale(), 1.0);
    // Only the height gives way to the screen. The width stays the page's own, so no line is cut
    // or shrunk at the side.
    EXPECT_EQ(pin->width(), content->page_size.width());
    EXPECT_TRUE(pin->screen()->geometry().contains(pin->geometry())) << pin->height();
    EXPECT_GT(page->max_scroll(), 0);

    // Never drawn at the page's height: the rows around the window, at any zoom.
    const double dpr = pin->devicePixelRatioF();
    // There is no band until the first rows have been drawn, so its size can be read only after
    // this wait.
    ASSERT_TRUE(wait_until([&] { return page->drawn_band() != nullptr; }));
    // The limit follows the window and not the page: a window 1,000 pixels high at ratio 1 allows
    // 2,001 rows, however many lines the text has. The 1 leaves room for rounding.
    EXPECT_LE(page->drawn_pixels().height(), 2 * pin->height() * dpr + 1);
    EXPECT_LE(shown(pin).height(), 2 * pin->height() * dpr + 1);
    pin->zoom_to(2.0, 0, 0);
    const int wide = qRound(content->page_size.width() * 2 * dpr);
    // The width tells that the rows for the new zoom have arrived. Before that the old band would
    // be measured against the new limit.
    ASSERT_TRUE(wait_until([&] { return page->drawn_pixels().width() == wide; })) << page->drawn_pixels().width();
    // At this zoom the allowance is the window's own rows plus 768 above and 768 below. A window
    // of 1,000 pixels may have 2,538 rows drawn, with 2 of them for rounding.
    EXPECT_LE(page->drawn_pixels().height(), pin->height() * dpr + 2 * 768 + 2);
    // Its picture would be taller than a PNG can be: the image copy says so, and puts no cut
    // picture on the clipboard.
    QGuiApplication::clipboard()->clear();
    pin->parts().output->copy_image();
    // The zoom of 2 is left out on purpose, because a copied picture has the page's 100 % size
    // times the device ratio.
    const qint64 tall = std::llround(content->page_size.height() * dpr);
    // Makes sure the page really is over the limit, or the refusal below would not be tested. At
    // ratio 1, 80,000 lines pass a million pixels once each takes more than 12.5.
    ASSERT_GT(tall, 1'000'000);
    const QString told = closed_message();
    // Both numbers are written as the current locale groups digits, so they are formatted the same
    // way here instead of being spelled out.
    EXPECT_TRUE(told.contains(QLocale().toString(tall)) && told.contains(QLocale().toString(1'000'000)) &&
                told.contains(QStringLiteral("PNG")))
        << told.toStdString();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    // TARGETS is the X11 request for the list of formats a clipboard owner offers. An empty answer
    // means that nothing at all was put there, not merely no image.
    EXPECT_EQ(read_clipboard(QStringLiteral("TARGETS"), 2000), QByteArray());

    // Every copy carries the whole text.
    struct Copy {
        const char* name;
        std::function<void()> run;
    };
    // The text layer is built for the rows around the window, so a copy that merely joined its
    // lines would be short. Each way of copying has to reach the full text, Select All included.
    const Copy copies[] = {
        {"copy plain text", [&] { page->copy_plain_text(); }},
        {"copy all text", [&] { pin->parts().recognition->copy_all_text(); }},
        {"Select All, then the copy key",
         [&] {
             QTest::keyClick(pin->context().view, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(pin->context().view, Qt::Key_C, Qt::ControlModifier);
         }},
        {"Select All, then the copy row",
         [&] {
             QTest::keyClick(pin->context().view, Qt::Key_A, Qt::ControlModifier);
             pin->parts().output->copy_content();
         }},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        // All four copies give the same text, so without clearing, each later one would pass on
        // what the one before it left.
        QGuiApplication::clipboard()->clear();
        copy.run();
        ASSERT_TRUE(wait_until([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
        EXPECT_EQ(QGuiApplication::clipboard()->text().size(), text.size());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of several
        // megabytes; the size check above it gives the useful number.
        EXPECT_TRUE(QGuiApplication::clipboard()->text() == text);
    }
    // So does a drag out of the selection Select All made.
    QTest::keyClick(pin->context().view, Qt::Key_A, Qt::ControlModifier);
    const OcrTextBlock& shown_line = pin->context().ocr->layout()->blocks.front();
    // The line's bounds are in scene coordinates and the drag takes a screen position, hence the
    // way through the view and its viewport. The point must lie on selected text for the selection
    // to be what is dragged.
    const QPoint over =
        pin->context().view->viewport()->mapToGlobal(pin->context().view->mapFromScene(shown_line.bounds.center()));
    const PinDragOut drag = prepare_pin_drag_out(pin->context(), over);
    EXPECT_TRUE(drag.content.text == text) << drag.content.text.size();
}

// A page taller than its window leaves whole, wherever the window stands over it: the copied and
// the quick-saved picture are the page drawn at once, its bands meeting without a seam.
TEST_F(TextPins, ThePicturesOfATallPageHoldTheWholePage)
{
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("line %1 of a tall page").arg(i);
    PinWindow* pin = text_pin(lines.join(QLatin1Char('\n')));
    ASSERT_NE(pin, nullptr);
    const PinTextContent* content = pin->context().content->text();
    TextPinContent* page = pin->context().content->text_page();
    ASSERT_GT(page->max_scroll(), 0);
    const double dpr = pin->devicePixelRatioF();
    const QSize whole = whole_text_page_pixels(content->page_size, dpr);
    // A page higher than two output bands needs at least three, so the compared pictures contain
    // two or more seams.
    ASSERT_GT(whole.height(), 2 * TEXT_PAGE_OUTPUT_BAND_PIXELS);
    // Drawing all rows in one call gives a reference without seams. It is turned into RGB32
    // because comparing two QImages also compares their formats.
    const QImage drawn_at_once =
        draw_text_rows(*content->source, 0, content->page_size.height(), content->page_size, dpr, false)
            .image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn_at_once.size(), whole);
    // Halfway down, neither the top nor the end of the page is in the window, so a picture taken
    // from the shown rows would differ from the whole.
    page->scroll_to(page->max_scroll() / 2);

    QGuiApplication::clipboard()->clear();
    pin->parts().output->copy_image();
    QImage copied;
    // The picture is stored by the same poll that tests it, so the one compared below is the one
    // that was found. A page this tall gets a larger limit than the other waits.
    ASSERT_TRUE(wait_until([&] { return !(copied = read_clipboard_png()).isNull(); }, 20000));
    EXPECT_EQ(copied.size(), whole);
    EXPECT_TRUE(copied == drawn_at_once);

    QTemporaryDir saves;
    settings_store()->set_save_path_override(saves.path());
    pin->parts().output->quick_save();
    // The override is taken back straight after the save and before any check can leave the test;
    // later saves would otherwise aim at a folder that is deleted with this test.
    settings_store()->set_save_path_override(QString());
    const QStringList names = QDir(saves.path()).entryList(QDir::Files);
    // The folder is listed without waiting, so quick_save must have written its file by the time
    // it returns, and exactly one.
    ASSERT_EQ(names.size(), 1);
    const QImage saved = QImage(QDir(saves.path()).filePath(names.first())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), whole);
    EXPECT_TRUE(saved == drawn_at_once);
}

TEST_F(TextPins, TheBareWheelScrollsATallPageAndTheBoundWheelsKeepTheirMeaning)
{
    PinWindow* pin = tall_text_pin();
    ASSERT_NE(pin, nullptr);
    TextPinContent* page = pin->context().content->text_page();
    ASSERT_GT(page->max_scroll(), 0);
    // Sends the event straight to the pin, so its effect can be checked on the next line without
    // waiting. Qt counts 120 for one notch of the wheel, and a negative value turns it down the
    // page.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        const QPointF inside(pin->width() / 2.0, pin->height() / 2.0);
        QWheelEvent event(inside, pin->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pin, &event);
    };
    wheel(Qt::NoModifier, -120);
    EXPECT_GT(page->scroll_position(), 0) << "the wheel scrolled the page";
    EXPECT_DOUBLE_EQ(pin->zoom_scale(), 1.0) << "and did not zoom it";
    const double scrolled = page->scroll_position();
    wheel(Qt::ControlModifier, -120);
    EXPECT_LT(pin->pin_opacity(), 1.0);
    wheel(Qt::AltModifier, 120);
    EXPECT_GT(pin->zoom_scale(), 1.0);
    // The zoom has changed and the position has not, so scrolling is counted in units of the page
    // and not of the zoomed window.
    EXPECT_DOUBLE_EQ(page->scroll_position(), scrolled) << "a bound wheel does not scroll";
    // The bar and thumbnail checks that follow expect the pin at 100 %.
    pin->reset_size();

    // The bar's thumb dragged down the track takes the page with it, and the pin stays.
    TextPinScrollBar* bar = page->scroll_bar();
    ASSERT_TRUE(bar && bar->isVisible());
    page->scroll_to(0);
    const QPoint pin_at = pin->pos();
    const QPointF grip = bar->thumb().center();
    // The thumb's own height is taken off the track: what remains is the way it can travel, and
    // that way stands for the whole of max_scroll.
    const double room = bar->height() - bar->thumb().height();
    const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip + QPointF(0, room / 4), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip + QPointF(0, room / 4), Qt::NoButton);
    // A quarter of the way moves a quarter of the page. The tolerance is what one pixel of the bar
    // is worth, plus 1: with 36,000 to scroll and 600 to travel, 150 pixels give 9,000, within 61.
    EXPECT_NEAR(page->scroll_position(), page->max_scroll() / 4, page->max_scroll() / room + 1);
    EXPECT_EQ(pin->pos(), pin_at);

    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(pin, &end);
    EXPECT_DOUBLE_EQ(page->scroll_position(), page->max_scroll());
    // The position is already at its maximum, so this notch must be swallowed: neither scrolled
    // further nor passed on as a zoom.
    wheel(Qt::NoModifier, -120);
    EXPECT_DOUBLE_EQ(page->scroll_position(), page->max_scroll()) << "the end stays the end";
    EXPECT_DOUBLE_EQ(pin->zoom_scale(), 1.0) << "a wheel past the end does not zoom";

    // A thumbnail shows no page: its keys leave the page where it stood.
    const QSize full = pin->size();
    pin->parts().thumbnail->toggle();
    ASSERT_TRUE(pin->context().modes.thumbnail);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(pin, &home);
    EXPECT_DOUBLE_EQ(page->scroll_position(), page->max_scroll()) << "Home scrolled a thumbnail's page";
    pin->parts().thumbnail->toggle();
    ASSERT_FALSE(pin->context().modes.thumbnail);
    // The thumbnail's own notice can still reach Qt after the way back was asked for.
    ASSERT_TRUE(wait_until([&] { return pin->size() == full && placed_as_on_server(pin); }))
        << pin->width() << "x" << pin->height() << ", " << places_seen(pin);

    // The window shows the page's last rows, and its text layer their lines.
    const PinTextContent* content = pin->context().content->text();
    // The band is drawn some time after the scroll. Only when its first row plus its row count
    // reaches the page height does it include the last rows, and then the text layer can be read.
    ASSERT_TRUE(wait_until([&] {
        const TextPageBand* band = page->drawn_band();
        return band && band->top + band->rows == content->page_size.height();
    }));
    const OcrTextLayout* lines = pin->context().ocr->layout();
    ASSERT_TRUE(lines && !lines->blocks.empty());
    EXPECT_EQ(lines->blocks.back().text, QStringLiteral("line 1999 of the history item"));
    // Line positions are relative to the window, so lines far above it would have large negative
    // tops. The layer may begin with a line partly out of sight, but not with the start of the
    // page.
    EXPECT_GT(lines->blocks.front().bounds.top(), -30);

    const double dpr = pin->devicePixelRatioF();
    // Drawn from the content alone at the same position, this is what the window ought to show,
    // without its border and scroll bar.
    const QImage expected = content->render_view(page->scroll_position(), pin->context().base_size, dpr)
                                .convertToFormat(QImage::Format_RGB32);
    const QImage grabbed = pin->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), expected.size());
    // Inside the border, left of the scroll bar.
    const QRect inside = QRect(QPoint(0, 0), grabbed.size()).adjusted(4, 4, -16, -4);
    int differing = 0;
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            differing += std::abs(qGray(grabbed.pixel(x, y)) - qGray(expected.pixel(x, y))) > 32;
            // Counts the dark pixels of the expected picture. Without any, a blank window would
            // match a blank page and the comparison would prove nothing.
            ink += qGray(expected.pixel(x, y)) < 100;
        }
    EXPECT_GT(ink, 0);
    // One pixel in 200 may differ by more than 32 grey levels. For an area of 400 by 800 that is
    // fewer than 1,600, while rows shifted by a line would differ over much of the text.
    EXPECT_LT(differing, inside.width() * inside.height() / 200) << "the shown rows are the page's last";
}

TEST_F(TextPins, AWheelOverATallPageScrollsItAndTheLinesStillShownStaySelected)
{
    // This test moves the real pointer through the X server, so events take the way a user's would
    // and every step has to be waited for.
    X11Driver driver;
    ASSERT_TRUE(driver.ok());
    PinWindow* pin = tall_text_pin();
    ASSERT_NE(pin, nullptr);
    TextPinContent* page = pin->context().content->text_page();
    PinOCRManager* ocr = pin->context().ocr;
    ASSERT_TRUE(wait_until([&] { return page->drawn_band() != nullptr; }));
    // The drag is reckoned from where Qt has the new pin.
    ASSERT_TRUE(wait_placed(pin)) << places_seen(pin);
    CanvasView* view = pin->context().view;
    const auto move = [&](QPointF scene) {
        const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(scene));
        driver.move_to(global.x(), global.y());
        driver.sync();
        // The next press lands wherever the pointer is, so a move counts as done only when Qt
        // reports the pointer at the wanted point.
        return wait_until([&] { return QCursor::pos() == global; }, 5000);
    };
    const std::vector<OcrTextBlock>& lines = ocr->layout()->blocks;
    ASSERT_GT(lines.size(), 6u);
    const QRectF from = lines[1].bounds;
    const QRectF to = lines[5].bounds;
    ASSERT_TRUE(move(QPointF(from.left() + 1, from.center().y())));
    driver.button(1, true);
    // The pointer goes in steps so that the view sees a drag and not one jump. From height 30 to
    // 110 it stops at 54, 78 and 110.
    for (const double t : {0.3, 0.6, 1.0})
        ASSERT_TRUE(move(QPointF(from.left() + 1 + (to.right() - 1 - from.left() - 1) * t,
                                 from.center().y() + (to.center().y() - from.center().y()) * t)));
    driver.button(1, false);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return ocr->selected_text().contains(QLatin1String("line 5 of")); }))
        << ocr->selected_text().toStdString();
    EXPECT_TRUE(ocr->selected_text().startsWith(QLatin1String("line 1 of")));

    // The wheel as the pointer turns it: button 5 is a notch down.
    ASSERT_TRUE(move(QPointF(pin->context().base_size.width() / 2.0, pin->context().base_size.height() / 2.0)));
    driver.button(5, true);
    driver.button(5, false);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return page->scroll_position() > 0; }));
    EXPECT_DOUBLE_EQ(pin->zoom_scale(), 1.0);
    // The first lines went up out of the window with their selection; the others keep theirs.
    EXPECT_TRUE(wait_until([&] {
        const QString selected = ocr->selected_text();
        return !selected.contains(QLatin1String("line 1 of")) && selected.contains(QLatin1String("line 3 of")) &&
               selected.contains(QLatin1String("line 5 of"));
    })) << ocr->selected_text().toStdString();
}

TEST_F(TextPins, TheMenuOffersFormattingToRichTextPinsAndTransformsToImagePins)
{
    PinWindow* rich = text_pin(QStringLiteral("Big and small words"), kRich, true);
    PinWindow* plain = text_pin(QStringLiteral("plain words"));
    // The sides differ so that a quarter turn shows in the window size: 200 by 100 becomes 100 by
    // 200.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    PinWindow* image = PinManager::instance()->create_pin(picture, QPoint(100, 100), settings_store());
    ASSERT_TRUE(rich && plain && image);

    const auto rows = [](PinWindow* pin) {
        QMenu menu;
        PinContextMenu(&pin->parts()).add_menu_items(&menu, pin_menu_state(pin->parts()));
        return row_texts(menu);
    };
    // Each pin's whole menu is the table's rows its state shows.
    for (PinWindow* pin : {rich, plain, image}) {
        const PinMenuState state = pin_menu_state(pin->parts());
        EXPECT_EQ(rows(pin), pin_menu::expected(state));
    }
    const QStringList rich_rows = rows(rich);
    EXPECT_TRUE(rich_rows.contains(QStringLiteral("Keep text formatting")));
    // The rows are joined to search inside each of them, as contains() on the list would find only
    // a row with exactly this text.
    EXPECT_FALSE(rich_rows.join(QLatin1Char(',')).contains(QLatin1String("Pin as text")));
    EXPECT_FALSE(rich_rows.contains(QStringLiteral("Image transform")));
    EXPECT_FALSE(rows(plain).contains(QStringLiteral("Keep text formatting")));

    QMenu menu;
    PinContextMenu(&image->parts()).add_menu_items(&menu, pin_menu_state(image->parts()));
    const QStringList image_rows = row_texts(menu);
    EXPECT_TRUE(image_rows.contains(QStringLiteral("Image transform")));
    EXPECT_FALSE(image_rows.contains(QStringLiteral("Keep text formatting")));
    // The position among the row texts is used as the position among the actions, so row_texts
    // must give one entry for each action, in the menu's order.
    QMenu* transforms = menu.actions()[image_rows.indexOf(QStringLiteral("Image transform"))]->menu();
    ASSERT_NE(transforms, nullptr);
    EXPECT_EQ(row_texts(*transforms), pin_menu::TRANSFORMS);
    transforms->actions()[0]->trigger();
    EXPECT_EQ(image->context().transform.rotation, 90);
    EXPECT_EQ(image->size(), QSize(100, 200));

    QMenu rich_menu;
    PinContextMenu(&rich->parts()).add_menu_items(&rich_menu, pin_menu_state(rich->parts()));
    for (QAction* action : rich_menu.actions())
        if (action->text() == QLatin1String("Keep text formatting")) {
            EXPECT_TRUE(action->isChecked());
            action->trigger();
        }
    // This also catches a missing row: the loop would then trigger nothing, and no job would be
    // running.
    EXPECT_TRUE(rich->context().content->text_page()->relayout_running());
    ASSERT_TRUE(wait_until([&] { return !rich->context().content->text_page()->relayout_running(); }));
    EXPECT_FALSE(rich->context().content->text()->is_rich);
}

TEST_F(TextPins, AnEmptyTextMakesAPinWithNothingToSelect)
{
    PinWindow* pin = text_pin(QString());
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->context().content->text()->text_layout.blocks.empty());
    // Without any text to measure, the page still has a width, so the pin remains a window that
    // can be seen and closed.
    EXPECT_EQ(pin->size().width(), 32);
    pin->parts().recognition->copy_all_text();
    EXPECT_EQ(pin->context().indicator->text(), QStringLiteral("No text was recognized"));
}

TEST_F(TextPins, DraggingOutOffersTheTextAsATextFileAndARichPinsHtml)
{
    PinWindow* rich = text_pin(QStringLiteral("Big and small words"), kRich, true);
    ASSERT_NE(rich, nullptr);
    // Nothing is selected, so the drag offers the whole text and not a part of it.
    PinDragOut drag = prepare_pin_drag_out(rich->context(), rich->geometry().center());
    EXPECT_EQ(drag.content.text, QStringLiteral("Big and small words"));
    EXPECT_FALSE(drag.content.image.valid());
    ASSERT_EQ(drag.content.file_producers.size(), 1u);
    EXPECT_TRUE(drag.content.file_producers.front().first.endsWith(QLatin1String(".txt")));
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("words.txt"));
    // The producer pairs a file name with a function that writes to the path it is given and says
    // whether it succeeded. Nothing is written until it is called, here with a name other than the
    // offered one.
    ASSERT_TRUE(drag.content.file_producers.front().second(path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Big and small words"));
    ASSERT_TRUE(drag.content.html.valid());
    EXPECT_TRUE(drag.content.html.get().contains(QLatin1String("Big")));
}

// A text pin draws its control characters by their signs, and what a user drags a selection
// over and copies, by key or by dragging it out, is the text's own characters.
TEST_F(TextPins, ASelectionAcrossControlCharactersCopiesTheCharactersThemselves)
{
    const QString text = QStringLiteral("pin \u0003one\u009Btwo\u007F end");
    PinWindow* pin = text_pin(text);
    ASSERT_NE(pin, nullptr);
    PinOCRManager* ocr = pin->context().ocr;
    ASSERT_TRUE(wait_until([&] { return ocr->layout() != nullptr && !ocr->layout()->blocks.empty(); }));
    // A copy, so the character positions used for the drag stay put even if the layout is replaced
    // meanwhile.
    const OcrTextBlock line = ocr->layout()->blocks.front();
    // The line holds the real characters although signs are drawn for them. A copy could not give
    // them back if the signs had replaced them here.
    ASSERT_EQ(line.text, text);
    CanvasView* view = pin->context().view;
    // Character positions run along the line's own frame. They are mapped to the image and then to
    // the view, at half the line's height so that the point lies on the text.
    const auto at = [&](double x) {
        return view->mapFromScene(line.frame.to_image().map(QPointF(x, line.frame.height / 2)));
    };
    // The drag is sent to the pin's view: another test's window on the shared desktop may lie
    // over the pin, in the way of the pointer.
    const auto send = [&](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(point), QPointF(view->viewport()->mapToGlobal(point)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    };
    // From the start of U+0003 (character 4) to the end of U+007F (character 12).
    const double from = (line.char_left[4] + line.char_center[4]) / 2;
    // Each end lies halfway between a character's outer edge and its centre, so both characters
    // are clearly taken in. With a left edge at 40 and a centre at 44, the drag starts at 42.
    const double to = (line.char_center[12] + line.char_right[12]) / 2;
    send(QEvent::MouseButtonPress, at(from), Qt::LeftButton);
    for (const double t : {0.3, 0.6, 1.0})
        send(QEvent::MouseMove, at(from + (to - from) * t), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(to), Qt::NoButton);
    const QString selected = QStringLiteral("\u0003one\u009Btwo\u007F");
    ASSERT_TRUE(wait_until([&] { return ocr->selected_text() == selected; }, 5000))
        << visible_control_characters(ocr->selected_text()).toStdString();

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(wait_until([&] { return QGuiApplication::clipboard()->text() == selected; }))
        << visible_control_characters(QGuiApplication::clipboard()->text()).toStdString();
    // The middle of the dragged stretch lies on the selection, so the drag offers the selected
    // characters and not the whole line.
    const PinDragOut drag = prepare_pin_drag_out(pin->context(), view->viewport()->mapToGlobal(at((from + to) / 2)));
    EXPECT_EQ(drag.content.text, selected);
}

// The drop asks for the HTML when it happens; a pin closed meanwhile offers none.
TEST_F(TextPins, ARichPinsHtmlAskedForAfterThePinClosedIsEmpty)
{
    PinWindow* rich = text_pin(QStringLiteral("Big and small words"), kRich, true);
    ASSERT_NE(rich, nullptr);
    PinDragOut drag = prepare_pin_drag_out(rich->context(), rich->geometry().center());
    ASSERT_TRUE(drag.content.html.valid());
    // Turns null when the window is destroyed. Waiting for that, and not just for it to be hidden,
    // makes sure the HTML is asked for when there is no pin left to ask.
    QPointer<PinWindow> gone(rich);
    rich->close_pin();
    ASSERT_TRUE(wait_until([&] { return gone.isNull(); }));
    EXPECT_TRUE(drag.content.html.get().isEmpty());
}

} // namespace
} // namespace velqa::test
