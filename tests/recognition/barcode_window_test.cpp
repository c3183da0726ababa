// The barcode result window and the two ways a scan reaches the user (direct copy or window),
// on the test desktop.
#include "core/logger.h"
#include "recognition/barcode_result_window.h"
#include "recognition/code_card.h"
#include "recognition/code_image_view.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/rendered_codes.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/log_capture.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/toast.h"
#include "ui/ui_scale_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace velqa;
using velqa::test::wait_until;

namespace {

// Loads a picture from the source tree, so the result does not depend on the working directory. A
// file that cannot be read gives a null QImage, not an error.
QImage code_picture(const char* name)
{
    return QImage(test::source_dir() + QStringLiteral("/tests/recognition/codes/") + QLatin1String(name));
}

// Builds a reader result by hand. QPolygonF(rect) is a closed outline of five points: {0, 0, 10,
// 10} gives the four corners and then (0, 0) again.
BarcodeResult code(const char* text, QRectF rect)
{
    return {QString::fromUtf8(text), QStringLiteral("QRCode"), QPolygonF(rect)};
}

// The fill is needed because a new QImage holds uninitialised pixels, which a scan or a comparison
// of drawings could pick up.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Collects the shown top-level widgets of one class. Hidden ones are left out, so a window that
// was built but not yet shown does not count. The pointers are borrowed and hold only until the
// event loop or a test deletes the widget.
template <typename T> QList<T*> visible_top_levels()
{
    QList<T*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            out << t;
    }
    return out;
}

class BarcodeWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // Both objects are static so that they outlive the tests using the manager. The directory
        // is made first and therefore destroyed last, so the settings can still write their file
        // when they go.
        static QTemporaryDir dir;
        static QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        ToolSettingsManager::instance(&store);
    }

    // Removes windows and boxes that a test left when an ASSERT ended it early, so they do not
    // count in the next test. Windows from open() are gone by now, because their unique_ptr is a
    // local of the test body. topLevelWidgets() returns its own list, which the deletions do not
    // change under the loop.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<BarcodeResultWindow*>(w) || qobject_cast<StandardDialog*>(w))
                delete w;
        }
    }

    std::unique_ptr<BarcodeResultWindow> open(const QImage& image, const std::vector<BarcodeResult>& codes)
    {
        auto window = std::make_unique<BarcodeResultWindow>(image, codes);
        // The unique_ptr owns the window. With the attribute left on, closing the window would
        // delete it and the pointer would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // Sizes and positions are read by the callers, so the window has to be on screen first.
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
};

TEST_F(BarcodeWindowTest, PresentCopiesASingleCodeOnlyWhenAsked)
{
    struct Case {
        const char* name;
        std::vector<BarcodeResult> codes;
        bool copy_single;
        bool window;
    };
    const Case cases[] = {
        {"one code, copy on", {code("velqa-123", {0, 0, 10, 10})}, true, false},
        {"one code, copy off", {code("one", {0, 0, 10, 10})}, false, true},
        {"two codes, copy on", {code("a", {0, 0, 10, 10}), code("b", {20, 0, 10, 10})}, true, true},
        {"no code, copy on", {}, true, true},
    };
    for (const Case& c : cases) {
        // A known text tells the two outcomes apart: it must survive when a window opens and be
        // replaced when the single code is copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Toasts of earlier tests may still be on screen. They are remembered by pointer and
        // subtracted below, so only the toast of this case counts.
        const QList<Toast*> earlier = visible_top_levels<Toast>();
        QPointer<QWidget> shown = present_barcode_results(blank(120, 80), c.codes, c.copy_single);
        EXPECT_EQ(shown != nullptr, c.window) << c.name;
        if (c.window) {
            EXPECT_TRUE(shown->isVisible()) << c.name;
            EXPECT_TRUE(shown->testAttribute(Qt::WA_DeleteOnClose)) << c.name;
            shown->close();
            // With WA_DeleteOnClose, close() only schedules the deletion. The QPointer turns null
            // once the event loop has carried it out, hence the wait.
            EXPECT_TRUE(wait_until([&] { return shown.isNull(); })) << c.name;
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("before")) << c.name;
            continue;
        }
        // The copy's first reader asks at once: its answer does not wait behind the toast, which
        // comes once the event loop has turned, beside the pointer.
        const auto new_toasts = [&] {
            QList<Toast*> toasts = visible_top_levels<Toast>();
            toasts.removeIf([&](Toast* t) { return earlier.contains(t); });
            return toasts;
        };
        // This has to stand before any step that may turn the event loop, since after a turn the
        // toast is allowed to be there.
        EXPECT_TRUE(new_toasts().isEmpty()) << c.name;
        EXPECT_EQ(test::read_clipboard(QStringLiteral("UTF8_STRING")), QByteArray("velqa-123")) << c.name;
        // An ASSERT, because the lines below take back() of the list, which must not be empty.
        ASSERT_TRUE(wait_until([&] { return !new_toasts().isEmpty(); })) << c.name;
        const QList<Toast*> toasts = new_toasts();
        EXPECT_EQ(toasts.size(), 1) << c.name;
        EXPECT_EQ(toasts.back()->shown_text(), QLatin1String("Copied: velqa-123"));
        EXPECT_EQ(toasts.back()->anchor(), QCursor::pos());
        EXPECT_TRUE(toasts.back()->fade_scheduled());
        EXPECT_TRUE(visible_top_levels<BarcodeResultWindow>().isEmpty());
    }
}

TEST_F(BarcodeWindowTest, SummaryCardsAndLinksFollowTheCodes)
{
    // The third text is a link with a space at both ends. It must still get a link button, while
    // its card shows the text with the spaces kept.
    const std::vector<BarcodeResult> three = {code("A", {10, 10, 40, 40}), code("B", {60, 10, 40, 40}),
                                              code(" https://example.org ", {10, 60, 40, 40})};
    auto window = open(blank(200, 120), three);
    EXPECT_EQ(window->summary()->text(), QLatin1String("Found 3 code(s)"));
    ASSERT_EQ(window->cards().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(window->cards()[i]->index(), int(i));
        EXPECT_EQ(window->cards()[i]->text_field()->toPlainText(), three[i].text);
        EXPECT_EQ(window->cards()[i]->link_button() != nullptr, i == 2) << i;
    }
    // The text field grows to its whole text: nothing is scrolled away.
    CodeText* text = window->cards()[0]->text_field();
    // The document height is a fraction, and int() drops the part below one pixel: for 34.6 a
    // field of 34 pixels is enough.
    EXPECT_GE(text->height(), int(text->document()->size().height()));

    auto empty = open(blank(200, 120), {});
    EXPECT_EQ(empty->summary()->text(), QLatin1String("No QR code or barcode found"));
    EXPECT_TRUE(empty->cards().empty());
    // Only the content of the scroll area is searched, so captions elsewhere in the window do not
    // disturb the count of one.
    const QList<CaptionLabel*> captions = empty->scroll_area()->widget()->findChildren<CaptionLabel*>();
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0]->text(), QLatin1String("Make sure the whole code is inside the selection."));
}

TEST_F(BarcodeWindowTest, HoverLinksCardsAndOutlines)
{
    // The first two outlines overlap: the earlier code wins there.
    const std::vector<BarcodeResult> codes = {code("first", {10, 10, 60, 60}), code("second", {40, 40, 60, 60}),
                                              code("third", {150, 10, 30, 30})};
    auto window = open(blank(200, 120), codes);
    CodeImageView* view = window->image_view();
    // The points below are in image coordinates. This transform carries them into the view, so the
    // test holds whatever size and offset the image is drawn at.
    const QTransform t = view->image_transform();

    struct Point {
        QPointF image;
        int code;
    };
    // The first two squares share the area from (40, 40) to (70, 70). So (50, 50) lies in both and
    // gives 0, (90, 90) only in the second and gives 1, (160, 20) in the third and gives 2, and
    // (120, 110) in none, which is -1.
    const Point points[] = {{{50, 50}, 0}, {{90, 90}, 1}, {{160, 20}, 2}, {{120, 110}, -1}};
    for (const Point& p : points) {
        const QPointF at = t.map(p.image);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move before it returns, so the hovered index can be read at once
        // and the real pointer stays where it is.
        QApplication::sendEvent(view, &move);
        EXPECT_EQ(view->hovered_index(), p.code);
        // Going through the whole list also proves that the card of the previous point has lost
        // its mark.
        for (CodeCard* card : window->cards())
            EXPECT_EQ(card->property("active").toBool(), card->index() == p.code) << p.code;
    }

    // The other direction: a card's signal must reach the view and come back as the card's mark.
    // The value -1 stands for no card and clears both.
    emit window->cards()[1]->hovered(1);
    EXPECT_EQ(view->hovered_index(), 1);
    EXPECT_TRUE(window->cards()[1]->property("active").toBool());
    emit window->cards()[1]->hovered(-1);
    EXPECT_EQ(view->hovered_index(), -1);
    EXPECT_FALSE(window->cards()[1]->property("active").toBool());
}

TEST_F(BarcodeWindowTest, ImageIsCentredAndNeverEnlarged)
{
    auto window = open(blank(60, 40), {});
    CodeImageView* view = window->image_view();
    const QTransform t = view->image_transform();
    EXPECT_EQ(t.m11(), 1.0);
    // Half of the free space lies on either side: in a view 501 wide, a 60 wide image starts at
    // 220.5. Dividing by 2.0 keeps that half pixel, which integer division would lose.
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF((view->width() - 60) / 2.0, (view->height() - 40) / 2.0));

    auto large = open(blank(6000, 3000), {});
    const QRectF drawn = large->image_view()->image_transform().mapRect(QRectF(0, 0, 6000, 3000));
    // Half a pixel is allowed for rounding in the scaled size.
    EXPECT_LE(drawn.width(), large->image_view()->width() + 0.5);
    EXPECT_LE(drawn.height(), large->image_view()->height() + 0.5);
}

// The view keeps its scaled image between paints: after a resize, and around hover, it must draw
// what a view made at that size draws.
TEST_F(BarcodeWindowTest, ImageViewDrawsLikeAFreshViewAfterResizesAndHover)
{
    // Fine stripes and a gradient: a picture scaled for another size, or not smoothed, differs.
    QImage picture(900, 600, QImage::Format_RGB32);
    // Red climbs by 7 a column and wraps at 256, green steps through 0, 120 and 240 along the
    // diagonals, and blue grows from 0 in the top row to 254 in the last, so a shift or a wrong
    // scale in either direction changes pixels.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, ((x + y) % 3) * 120, y * 255 / picture.height()));
    const std::vector<BarcodeResult> codes = {code("a", QRectF(100, 100, 200, 200))};
    const auto drawn = [](CodeImageView& view) {
        QImage out(view.size(), QImage::Format_ARGB32_Premultiplied);
        // Pixels the view does not paint stay transparent, so the comparison also notices a part
        // left undrawn.
        out.fill(Qt::transparent);
        view.render(&out);
        return out;
    };
    struct Case {
        const char* name;
        QSize first, then;
        int hovered;
    };
    // The first three cases change the size between two paints, so the kept image no longer fits.
    // The last keeps the size and changes only the hover, where the kept image may be used again
    // but the outline must still follow.
    const Case cases[] = {
        {"smaller", {600, 420}, {320, 250}, -1},
        {"larger", {320, 250}, {700, 460}, -1},
        {"other aspect", {600, 300}, {300, 600}, -1},
        {"hovered at the same size", {500, 360}, {500, 360}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeImageView view(picture, codes);
        view.resize(c.first);
        // This drawing is thrown away. It makes the view keep an image for the first size; without
        // it the view would be as fresh as the one it is compared with.
        drawn(view);
        view.resize(c.then);
        view.set_hovered_index(c.hovered);
        CodeImageView fresh(picture, codes);
        fresh.resize(c.then);
        fresh.set_hovered_index(c.hovered);
        EXPECT_EQ(drawn(view), drawn(fresh));
    }
}

TEST_F(BarcodeWindowTest, FitsBetweenItsMinimumAndEightyPercentOfTheScreen)
{
    auto small = open(blank(50, 50), {});
    // The window opens on the monitor under the pointer, which other desktop tests may move, and
    // the window learns its new screen later: the monitor it stands on is the one to compare with.
    // Its geometry, not its frame: the frame of a frameless window is known only once the window
    // manager has answered, and until then it reads 1 x 1.
    QScreen* screen = QGuiApplication::screenAt(small->geometry().center());
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // An image of 50 x 50 needs far less room, so the window stands at its minimum.
    EXPECT_EQ(small->size(), QSize(dialog_px(640), dialog_px(420)));
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels, and an
    // odd and an even width cannot share the same centre.
    EXPECT_LE(std::abs(small->geometry().center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(small->geometry().center().y() - available.center().y()), 1);

    auto large = open(blank(10000, 8000), {});
    QScreen* large_screen = QGuiApplication::screenAt(large->geometry().center());
    ASSERT_NE(large_screen, nullptr);
    const QRect large_available = large_screen->availableGeometry();
    // The product is cut, not rounded: a width of 1366 gives 1092.8 and so 1092.
    EXPECT_EQ(large->size(), QSize(int(large_available.width() * 0.8), int(large_available.height() * 0.8)));
}

TEST_F(BarcodeWindowTest, CopyButtonCopiesAndSaysSoForAWhile)
{
    auto window = open(blank(100, 100), {code("card text", {0, 0, 50, 50})});
    PushButton* copy = window->cards()[0]->copy_button();
    copy->click();
    // click() runs the connected slots before it returns, so the clipboard and the new label are
    // checked without a wait. Only the return to the old label needs time.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("card text"));
    EXPECT_EQ(copy->text(), QLatin1String("Copied"));
    EXPECT_TRUE(wait_until([&] { return copy->text() == QLatin1String("Copy"); }, 5000));
}

TEST_F(BarcodeWindowTest, OpenLinkSaysWhetherTheDesktopTookTheLink)
{
    // Counts the visible boxes with the failure title, so other dialogs do not matter. It is
    // called afresh each time because boxes come and go.
    const auto failure_boxes = [] {
        QList<StandardDialog*> boxes;
        for (StandardDialog* box : visible_top_levels<StandardDialog>())
            if (box->windowTitle() == QLatin1String("Could not open the link"))
                boxes << box;
        return boxes;
    };
    // A handler that found no browser writes a long report on its error output, lines of paths
    // with no space to wrap at.
    const QString output = QStringLiteral("/usr/bin/xdg-open: 882: www-browser: not found ").repeated(60) +
                           QStringLiteral("/nothing/to/break/at/").repeated(40);
    struct Case {
        const char* name;
        const char* reason; // what the handler answered; empty when it took the link
    };
    for (const Case c :
         {Case{"taken", ""}, Case{"nothing opens it", "xdg-open ended with code 4 (the action failed)"}}) {
        SCOPED_TRACE(c.name);
        // An empty reason gives a default LinkFailure, whose empty() means that the link was taken
        // and picks the branch below.
        const platform::LinkFailure failure =
            std::string(c.reason).empty() ? platform::LinkFailure{} : platform::LinkFailure{c.reason, output};
        QList<QUrl> opened;
        // Takes the place of the desktop's handler: it notes the link and answers before click()
        // returns. It holds references to locals of this round, so it has to be reset with
        // set_link_opener({}) before they go out of scope.
        set_link_opener([&](const QUrl& url, std::function<void(const platform::LinkFailure&)> done) {
            opened << url;
            done(failure);
        });
        // Starts before the click, so that the report written during it is caught.
        test::LogCapture log;
        auto window = open(blank(100, 100), {code(" https://example.org/a ", {0, 0, 50, 50})});
        PrimaryPushButton* link = window->cards()[0]->link_button();
        ASSERT_NE(link, nullptr);
        link->click();
        // The code's text has a space at both ends; the address handed to the opener has none.
        EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/a"))}));
        if (failure.empty()) {
            set_link_opener({});
            EXPECT_EQ(link->text(), QLatin1String("Opened"));
            EXPECT_TRUE(wait_until([&] { return link->text() == QLatin1String("Open link"); }, 5000));
            EXPECT_TRUE(failure_boxes().isEmpty());
            continue;
        }
        EXPECT_EQ(link->text(), QLatin1String("Open link"));
        // One box of a message's width with the short reason and the link; the handler's report
        // is in the log.
        ASSERT_TRUE(wait_until([&] { return failure_boxes().size() == 1; }));
        StandardDialog* box = failure_boxes()[0];
        EXPECT_EQ(box->text_label->text(), failure.reason + QStringLiteral("\n\nhttps://example.org/a"));
        EXPECT_TRUE(box->text_label->isVisible());
        EXPECT_LE(box->width(), dialog_px(600));
        // Looks at the visible child widgets that have a text property, whatever their class. The
        // word looked for occurs in each repeated line of the report, so even a shortened report
        // would be found.
        for (const QWidget* part : box->findChildren<QWidget*>()) {
            if (part->isVisible() && part->property("text").isValid()) {
                EXPECT_FALSE(part->property("text").toString().contains(QLatin1String("www-browser")));
            }
        }
        EXPECT_TRUE(log.text().contains(output)) << "the handler's report goes to the log";

        // Clicked again while the box shows: still the one box.
        link->click();
        // Gives a second box the chance to appear before the boxes are counted. The opener has
        // then been asked twice, yet one box shows.
        QCoreApplication::processEvents();
        EXPECT_EQ(opened.size(), 2);
        EXPECT_EQ(failure_boxes().size(), 1);
        set_link_opener({});
        box->close();
        // processEvents() need not carry out deferred deletions, so they are delivered here by
        // name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(failure_boxes().isEmpty());
    }
}

TEST_F(BarcodeWindowTest, CheckBoxStoresTheSettingAtOnce)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    // The store is shared by the whole suite, so the test sets its own starting value before the
    // window reads it.
    settings->store_value(QStringLiteral("app/barcode_copy_single"), false);
    auto window = open(blank(100, 100), {});
    EXPECT_FALSE(window->copy_single_box()->isChecked());
    window->copy_single_box()->click();
    // Read straight after the click, with the window still open: the value must not wait for the
    // window to close.
    EXPECT_TRUE(settings->barcode_copy_single());
    window->copy_single_box()->click();
    EXPECT_FALSE(settings->barcode_copy_single());
}

// Without copy_single the window is built while the codes are read: it gets them all the same,
// and a refused image leaves no window of it behind.
TEST_F(BarcodeWindowTest, ScanLogsAndReportsARefusedImage)
{
    // A blank image has no code to copy, so both modes must end in a window with the same content.
    for (const bool copy_single : {true, false}) {
        test::LogCapture log;
        int closes = 0;
        // Counts its calls and checks the order: at the moment the editor closes, a result window
        // may exist but must not be visible.
        const auto close_editor = [&] {
            EXPECT_TRUE(visible_top_levels<BarcodeResultWindow>().isEmpty()) << "nothing shows before it";
            ++closes;
        };
        QPointer<QWidget> window = scan_barcodes(blank(160, 100), copy_single, close_editor);
        EXPECT_EQ(closes, 1) << copy_single;
        auto* result = qobject_cast<BarcodeResultWindow*>(window.data());
        ASSERT_NE(result, nullptr) << copy_single;
        EXPECT_TRUE(result->isVisible()) << copy_single;
        EXPECT_EQ(result->summary()->text(), QLatin1String("No QR code or barcode found")) << copy_single;
        EXPECT_EQ(result->scroll_area()->widget()->findChildren<CaptionLabel*>().size(), 1) << copy_single;
        EXPECT_TRUE(log.text().contains(QStringLiteral("Scan finished: 0 code(s) found"))) << log.text().toStdString();
        // The next part expects that no result window exists, so this one is deleted directly
        // instead of being closed.
        delete window.data();

        // The width of 70000 is over the limit of 65535 named in the message, while 4 rows keep
        // the image near one megabyte. Its pixels are left unset, as the size alone decides.
        EXPECT_EQ(scan_barcodes(QImage(70000, 4, QImage::Format_RGB32), copy_single, close_editor), nullptr);
        EXPECT_EQ(closes, 2) << copy_single << ": the editor closes for a refused image too";
        const QList<StandardDialog*> boxes = visible_top_levels<StandardDialog>();
        ASSERT_EQ(boxes.size(), 1) << copy_single;
        EXPECT_FALSE(boxes[0]->isModal());
        EXPECT_TRUE(boxes[0]->text_label->text().contains(QLatin1String("Maximum image width/height is 65535")));
        // All top-level widgets are searched, not just the visible ones, because a window built
        // ahead of the result would be hidden.
        const QWidgetList left = QApplication::topLevelWidgets();
        EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](QWidget* w) {
            return qobject_cast<BarcodeResultWindow*>(w) != nullptr;
        })) << copy_single;
        // The next round again expects exactly one box.
        delete boxes[0];
    }
}

// The resident's start paints a throwaway window offscreen: nothing shows and nothing stays.
TEST_F(BarcodeWindowTest, TheWarmUpShowsAndLeavesNoWindow)
{
    const qsizetype before = QApplication::topLevelWidgets().size();
    warm_up_barcode_result_window();
    const QWidgetList left = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                             [](QWidget* w) { return qobject_cast<BarcodeResultWindow*>(w) != nullptr; }));
    // At most as many as before, not equal: a widget that happens to go away meanwhile is no
    // failure.
    EXPECT_LE(left.size(), before);
}

TEST_F(BarcodeWindowTest, ScanOfOneRealCodeCopiesIt)
{
    QImage image = blank(200, 200);
    // The white page leaves a margin around the code. The painter is a temporary and ends with
    // this statement, so the image is no longer being painted on when it is scanned.
    QPainter(&image).drawImage(20, 20, code_picture("qr_velqa.png"));
    EXPECT_EQ(scan_barcodes(image, true), nullptr);
    EXPECT_EQ(test::read_clipboard(QStringLiteral("UTF8_STRING")), QByteArray("velqa-123"));
}

// Pictures on which the reader library of this version aborts the process when read with all
// its symbologies at once: the scan survives them and reads at least what zbarimg reads.
TEST_F(BarcodeWindowTest, ScanSurvivesPagesTheLibraryAbortsOnAndReadsWhatZbarReads)
{
    using test::qrencode;
    using test::zint;
    // Where a third argument is given, it is the text expected from the reader, which differs from
    // the data by the check digit: 590123412345 is read as 5901234123457.
    const std::vector<test::RenderedCode> mixed = {
        zint("EANX", "590123412345", "5901234123457"),
        zint("EANX", "400638133393", "4006381333931"),
        zint("CODE128", "VELQA-128-A"),
        zint("CODE128", "velqa code 128 b"),
        zint("CODE39", "VELQA39"),
        zint("CODE39", "CODE-39 TWO"),
        zint("C25INTER", "12345678"),
        zint("ITF14", "1540014128876", "15400141288763"),
        zint("CODABAR", "A123456B"),
        zint("CODABAR", "C98765D"),
        qrencode("https://example.org/one"),
        qrencode("velqa qr two"),
        qrencode("velqa qr three with more text in it"),
        zint("DATAMATRIX", "velqa-dm-1", nullptr, 4),
        zint("DATAMATRIX", "velqa data matrix two", nullptr, 4),
        zint("AZTEC", "velqa-aztec", nullptr, 4),
        zint("AZTEC", "velqa aztec two", nullptr, 4),
        zint("PDF417", "velqa-pdf417"),
        zint("PDF417", "velqa pdf417 two"),
        zint("CODE128", "LAST-20"),
    };
    std::vector<QImage> pictures;
    QStringList expected;
    for (const test::RenderedCode& c : mixed) {
        pictures.push_back(test::render(c));
        ASSERT_FALSE(pictures.back().isNull()) << c.command.join(u' ').toStdString();
        expected << QString::fromUtf8(c.text);
    }
    const QImage ean = test::render(zint("EANX", "590123412345", "5901234123457", 6));
    ASSERT_FALSE(ean.isNull());
    struct Case {
        const char* name;
        QImage page;
        QStringList expected;
    };
    const Case cases[] = {
        {"twenty mixed codes", test::lay_out(pictures, 5), expected},
        {"EAN-13 turned by 15 degrees", test::rotated(ean, 15), {QStringLiteral("5901234123457")}},
    };
    for (const Case& c : cases) {
        // Copying is off, so the page with the single EAN code opens a window too and its cards
        // can be read.
        QPointer<QWidget> shown = scan_barcodes(c.page, false);
        auto* window = qobject_cast<BarcodeResultWindow*>(shown.data());
        ASSERT_NE(window, nullptr) << c.name;
        std::vector<BarcodeResult> read;
        QStringList texts;
        for (const CodeCard* card : window->cards()) {
            // The cards give back only the text, so the symbology and the outline stay empty in
            // the results compared with zbarimg.
            read.push_back({card->text_field()->toPlainText(), QString(), QPolygonF()});
            texts << read.back().text;
        }
        // The expected texts may come in any order and among others, so each is only looked up.
        for (const QString& text : c.expected)
            EXPECT_TRUE(texts.contains(text))
                << c.name << ": " << text.toStdString() << " not in " << texts.join(u'|').toStdString();
        const QStringList zbar = test::zbar_reads(c.page);
        // Without this check an empty answer from zbarimg would let the loop below pass without
        // comparing anything.
        EXPECT_FALSE(zbar.isEmpty()) << c.name;
        for (const QString& line : zbar)
            EXPECT_TRUE(test::read_as_zbar(read, line)) << c.name << ": zbarimg read " << line.toStdString();
        // The twenty texts are all different, so a text that appears twice means that one code was
        // reported twice. The set drops repeats, and its size then falls below that of the list.
        EXPECT_EQ(texts.size(), QSet<QString>(texts.begin(), texts.end()).size())
            << c.name << ": " << texts.join(u'|').toStdString();
        delete window;
    }
}

} // namespace
