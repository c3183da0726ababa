// Captures of the built program on a 3840 x 2160 screen whose session asks Qt for a scale, as a
// desktop session does for a HiDPI screen (per screen, for the whole program, or through the X
// resources' Xft.dpi): the screen under the pointer, a dragged area and a clicked window each copy
// the screen's own pixels, never a corner of them enlarged; the pin, the recorder's frame and the
// long shot stand over the region's own pixels; and the program's own interface scale, suggested
// at a first start, follows the scale the session asked.
#include "tests/app/program_run.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velqa::test {
namespace {

constexpr QSize kScreen(3840, 2160);

int run_tool(const QString& tool, const QStringList& args, const QByteArray& input = {}, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForStarted(5000))
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(15000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A picture at a fixed place: the backdrop, left where it is put at the bottom of the stack, or a
// window above it that the window manager manages as an application's (and so among the windows
// a click can choose).
class ShownPicture : public QWidget {
  public:
    enum Kind { backdrop, managed };
    ShownPicture(const QImage& picture, QPoint at, Kind kind)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint |
                               (kind == managed ? Qt::WindowStaysOnTopHint : Qt::X11BypassWindowManagerHint)),
          picture_(picture)
    {
        setWindowTitle(QStringLiteral("shown picture"));
        setGeometry(QRect(at, picture.size()));
        show();
        kind == managed ? raise() : lower();
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

  private:
    QImage picture_;
};

// Every pixel of the screen different from its neighbours', so that a cut or an enlargement of
// any part shows.
QImage backdrop_picture()
{
    QImage image(kScreen, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4 | (y >> 8)) & 0xff);
    }
    return image;
}

QImage window_picture()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(230, 40, 160));
    QPainter(&image).fillRect(QRect(100, 60, 100, 80), QColor(20, 200, 90));
    return image;
}

// The desktop's first monitor made a 3840 x 2160 screen, the second beside it; both back as they
// were at the end.
class FourKScreen {
  public:
    FourKScreen()
    {
        for (QScreen* screen : QGuiApplication::screens())
            (screen == QGuiApplication::primaryScreen() ? first_ : second_) = screen->name();
        run_tool("xrandr", {"--newmode", "3840x2160", "594.00", "3840", "4016", "4104", "4400", "2160", "2168", "2178",
                            "2250", "+hsync", "+vsync"});
        run_tool("xrandr", {"--addmode", first_, "3840x2160"});
        ok_ = run_tool("xrandr", {"--output", first_, "--mode", "3840x2160", "--pos", "0x0", "--output", second_,
                                  "--pos", "3840x0"}) == 0 &&
              wait_until([] { return QGuiApplication::primaryScreen()->geometry() == QRect(QPoint(0, 0), kScreen); },
                         10000);
    }
    ~FourKScreen()
    {
        run_tool("xrandr",
                 {"--output", first_, "--mode", "1920x1080", "--pos", "0x0", "--output", second_, "--pos", "1920x0"});
        wait_until([] { return QGuiApplication::primaryScreen()->geometry().width() == 1920; }, 10000);
    }
    bool ok() const { return ok_; }
    const QString& name() const { return first_; }

  private:
    QString first_, second_;
    bool ok_ = false;
};

// The session's scale request for one run of the program: an environment variable, or Xft.dpi
// among the X resources (put back as they were afterwards).
class ScaleRequest {
  public:
    ScaleRequest(const QString& variable, const QString& value) : variable_(variable)
    {
        if (variable_ == QLatin1String("Xft.dpi")) {
            run_tool("xrdb", {"-query"}, {}, &resources_);
            run_tool("xrdb", {"-merge"}, "Xft.dpi: " + value.toLatin1() + "\n");
        } else {
            qputenv(variable_.toLatin1().constData(), value.toLatin1());
        }
    }
    ~ScaleRequest()
    {
        if (variable_ == QLatin1String("Xft.dpi"))
            run_tool("xrdb", {"-load"}, resources_);
        else
            qunsetenv(variable_.toLatin1().constData());
    }
    // The program starts with the variable in its environment and nothing else of Qt's scaling
    // (this process keeps Qt's scaling off, so that its own pictures stay put under Xft.dpi).
    std::unique_ptr<ProgramRun> start(const QStringList& args) const
    {
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        auto run = std::make_unique<ProgramRun>(args);
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        return run;
    }

  private:
    QString variable_;
    QByteArray resources_;
};

// The places of the process's shown windows on the desktop, as xdotool reports them.
QList<QRect> shown_windows(qint64 pid)
{
    QByteArray ids;
    run_tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}, {}, &ids);
    QList<QRect> places;
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)")),
        size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    for (const QByteArray& id : ids.split('\n')) {
        if (id.isEmpty())
            continue;
        QByteArray text;
        run_tool("xdotool", {"getwindowgeometry", QString::fromLatin1(id)}, {}, &text);
        const auto p = position.match(QString::fromLatin1(text)), s = size.match(QString::fromLatin1(text));
        if (p.hasMatch() && s.hasMatch())
            places << QRect(p.captured(1).toInt(), p.captured(2).toInt(), s.captured(1).toInt(), s.captured(2).toInt());
    }
    return places;
}

class ScaledScreenProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/capture_include_cursor"), false);
        stored.setValue(QStringLiteral("app/screenshot_save_enabled"), false);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
    }
    QString log_text() const { return sandbox_log_text(sandbox.path()); }

    // The picture one capture copied: the run given, the editor's gesture (if any) made once it
    // is open.
    QImage copied(const ScaleRequest& request, const QStringList& args, const std::function<void()>& gesture)
    {
        if (!copy_as_other_program(QStringLiteral("before")))
            return {};
        const qsizetype editors = log_text().count(QStringLiteral("Editor opened"));
        const std::unique_ptr<ProgramRun> run = request.start(args);
        if (gesture) {
            if (!wait_until([&] { return log_text().count(QStringLiteral("Editor opened")) > editors; }, 20000))
                return {};
            gesture();
        }
        if (run->finish(20000) != 0)
            return {};
        return QImage::fromData(read_clipboard(QStringLiteral("image/png"), 5000), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

    Sandbox sandbox;
    X11Driver driver;
};

TEST_F(ScaledScreenProcess, EveryCaptureIsTheScreensOwnPixelsWhateverScaleTheSessionAsks)
{
    ASSERT_TRUE(driver.ok());
    const FourKScreen screen;
    ASSERT_TRUE(screen.ok()) << "the test desktop's first monitor does not take 3840x2160";
    const QImage desktop = backdrop_picture();
    const ShownPicture shown(desktop, QPoint(0, 0), ShownPicture::backdrop);
    const QImage window = window_picture();
    const QRect window_place(QPoint(3100, 1500), window.size());
    const ShownPicture in_right_half(window, window_place.topLeft(), ShownPicture::managed);
    const QRect dragged(2000, 1100, 400, 300);
    const auto shows = [](const QRect& area, const QImage& picture) {
        return QGuiApplication::primaryScreen()
                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32) == picture;
    };
    ASSERT_TRUE(wait_until([&] { return shows(window_place, window) && shows(dragged, desktop.copy(dragged)); }, 10000))
        << "the screen does not show the backdrop with the window in its right half";
    // What the screen shows, the desktop's own panels above the backdrop included.
    const QImage expected_screen = QGuiApplication::primaryScreen()
                                       ->grabWindow(0, 0, 0, kScreen.width(), kScreen.height())
                                       .toImage()
                                       .convertToFormat(QImage::Format_RGB32);

    const struct {
        const char* variable;
        QString value;
        int interface_scale; // the program's own, suggested at a first start
    } requests[] = {
        {"QT_SCREEN_SCALE_FACTORS", screen.name() + QStringLiteral("=2"), 150},
        {"QT_SCREEN_SCALE_FACTORS", screen.name() + QStringLiteral("=1.5"), 125},
        {"QT_SCALE_FACTOR", QStringLiteral("2"), 150},
        {"Xft.dpi", QStringLiteral("192"), 150},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(std::string(r.variable) + "=" + r.value.toStdString());
        const ScaleRequest request(QString::fromLatin1(r.variable), r.value);
        driver.move_to(600, 400);
        driver.sync();

        // The program draws its own interface for the screen: its scale follows the session's.
        const QString suggested =
            QStringLiteral("First start, the system suggests an interface scale of %1%").arg(r.interface_scale);
        const qsizetype suggested_before = log_text().count(suggested);
        const QImage full = copied(request, {QStringLiteral("--capture=copy"), QStringLiteral("--full")}, {});
        EXPECT_EQ(full.size(), kScreen) << log_text().toStdString();
        EXPECT_GT(log_text().count(suggested), suggested_before) << log_text().toStdString();
        EXPECT_TRUE(full == expected_screen) << "the full capture is not the screen";

        const QImage area = copied(request, {QStringLiteral("--capture=copy")}, [&] {
            driver.move_to(dragged.left(), dragged.top());
            driver.sync();
            driver.button(1, true);
            for (int step = 1; step <= 8; ++step)
                driver.move_to(dragged.left() + (dragged.width() - 1) * step / 8,
                               dragged.top() + (dragged.height() - 1) * step / 8);
            driver.button(1, false);
            driver.sync();
        });
        EXPECT_EQ(area.size(), dragged.size());
        EXPECT_TRUE(area == expected_screen.copy(dragged)) << "the dragged area is not the screen's";

        const QImage clicked = copied(request, {QStringLiteral("--capture=copy")}, [&] {
            driver.move_to(window_place.center().x(), window_place.center().y());
            driver.sync();
            driver.button(1, true);
            driver.button(1, false);
            driver.sync();
        });
        EXPECT_EQ(clicked.size(), window.size());
        EXPECT_TRUE(clicked == window) << "the clicked window is not the one under the click"
                                       << log_text().toStdString();

        // The windows laid over a region stand on its own pixels: the pin over the region, the
        // recorder's frame 4 pixels around it, the long shot's 3.
        const QString region =
            QStringLiteral("%1,%2,%3,%4").arg(dragged.x()).arg(dragged.y()).arg(dragged.width()).arg(dragged.height());
        const struct {
            const char* action;
            QRect window;
        } laid_over[] = {
            {"pin", dragged},
            {"record", dragged.adjusted(-4, -4, 4, 4)},
            {"long_screenshot", dragged.adjusted(-3, -3, 3, 3)},
        };
        for (const auto& over : laid_over) {
            SCOPED_TRACE(over.action);
            const std::unique_ptr<ProgramRun> run = request.start(
                {QStringLiteral("--capture=") + QLatin1String(over.action), QStringLiteral("--region"), region});
            const qint64 pid = run->process.processId();
            EXPECT_TRUE(wait_until([&] { return shown_windows(pid).contains(over.window); }, 20000))
                << "no window at " << over.window.x() << "," << over.window.y() << " " << over.window.width() << "x"
                << over.window.height();
        }
    }
}

} // namespace
} // namespace velqa::test
