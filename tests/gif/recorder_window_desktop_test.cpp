// The recorder window end to end on the test desktop (with its compositor): a known window is
// recorded, drawn over and clicked through, stopped into playback and exported (and a save
// dialog left with a real Escape keeps the recording for the next save); the GIF's
// structure is read back with gifsicle, its pixels with Qt's reader; a trimmed copy at double
// speed goes to the clipboard.
#include "canvas/commands/command_undo_stack.h"
#include "canvas/gif_drawing_view.h"
#include "gif/capture_overlay.h"
#include "gif/click_menu_button.h"
#include "gif/frame_recorder.h"
#include "gif/gif_record_window.h"
#include "gif/playback_controller.h"
#include "gif/playback_toolbar.h"
#include "gif/range_slider.h"
#include "gif/record_choices.h"
#include "gif/record_drawing_controls.h"
#include "gif/record_state_controls.h"
#include "gif/record_toolbar.h"
#include "settings/tool_settings_manager.h"
#include "tests/gif/backdrop.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

using test::Backdrop;

ToolSettingsManager* window_settings(const QString& save_folder)
{
    static QTemporaryDir dir;
    static QSettings* store = [] {
        qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
        return new QSettings(dir.path() + "/settings.ini", QSettings::IniFormat);
    }();
    ToolSettingsManager* manager = ToolSettingsManager::instance(store);
    manager->set_screenshot_save_path(save_folder);
    manager->store()->setValue("gif/fps", 10);
    manager->store()->setValue("app/recording_delay", 0);
    return manager;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // This process may own the clipboard asked for: keep its event loop turning meanwhile.
    wait_until([&] { return process.state() == QProcess::NotRunning; }, 15000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class RecorderWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok());
        window_settings(folder.path());
        backdrop = std::make_unique<Backdrop>(region);
        backdrop->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(backdrop.get()));
        backdrop->lower(); // unmanaged: under the recorder's windows only when lowered
        ASSERT_TRUE(open_gif_recorder(region));
        window = GifRecordWindow::instance_slot();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->toolbar()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->drawing_view()));
        backdrop->lower();
    }

    void TearDown() override
    {
        if (window)
            window->close_window();
        wait_until([&] { return window.isNull(); }, 5000);
    }

    // Records until the store holds `frames` frames, running `during` once on the way.
    void record(int frames, const std::function<void()>& during = {})
    {
        window->toolbar()->parts().state->record_button()->click();
        ASSERT_EQ(window->frame_recorder()->state(), FrameRecorder::RECORDING);
        EXPECT_EQ(window->overlay()->colour(), QColor("#F44336"));
        if (during)
            during();
        ASSERT_TRUE(wait_until([&] { return window->frame_recorder()->store()->frame_count() >= frames; }, 20000));
        window->toolbar()->parts().state->record_button()->click();
        ASSERT_TRUE(wait_until([&] { return window->playback()->toolbar() != nullptr; }, 10000));
        ASSERT_EQ(window->phase(), GifRecordWindow::kPlaybackPhase);
    }

    // The mean gap between the recorded frames first..last in seconds: what the exported delays
    // average to, at whatever pace this machine managed to record.
    double mean_gap_seconds(std::size_t first, std::size_t last) const
    {
        const std::vector<FrameData>& frames = window->frame_recorder()->frames();
        return (frames.at(last).timestamp - frames.at(first).timestamp) / 1000.0 / double(last - first);
    }

    // The press is meant for target: it goes once target has the pointer, because the layer's
    // input region changes with the tool and the server applies that after our request.
    void drag(QWidget* target, QPoint from, QPoint to)
    {
        x.move_to(from.x(), from.y());
        x.sync();
        ASSERT_TRUE(wait_until([&] { return target->underMouse(); }));
        x.button(1, true);
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = from + (to - from) * i / 10;
            x.move_to(p.x(), p.y());
            x.sync();
            // Each step is its own motion: the next goes once the server has the pointer there.
            ASSERT_TRUE(wait_until([&] { return QCursor::pos() == p; }));
        }
        x.button(1, false);
        x.sync();
    }

    // A real click in the middle of button, once the button has the pointer: the pointer is
    // moved again to where the button stands when its window was still being placed or sized
    // (on a loaded desktop the window manager's placement may come after the first move).
    void click(QWidget* button)
    {
        const auto point_at_button = [&] {
            const QPoint at = button->mapToGlobal(button->rect().center());
            if (QCursor::pos() != at) {
                x.move_to(at.x(), at.y());
                x.sync();
            }
            return button->underMouse();
        };
        ASSERT_TRUE(wait_until(point_at_button, 20000));
        x.button(1, true);
        x.button(1, false);
        x.sync();
    }

    // Clicks save and, inside the save dialog's own loop, answers it once the dialog holds the
    // keyboard; returns when the dialog has gone.
    void save_answering(const std::function<void()>& answer)
    {
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (answered || !dialog || !dialog->isVisible() || !dialog->isActiveWindow())
                return;
            answered = true;
            answer();
        });
        poll.start(20);
        ASSERT_NO_FATAL_FAILURE(click(window->playback()->toolbar()->save_button()));
        const bool done = wait_until([&] { return answered && !QApplication::activeModalWidget(); }, 20000);
        if (!done)
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        ASSERT_TRUE(done) << "the save dialog never took the keyboard";
    }

    QTemporaryDir folder;
    const QRect region{200, 150, 300, 200};
    test::X11Driver x;
    std::unique_ptr<Backdrop> backdrop;
    QPointer<GifRecordWindow> window;
};

TEST_F(RecorderWindow, RecordsDrawingsAndExportsAGifThatLoopsWithChangedRectangles)
{
    record(22, [&] {
        // Drawing: a pen stroke across the region lands in the recording.
        window->toolbar()->parts().drawing->request_tool(QStringLiteral("pen"));
        GifDrawingView* layer = window->drawing_view();
        ASSERT_FALSE(layer->passthrough());
        drag(layer, region.topLeft() + QPoint(40, 100), region.topLeft() + QPoint(260, 100));
        ASSERT_TRUE(wait_until([&] { return layer->undo_stack()->count() == 1; }));
        // Cursor mode: the layer lets a click through to the recorded window.
        window->toolbar()->parts().drawing->request_tool(QStringLiteral("cursor"));
        ASSERT_TRUE(layer->passthrough());
        x.move_to(region.x() + 150, region.y() + 40);
        x.sync();
        // The click is meant for the window below: it goes once that window has the pointer.
        ASSERT_TRUE(wait_until([&] { return backdrop->underMouse(); }));
        x.button(1, true);
        x.button(1, false);
        x.sync();
        ASSERT_TRUE(wait_until([&] { return backdrop->presses == 1; }));
    });
    const std::vector<FrameData> window_frames = window->frame_recorder()->frames();
    const int frames = int(window_frames.size());
    const double mean_gap = mean_gap_seconds(0, std::size_t(frames) - 1);
    // Never faster than the frame interval (coarse timers fire up to 5 % early); a busy machine
    // may record slower, which the delays then follow.
    EXPECT_GE(mean_gap, 0.09);
    const QString path = folder.filePath("export.gif");
    QPointer<PlaybackController> playback = window->playback();
    ASSERT_TRUE(playback->export_gif(path, false));
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, 5000)); // a finished export closes it

    const QString info = run("gifsicle", {"--info", path});
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_TRUE(info.contains("global color table [256]")) << info.toStdString();
    EXPECT_TRUE(info.contains("background 0")) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("%1 images").arg(frames))) << info.toStdString();
    EXPECT_TRUE(info.contains("+ image #0 298x198")) << info.toStdString();
    EXPECT_EQ(info.count("transparent 0"), frames) << info.toStdString();
    EXPECT_EQ(info.count("disposal asis"), frames) << info.toStdString();
    // Delays follow the frames' timestamps: their mean gap to the centisecond, each one positive,
    // and every frame, the last ones too, lasts its own gap to the next one to the centisecond
    // (the last one an average gap), whatever pace this machine recorded at.
    const QRegularExpression delay("delay (\\d+\\.\\d+)s");
    int delays = 0;
    double total = 0;
    for (auto it = delay.globalMatch(info); it.hasNext(); ++delays) {
        const double seconds = it.next().captured(1).toDouble();
        EXPECT_GT(seconds, 0.0);
        EXPECT_LE(seconds, 0.5);
        total += seconds;
        if (delays >= frames)
            continue;
        const double gap =
            delays + 1 < frames
                ? (window_frames[std::size_t(delays) + 1].timestamp - window_frames[std::size_t(delays)].timestamp) /
                      1000.0
                : mean_gap;
        EXPECT_NEAR(seconds, gap, 0.0101) << "frame " << delays << " of " << frames << "\n" << info.toStdString();
    }
    ASSERT_GT(delays, 0);
    EXPECT_NEAR(total / delays, mean_gap, 0.005) << info.toStdString();
    EXPECT_EQ(delays, frames);
    EXPECT_TRUE(run("giftext", {path}).contains("GIF file terminated normally"));
    QFile gif(path);
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    // The loop extension, looping forever (count 0).
    EXPECT_TRUE(gif.readAll().contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 15)));

    // The stroke is in the last frame; the backdrop's blue elsewhere.
    QImageReader reader(path);
    QImage last;
    for (QImage image; reader.read(&image);)
        last = image.convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(last.isNull());
    int red = 0;
    for (int px = 40; px < 260; ++px) {
        const QColor c = last.pixelColor(px, 99);
        red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
    }
    EXPECT_GT(red, 100);
    // The recorder's frame covers only the region's unrecorded border: the recording's own
    // outermost pixels are the backdrop's.
    int unlike_edge = 0;
    for (int px = 0; px < last.width(); ++px)
        for (const int py : {0, last.height() - 1})
            unlike_edge += std::abs(last.pixelColor(px, py).blue() - 200) > 12;
    for (int py = 0; py < last.height(); ++py)
        for (const int px : {0, last.width() - 1})
            unlike_edge += std::abs(last.pixelColor(px, py).blue() - 200) > 12;
    EXPECT_EQ(unlike_edge, 0);
    const QColor plain = last.pixelColor(150, 170);
    EXPECT_NEAR(plain.blue(), 200, 12);
    EXPECT_NEAR(plain.red(), 40, 12);
}

TEST_F(RecorderWindow, TrimmedCopyAtDoubleSpeedGoesToTheClipboard)
{
    record(14);
    PlaybackToolbar* bar = window->playback()->toolbar();
    bar->slider()->trim_start = 2;
    bar->slider()->trim_end = 11;
    emit bar->slider()->trim_changed(2, 11);
    const double mean_gap = mean_gap_seconds(2, 11);
    bar->speed_button()->show_menu();
    ASSERT_NE(bar->speed_button()->open_menu(), nullptr);
    bar->speed_button()->open_menu()->actions().last()->trigger(); // 2.0x
    const QString expected = window->playback()->default_export_path();
    bar->copy_button()->click();
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, 10000));
    ASSERT_TRUE(QFile::exists(expected));

    const QString info = run("gifsicle", {"--info", expected});
    EXPECT_TRUE(info.contains("10 images")) << info.toStdString();
    // Played twice as fast as recorded.
    const QRegularExpression delay("delay (\\d+\\.\\d+)s");
    int delays = 0;
    double total = 0;
    for (auto it = delay.globalMatch(info); it.hasNext(); ++delays)
        total += it.next().captured(1).toDouble();
    ASSERT_EQ(delays, 10) << info.toStdString();
    EXPECT_NEAR(total / delays, mean_gap / 2, 0.005) << info.toStdString();
    const QString targets = QString::fromUtf8(test::read_clipboard(QStringLiteral("TARGETS")));
    EXPECT_TRUE(targets.contains("image/gif")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/uri-list")) << targets.toStdString();
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(test::read_clipboard(QStringLiteral("image/gif")), file.readAll());
}

TEST_F(RecorderWindow, SaveOpensItsDialogInTheCaptureFolderUnderTheRulesName)
{
    record(4);
    const QFileInfo expected(window->playback()->default_export_path());
    QString folder;
    QString name;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        folder = dialog->directory().absolutePath();
        const QStringList chosen = dialog->selectedFiles();
        name = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
        dialog->reject();
    });
    answer.start(20);
    QTimer::singleShot(10000, &answer, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    window->playback()->toolbar()->save_button()->click();
    EXPECT_EQ(folder, expected.absolutePath());
    EXPECT_EQ(name, expected.fileName());
    EXPECT_TRUE(name.startsWith(QStringLiteral("velqa_gif_"))) << name.toStdString();
}

TEST_F(RecorderWindow, EscapeOnTheSaveDialogKeepsTheRecordingForASecondSave)
{
    constexpr std::uint32_t escape = 0xff1b;
    constexpr std::uint32_t enter = 0xff0d;
    record(6);
    const auto stamps_now = [&] {
        std::vector<int> stamps;
        for (const FrameData& frame : window->frame_recorder()->frames())
            stamps.push_back(frame.timestamp);
        return stamps;
    };
    const std::vector<int> stamps = stamps_now();
    ASSERT_NO_FATAL_FAILURE(save_answering([&] { x.tap(escape); }));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->phase(), GifRecordWindow::kPlaybackPhase);
    ASSERT_TRUE(window->playback()->toolbar());
    EXPECT_TRUE(window->playback()->toolbar()->isVisible());
    EXPECT_TRUE(window->playback()->toolbar()->isEnabled());
    EXPECT_EQ(stamps_now(), stamps);
    EXPECT_EQ(window->frame_recorder()->store()->frame_count(), std::int64_t(stamps.size()));
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.gif"}, QDir::Files).isEmpty());

    // The proposed name taken with Enter.
    const QString path = window->playback()->default_export_path();
    ASSERT_NO_FATAL_FAILURE(save_answering([&] { x.tap(enter); }));
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, 10000)); // a finished export closes it
    const QString info = run("gifsicle", {"--info", path});
    EXPECT_TRUE(info.contains(QStringLiteral("%1 images").arg(stamps.size()))) << info.toStdString();
}

TEST_F(RecorderWindow, StopDuringTheCountdownCancelsItAndTheRegionFollowsTheFrame)
{
    window->toolbar()->choices().set_delay(3);
    window->on_record_start();
    EXPECT_TRUE(window->countdown_pending());
    EXPECT_FALSE(window->overlay()->interactive());
    window->on_record_stop();
    EXPECT_FALSE(window->countdown_pending());
    EXPECT_EQ(window->frame_recorder()->state(), FrameRecorder::IDLE);
    EXPECT_TRUE(window->overlay()->interactive());
    window->toolbar()->choices().set_delay(0);

    emit window->overlay()->rect_changed(QRect(220, 160, 240, 180));
    EXPECT_EQ(window->capture_rect(), QRect(220, 160, 240, 180));
    EXPECT_EQ(window->drawing_view()->geometry(), QRect(220, 160, 240, 180));
    window->toolbar()->parts().state->record_button()->click(); // recording: region changes are ignored
    emit window->overlay()->rect_changed(QRect(0, 0, 100, 100));
    EXPECT_EQ(window->capture_rect(), QRect(220, 160, 240, 180));
    window->close_window();
    window->close_window(); // a second close returns at once
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, 5000));
    EXPECT_FALSE(GifRecordWindow::instance_slot());
}

// Pixels of an RGB frame inside rect (frame coordinates) that are not close to colour.
int pixels_unlike(const QByteArray& rgb, int width, const QRect& rect, QColor colour)
{
    int unlike = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + (qsizetype(y) * width + x) * 3;
            unlike += std::abs(p[0] - colour.red()) > 16 || std::abs(p[1] - colour.green()) > 16 ||
                      std::abs(p[2] - colour.blue()) > 16;
        }
    return unlike;
}

TEST(FullScreenRecording, LeavesTheRecordersOwnToolbarOutOfTheFrames)
{
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    QTemporaryDir folder;
    window_settings(folder.path());
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    Backdrop backdrop(desktop);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    backdrop.lower();
    ASSERT_TRUE(open_gif_recorder(desktop));
    QPointer<GifRecordWindow> window = GifRecordWindow::instance_slot();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->toolbar()));
    backdrop.lower();

    window->toolbar()->parts().state->record_button()->click();
    ASSERT_EQ(window->frame_recorder()->state(), FrameRecorder::RECORDING);
    EXPECT_TRUE(window->frame_recorder()->composing());
    const QRect capture = window->frame_recorder()->capture_rect();
    // With no room outside a full-screen region the toolbar sits over what is recorded.
    const QRect bar =
        window->toolbar()->frameGeometry().translated(-capture.topLeft()) & QRect(QPoint(0, 0), capture.size());
    ASSERT_GT(bar.width() * bar.height(), 1000);
    ASSERT_TRUE(wait_until([&] { return window->frame_recorder()->store()->frame_count() >= 4; }, 20000));
    window->toolbar()->parts().state->record_button()->click();
    ASSERT_TRUE(wait_until([&] { return window->playback()->toolbar() != nullptr; }, 10000));

    const auto store = window->frame_recorder()->store();
    for (int i = 1; i < 4; ++i) {
        const QByteArray frame = store->read_frame(i, 0, 0);
        ASSERT_EQ(frame.size(), qsizetype(capture.width()) * capture.height() * 3);
        // The backdrop's blue where the toolbar is: no toolbar pixel was recorded.
        EXPECT_LT(pixels_unlike(frame, capture.width(), bar, QColor(40, 110, 200)), bar.width() * bar.height() / 100)
            << "frame " << i;
    }
    window->close_window();
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, 5000));
}

} // namespace
} // namespace velqa
