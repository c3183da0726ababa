// The long screenshot end to end on the test desktop: a tall window that scrolls a known picture
// is captured by automatic scrolling; the exported image is the picture.
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_auto_scroll.h"
#include "longshot/scroll_capture_window.h"
#include "longshot/scroll_hand_over.h"
#include "longshot/scroll_output.h"
#include "recognition/recognition_toast.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_recognition_window.h"
#include "save/save_image_dialog.h"
#include "screenshot/capture_hand_over.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/painted.h"
#include "tests/support/test_env.h"
#include "tests/support/x11_driver.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/translation_dialog.h"
#include "translation_ui/translation_manager.h"
#include "ui/kit/inputs.h"
#include "ui/kit/text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>

namespace velqa {
namespace {

constexpr int kPictureWidth = 360;
constexpr int kPictureRows = 3000;
constexpr int kViewRows = 420;

// Coloured noise in blocks of 4 x 2 pixels: every row differs, and the picture survives any
// scaling-free path to the screen unchanged.
QImage known_picture()
{
    QImage picture(kPictureWidth, kPictureRows, QImage::Format_RGB32);
    std::mt19937 random(2026);
    for (int y = 0; y < kPictureRows; y += 2) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kPictureWidth; x += 4) {
            const QRgb colour = qRgb(random() & 0xff, random() & 0xff, random() & 0xff);
            std::fill(row + x, row + x + 4, colour);
        }
        std::memcpy(picture.scanLine(y + 1), row, static_cast<std::size_t>(picture.bytesPerLine()));
    }
    return picture;
}

// A frameless page that shows the picture through a viewport without scroll bars.
struct ScrolledPage {
    explicit ScrolledPage(QImage shown = known_picture()) : picture(std::move(shown)), label(new QLabel)
    {
        label->setPixmap(QPixmap::fromImage(picture));
        label->resize(picture.size());
        area.setWidget(label); // the area owns the label
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWindowFlags(Qt::FramelessWindowHint);
        area.setGeometry(320, 160, kPictureWidth, kViewRows);
        area.show();
        area.raise();
        area.activateWindow();
    }

    QRect viewport_on_screen() const
    {
        return QRect(area.viewport()->mapToGlobal(QPoint(0, 0)), area.viewport()->size());
    }

    QImage picture;
    QLabel* label;
    QScrollArea area;
};

void save_screen_picture(const QRect& around, const QString& name)
{
    const QString folder = test::binary_dir() + QStringLiteral("/gallery");
    QDir().mkpath(folder);
    // The program's own grabs leave its capture windows out; the review picture shows them.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
        .save(folder + QLatin1Char('/') + name);
}

// The session's first stitched frame, within a bounded wait.
::testing::AssertionResult first_frame_of(ScrollCaptureWindow& window)
{
    QSignalSpy frames(window.stitcher(), &IncrementalStitcher::frame_done);
    if (QTest::qWaitFor([&] { return frames.size() >= 1; }, 10000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no first frame";
}

// A session over the shown page once it stitched its first frame; null when it did not.
QPointer<ScrollCaptureWindow> running_capture(ScrolledPage& page, ToolSettingsManager* settings)
{
    if (!QTest::qWaitForWindowExposed(&page.area))
        return nullptr;
    QPointer<ScrollCaptureWindow> window = open_scroll_capture(page.viewport_on_screen(), settings);
    if (window && !first_frame_of(*window))
        return nullptr;
    return window;
}

TEST(ScrollCaptureDesktop, AutomaticScrollingCapturesTheWholePicture)
{
    ScrolledPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
    const QRect region = page.viewport_on_screen();

    QPointer<ScrollCaptureWindow> window = open_scroll_capture(region, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(current_scroll_capture(), window.data());
    EXPECT_EQ(window->capture_rect(), region);
    QSignalSpy frames(window->stitcher(), &IncrementalStitcher::frame_done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 1; }, 10000)) << "the first frame";

    QSignalSpy stops(window->scroller(), &AutoScroller::stopped);
    window->auto_scroll().toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 6; }, 20000));
    save_screen_picture(region.adjusted(-40, -90, 360, 60), QStringLiteral("longshot_capture_100.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stops.isEmpty(); }, 120000)) << "automatic scrolling ends";
    EXPECT_EQ(stops.first().at(0).toString(), QStringLiteral("end"));
    EXPECT_EQ(page.area.verticalScrollBar()->value(), page.area.verticalScrollBar()->maximum());

    const QImage result = window->output().export_result();
    ASSERT_EQ(result.size(), page.picture.size());
    EXPECT_EQ(result, page.picture.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(window->toolbar()->size_text(), QStringLiteral("%1 × %2").arg(kPictureWidth).arg(kPictureRows));

    window->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    EXPECT_EQ(current_scroll_capture(), nullptr);
}

TEST(ScrollCaptureDesktop, TranslatingHandsTheStitchedImageToTheTranslationWindowAndEnds)
{
    ScrolledPage page;
    QPointer<ScrollCaptureWindow> window = running_capture(page, nullptr);
    ASSERT_NE(window, nullptr);
    const QRect region = page.viewport_on_screen();

    QSize recognised;
    TranslationManager::instance()->set_ocr_recognizer({[] { return true; },
                                                        [&recognised](const QImage& image, const std::atomic<bool>*) {
                                                            recognised = image.size();
                                                            OcrLine line;
                                                            line.text = QStringLiteral("stitched text");
                                                            return OcrResult::success({line}, 0);
                                                        }});
    window->hand_over().translate_result();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000)) << "the session ends";
    TranslationDialog* dialog = TranslationManager::instance()->dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->source_edit->toPlainText() == "stitched text"; }, 10000));
    EXPECT_EQ(recognised.width(), region.width());
    EXPECT_GE(recognised.height(), region.height());
    TranslationManager::shutdown();
}

template <typename T> T* shown_top_level()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The toolbar's text recognition ends the session and hands the whole stitched image on: to the
// recognition window with the captured rectangle, or straight to the clipboard behind a toast.
TEST(ScrollCaptureDesktop, RecognizingHandsTheStitchedImageToTheTextWindowOrTheClipboard)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const QString key = QStringLiteral("ocr_copy_directly");
    const QVariant previous = settings->value(key);
    settings->set_value(key, false);
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    RecognizeThread::set_service(
        {[] { return true; },
         [&](const QImage& image, const std::atomic<bool>*) {
             width = image.width();
             height = image.height();
             OcrLine line;
             line.text = QStringLiteral("stitched text");
             line.polygon = {QPointF(10, 10), QPointF(150, 10), QPointF(150, 30), QPointF(10, 30)};
             return OcrResult::success({line}, 0);
         },
         nullptr});
    const auto restore = qScopeGuard([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TextRecognitionWindow*>(w))
                delete w;
        EXPECT_TRUE(QTest::qWaitFor([] { return RecognizeThread::live_threads().isEmpty(); }, 10000));
        RecognizeThread::set_service({});
        settings->set_value(key, previous);
    });

    ScrolledPage page;
    QPointer<ScrollCaptureWindow> session = running_capture(page, settings);
    ASSERT_NE(session, nullptr);
    const QRect region = page.viewport_on_screen();
    session->toolbar()->recognize_button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isNull(); }, 5000)) << "the session ends";
    QPointer<TextRecognitionWindow> window = shown_top_level<TextRecognitionWindow>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->editor()->toPlainText() == "stitched text"; }, 10000));
    EXPECT_EQ(width.load(), region.width());
    EXPECT_GE(height.load(), region.height());
    delete window.data();

    settings->set_value(key, true);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    session = running_capture(page, settings);
    ASSERT_NE(session, nullptr);
    session->toolbar()->recognize_button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isNull(); }, 5000)) << "the session ends";
    QPointer<RecognitionToast> toast = shown_top_level<RecognitionToast>();
    EXPECT_NE(toast, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->text() == "stitched text"; }, 10000));
    EXPECT_EQ(shown_top_level<TextRecognitionWindow>(), nullptr);
    // The toast fades out by itself; the next grabs of the screen must not see it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isNull(); }, 10000));
}

// In the in-place mode the stitched image becomes a pin that translates itself; the editor's
// blocks are not there, so the pin carries none and starts its own run.
TEST(ScrollCaptureDesktop, TranslatingInPlacePinsTheStitchedImageToBeTranslatedThere)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const QString key = QStringLiteral("screenshot_translate_mode");
    const QVariant previous = settings->value(key);
    settings->set_value(key, QStringLiteral("overlay"));
    std::optional<PinHandOver> handed;
    set_pin_receiver([&handed](const PinHandOver& pin) { handed = pin; });
    const auto restore = qScopeGuard([&] {
        set_pin_receiver({});
        settings->set_value(key, previous);
    });

    ScrolledPage page;
    QPointer<ScrollCaptureWindow> window = running_capture(page, settings);
    ASSERT_NE(window, nullptr);
    const QRect region = page.viewport_on_screen();

    window->hand_over().translate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000)) << "the session ends";
    ASSERT_TRUE(handed.has_value());
    EXPECT_TRUE(handed->translate_in_place);
    EXPECT_FALSE(handed->translation_blocks.isValid());
    EXPECT_EQ(handed->image.width(), region.width());
    EXPECT_GE(handed->image.height(), region.height());
}

TEST(ScrollCaptureDesktop, SavingOpensTheSaveDialogInTheCaptureFolderAndACancelGoesBackToTheSession)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    settings->set_save_path_override(folder.path());
    ScrolledPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
    QPointer<ScrollCaptureWindow> window = open_scroll_capture(page.viewport_on_screen(), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(first_frame_of(*window));

    QString shown_folder;
    QString shown_name;
    int settled = 0;
    QTimer answer;
    test::X11Driver keys;
    ASSERT_TRUE(keys.ok());
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<SaveImageDialog*>(QApplication::activeModalWidget());
        // Laid out and placed: the dialog fits itself to the screen once shown, and holds the keyboard.
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() || dialog->width() < 400 ||
            dialog->save_pending() || dialog->estimated_size() < 0 || !dialog->isActiveWindow()) {
            settled = 0;
            return;
        }
        // One more turn for the estimate to reach the labels.
        if (++settled < 3)
            return;
        answer.stop();
        shown_folder = dialog->folder_field()->text();
        shown_name = dialog->name_field()->text();
        save_screen_picture(dialog->frameGeometry().adjusted(-20, -20, 20, 20),
                            QStringLiteral("longshot_save_dialog.png"));
        keys.tap(0xff1b); // Escape, as the user cancels
        keys.sync();
    });
    answer.start(20);
    // Any other dialog is closed at the deadline so that the test fails instead of hanging.
    QTimer::singleShot(10000, &answer, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    window->output().save_with_dialog();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown_name.isEmpty() || !answer.isActive(); }, 15000));
    settings->set_save_path_override(QString());
    EXPECT_EQ(QDir::fromNativeSeparators(shown_folder), folder.path());
    EXPECT_TRUE(shown_name.startsWith(QStringLiteral("Long Screenshot_Vertical_"))) << shown_name.toStdString();
    // The cancelled dialog goes back to the session with its image: it captures on and ends
    // only when told.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->toolbar()->isEnabled());
    EXPECT_FALSE(window->output().export_result().isNull());
    window->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

// The crop button runs its row like every other button: it opens the menu of the two sides, and the
// side chosen is cut off the stitched image, here all that lies above the view.
TEST(ScrollCaptureDesktop, TheCropButtonsMenuCutsTheChosenSideOffTheStitchedImage)
{
    ScrolledPage page;
    QPointer<ScrollCaptureWindow> window = running_capture(page, nullptr);
    ASSERT_NE(window, nullptr);
    // Scrolled by hand and on the screen: the crop takes the view as it stands first, whether or
    // not the change watch has stitched it yet, so the stitched image runs from the top of the
    // page to the end of the view.
    constexpr int kScrolled = 200;
    page.area.verticalScrollBar()->setValue(kScrolled);
    ASSERT_TRUE(test::wait_presented(page.area.viewport()));

    QPushButton* crop = window->toolbar()->button(QStringLiteral("crop"));
    ASSERT_NE(crop, nullptr);
    ASSERT_TRUE(crop->isEnabled());
    crop->click();
    QPointer<QMenu> menu;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        5000))
        << "the crop menu opens";
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(0)->text().startsWith(QStringLiteral("Crop top")));
    EXPECT_TRUE(menu->actions().at(1)->text().startsWith(QStringLiteral("Crop bottom")));
    menu->actions().at(0)->trigger();
    menu->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }, 5000)) << "a closed menu goes";

    const QString cropped = QStringLiteral("%1 × %2").arg(kPictureWidth).arg(kViewRows);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->toolbar()->size_text() == cropped; }, 10000))
        << window->toolbar()->size_text().toStdString();
    EXPECT_EQ(window->output().export_result(),
              page.picture.copy(0, kScrolled, kPictureWidth, kViewRows).convertToFormat(QImage::Format_RGB888));
    window->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

TEST(ScrollCaptureDesktop, DraggingTheBottomEdgeExtendsTheCapturedRectangle)
{
    ScrolledPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
    const QRect viewport = page.viewport_on_screen();
    const QRect region(viewport.topLeft(), QSize(viewport.width(), 260));

    QPointer<ScrollCaptureWindow> window = open_scroll_capture(region, nullptr);
    ASSERT_NE(window, nullptr);
    // Queued after the window's own connection, so it runs once the window has taken the result.
    int results_taken = 0;
    QObject::connect(
        window->stitcher(), &IncrementalStitcher::frame_done, window, [&] { ++results_taken; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results_taken >= 1; }, 10000)) << "the first frame";

    // The top edge cannot move inward: a drag of it back down leaves the rectangle as it was.
    const int bottom = window->height() - 1;
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(40, 1));
    QTest::mouseMove(window, QPoint(40, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(40, 60));
    EXPECT_EQ(window->capture_rect(), region);

    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(40, bottom));
    QTest::mouseMove(window, QPoint(40, bottom + 50));
    EXPECT_EQ(window->height(), region.height() + 50 + 2 * ScrollCaptureWindow::kBorder) << "the border follows";
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(40, bottom + 120));
    const QRect extended = region.adjusted(0, 0, 0, 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->capture_rect() == extended; }, 10000));

    const QImage result = window->output().export_result();
    EXPECT_EQ(result, page.picture.copy(0, 0, kPictureWidth, extended.height()).convertToFormat(QImage::Format_RGB888));
    window->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

TEST(ScrollCaptureDesktop, AWindowShownOnAnotherMonitorGoesBackOverTheCapturedArea)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "the test desktop has two monitors";
    const QRect second = screens.at(1)->geometry();
    const QRect region(second.left() + 100, second.top() + 100, 300, 200);
    auto* window = new ScrollCaptureWindow(region, nullptr, nullptr);
    window->move(screens.at(0)->geometry().topLeft() + QPoint(50, 50));
    window->show();
    EXPECT_EQ(window->pos(), region.topLeft() - QPoint(ScrollCaptureWindow::kBorder, ScrollCaptureWindow::kBorder));
    QPointer<ScrollCaptureWindow> guard = window;
    window->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
}

// A cancel ends the session and says so in the log, at information level as the line has always
// read.
TEST(ScrollCaptureDesktop, ACancelIsLoggedWithItsOwnLine)
{
    test::LogCapture log;
    const QRect region = QGuiApplication::primaryScreen()->geometry().adjusted(100, 100, -100, -100);
    QPointer<ScrollCaptureWindow> window = new ScrollCaptureWindow(region, nullptr, nullptr);
    window->show();
    window->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    const QStringList lines = log.text().split(QLatin1Char('\n')).filter(QStringLiteral("Long screenshot cancelled"));
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("INFO"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[ERROR] Long screenshot cancelled"))) << lines[0].toStdString();
}

// Text-like lines on a light or a dark page, for the review pictures of a session under way.
QImage document_picture(bool dark)
{
    QImage picture(kPictureWidth, kPictureRows, QImage::Format_RGB32);
    picture.fill(dark ? QColor(0x1e, 0x20, 0x26) : QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&picture);
    std::mt19937 random(8);
    const QColor text = dark ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x3c, 0x40, 0x48);
    const QColor heading = dark ? QColor(0x6a, 0xa8, 0xff) : QColor(0x2f, 0x6f, 0xd0);
    for (int y = 16; y < kPictureRows - 16; y += 18) {
        const int length = 60 + static_cast<int>(random() % static_cast<unsigned>(kPictureWidth - 90));
        painter.fillRect(QRect(16, y, length, 8), y % 216 < 18 ? heading : text);
    }
    return picture;
}

TEST(ScrollCaptureDesktop, ReviewPicturesOfASessionUnderWay)
{
    for (const bool dark : {false, true}) {
        ScrolledPage page(document_picture(dark));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
        const QRect region = page.viewport_on_screen();
        QPointer<ScrollCaptureWindow> window = open_scroll_capture(region, nullptr);
        ASSERT_NE(window, nullptr);
        QSignalSpy frames(window->stitcher(), &IncrementalStitcher::frame_done);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 1; }, 10000));
        window->auto_scroll().toggle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 4; }, 20000));
        save_screen_picture(region.adjusted(-260, -90, 260, 60),
                            dark ? QStringLiteral("longshot_session_dark_100.png")
                                 : QStringLiteral("longshot_session_light_100.png"));
        // The size text follows the stitched image while the capture goes on.
        const QString start = QStringLiteral("%1 × %2").arg(kPictureWidth).arg(kViewRows);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->toolbar()->size_text() != start; }, 5000));
        window->cancel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    }
}

// Every icon button of the toolbar names what it does when the pointer rests on it, while the
// keyboard focus is with another program (the one being scrolled), as it is in real use.
TEST(ScrollCaptureDesktop, TheToolbarsButtonsShowTheirTooltipsUnderThePointer)
{
    ScrolledPage page;
    QPointer<ScrollCaptureWindow> window = running_capture(page, nullptr);
    ASSERT_NE(window, nullptr);
    FloatingToolbar* toolbar = window->toolbar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    test::ProbeWindow other_program(screen.right() - 40, screen.bottom() - 40, 30, 30);
    other_program.focus();
    ASSERT_TRUE(other_program.has_focus());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 5000))
        << "no window of this program is active";
    ASSERT_EQ(toolbar->buttons().size(), 8u);
    EXPECT_EQ(toolbar->buttons().front(), toolbar->auto_scroll_button());
    for (QPushButton* button : toolbar->buttons()) {
        SCOPED_TRACE(button->toolTip().toStdString());
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_FALSE(button->icon().isNull()) << "its icon file is missing";
        // From off the toolbar onto the button: a pointer already resting there would send no
        // motion, and a tooltip waits for one.
        QCursor::setPos(toolbar->mapToGlobal(QPoint(toolbar->width() / 2, -40)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !button->underMouse(); }, 5000));
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return QToolTip::isVisible() && QToolTip::text() == button->toolTip() && !QToolTip::text().isEmpty();
            },
            10000));
        QToolTip::hideText();
    }
    window->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

TEST(ScrollCaptureDesktop, TinyOrOffScreenSelectionsOpenNothing)
{
    EXPECT_EQ(open_scroll_capture(QRect(100, 100, 1, 300), nullptr), nullptr);
    EXPECT_EQ(open_scroll_capture(QRect(-5000, -5000, 100, 100), nullptr), nullptr);
}

} // namespace
} // namespace velqa
