// Captures of the command line as a user asks for them from a terminal with no velqa running,
// with the default settings: the region, the screen under the pointer and the area dragged in the
// editor copied (and saved, the saved file's path travelling beside the picture), the code shown
// under a region read and the text line under it recognised onto the clipboard, each start back
// at the shell while a background process serves its copy until another program copies; and a
// copy whose file cannot be written and a region off every screen end the start with the reason
// and a failing exit code. A large page of small print recognised into the window shows how far
// the work has come, and Cancel there stops it and leaves the window open with nothing pasted.
// Beside a resident velqa the same commands end as they do alone: a failed save with its line and
// code, a copy only once the clipboard holds it, a quick save once its file is named, the
// resident writing it.
#include "tests/app/program_run.h"
#include "tests/ocr/numbered_page.h"
#include "tests/save/save_test_support.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velqa::test {
namespace {

// A picture at a fixed place on the desktop, above everything, left where it is put.
class ShownPicture : public QWidget {
  public:
    ShownPicture(const QImage& picture, QPoint at)
        : QWidget(nullptr,
                  Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
          picture_(picture)
    {
        setGeometry(QRect(at, picture.size()));
        show();
    }
    // The desktop shows it pixel for pixel.
    bool on_screen() const
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage shown = screen->grabWindow(0, x(), y(), width(), height()).toImage();
        return shown.convertToFormat(QImage::Format_RGB32) == picture_.convertToFormat(QImage::Format_RGB32);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

  private:
    QImage picture_;
};

QImage qr_code()
{
    const QImage code(source_dir() + QStringLiteral("/tests/recognition/codes/qr_velqa.png"));
    QImage page(code.width() * 2 + 40, code.height() * 2 + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(QRect(20, 20, code.width() * 2, code.height() * 2), code);
    return page;
}

QImage text_line(const QString& text)
{
    QImage page(420, 90, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(page.rect(), Qt::AlignCenter, text);
    return page;
}

QString without_spaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text.trimmed();
}

class AreaCapture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        // The switches under which a code scan and text recognition copy at all; everything
        // else as a new user has it, saving and the file's path on the clipboard included.
        stored.setValue(QStringLiteral("app/barcode_copy_single"), true);
        stored.setValue(QStringLiteral("app/ocr_copy_directly"), true);
    }
    QString log_text() const { return sandbox_log_text(sandbox.path()); }
    Sandbox sandbox;
};

// The process that serves the copy now: the pid its hand-over logged, once per run.
std::optional<qint64> kept_clipboard_server(const QString& log, qsizetype seen)
{
    static const QRegularExpression served(QStringLiteral("served by a background process \\(PID (\\d+)\\)"));
    qsizetype n = 0;
    for (auto it = served.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (n++ == seen)
            return match.captured(1).toLongLong();
    }
    return std::nullopt;
}

// Alive, and not a zombie waiting for its reaper.
bool process_running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype name_end = line.lastIndexOf(')');
    return name_end > 0 && line.size() > name_end + 2 && line[name_end + 2] != 'Z';
}

enum class Area { region, full, drag };

// The area the editor of a start without one shows over the desktop, dragged from corner to corner.
void drag_in_editor(const QRect& area)
{
    X11Driver driver;
    ASSERT_TRUE(driver.ok());
    driver.move_to(area.left(), area.top());
    driver.sync();
    driver.button(1, true);
    for (int step = 1; step <= 8; ++step)
        driver.move_to(area.left() + (area.width() - 1) * step / 8, area.top() + (area.height() - 1) * step / 8);
    driver.button(1, false);
    driver.sync();
}

// The picture on the clipboard names the file it was saved to: the file holds the same picture.
void expect_saved_file_named(const QImage& copied, const QString& sandbox)
{
    const QByteArray uris = read_clipboard(QStringLiteral("text/uri-list"), 5000);
    ASSERT_TRUE(uris.endsWith("\r\n")) << uris.toStdString();
    const QUrl url = QUrl::fromEncoded(uris.trimmed());
    const QString path = url.toLocalFile();
    EXPECT_TRUE(path.startsWith(sandbox + QStringLiteral("/Pictures/"))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), copied);
    EXPECT_EQ(read_clipboard(QStringLiteral("x-special/gnome-copied-files"), 5000), "copy\n" + url.toEncoded());
}

TEST_F(AreaCapture, EachActionReturnsToTheShellAndItsCopyOutlivesTheProcess)
{
    const QImage swatch = [] {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(QColor(20, 140, 90));
        return image;
    }();
    const struct {
        const char* action;
        Area area;
        QImage picture;
        const char* target;
        QString expected; // a text's spaces left out; empty: a picture, saved as well
    } cases[] = {
        {"copy", Area::region, swatch, "image/png", {}},
        {"copy", Area::full, swatch, "image/png", {}},
        {"copy", Area::drag, swatch, "image/png", {}},
        {"scan_code", Area::region, qr_code(), "UTF8_STRING", QStringLiteral("velqa-123")},
        {"ocr", Area::region, text_line(QStringLiteral("Hello world")), "UTF8_STRING", QStringLiteral("Helloworld")},
    };
    const QPoint at(200, 200);
    qsizetype runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(int(c.area)));
        ASSERT_TRUE(copy_as_other_program(QStringLiteral("before")));
        const ShownPicture shown(c.picture, at);
        ASSERT_TRUE(wait_until([&] { return shown.on_screen(); }, 10000));
        const QRect area(at, c.picture.size());
        QStringList args{QStringLiteral("--capture=") + QString::fromLatin1(c.action)};
        if (c.area == Area::region)
            args << QStringLiteral("--region")
                 << QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        else if (c.area == Area::full)
            args << QStringLiteral("--full");
        const qsizetype editors_before = log_text().count(QStringLiteral("Editor opened"));
        ProgramRun run(args);
        if (c.area == Area::drag) {
            ASSERT_TRUE(
                wait_until([&] { return log_text().count(QStringLiteral("Editor opened")) > editors_before; }, 20000))
                << log_text().toStdString();
            drag_in_editor(area);
        }
        EXPECT_EQ(run.finish(20000), 0) << run.process.readAll().toStdString() << log_text().toStdString();
        const std::optional<qint64> server = kept_clipboard_server(log_text(), runs++);
        ASSERT_TRUE(server) << log_text().toStdString();
        EXPECT_TRUE(process_running(*server));
        const QByteArray copied = read_clipboard(QString::fromLatin1(c.target), 5000);
        if (c.expected.isEmpty()) {
            const QImage picture = QImage::fromData(copied, "PNG").convertToFormat(QImage::Format_RGB32);
            if (c.area == Area::full)
                EXPECT_EQ(picture.size(), QGuiApplication::screenAt(QCursor::pos())->geometry().size());
            else
                EXPECT_EQ(picture, c.picture);
            // The Windows form of the same picture travels with it: a BITMAPV5HEADER bitmap.
            const QByteArray bmp = read_clipboard(QStringLiteral("image/bmp"), 5000);
            ASSERT_GE(bmp.size(), 14 + 124);
            EXPECT_TRUE(bmp.startsWith("BM"));
            EXPECT_EQ(static_cast<unsigned char>(bmp[14]), 124);
            expect_saved_file_named(picture, sandbox.path());
        } else {
            EXPECT_EQ(without_spaces(QString::fromUtf8(copied)), c.expected);
        }
        ASSERT_TRUE(copy_as_other_program(QStringLiteral("taken over")));
        EXPECT_TRUE(wait_until([&] { return !process_running(*server); }, 10000))
            << "the server ends once another program owns the clipboard";
        EXPECT_EQ(read_clipboard(QStringLiteral("UTF8_STRING"), 5000), "taken over");
    }
}

// A copy whose file meets a full disk: the start ends failing with the file it could not write,
// and the picture the background process goes on serving names no file.
TEST_F(AreaCapture, ACopyWhoseSaveFailsNamesNoFileAndEndsWithTheReason)
{
    const SmallDisk disk(sandbox.path() + QStringLiteral("/disk"), 256);
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    disk.fill(QStringLiteral("filler"));
    ASSERT_TRUE(copy_as_other_program(QStringLiteral("before")));
    ProgramRun run(
        {QStringLiteral("--capture=copy"), QStringLiteral("--full"), QStringLiteral("--save"), disk.folder()},
        QProcess::SeparateChannels);
    EXPECT_EQ(run.finish(20000), 1) << log_text().toStdString();
    // One line that says why, and nothing on the standard output besides.
    const QString error = QString::fromLocal8Bit(run.process.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("velqa: ") + disk.folder() + QLatin1Char('/')) &&
                error.contains(QStringLiteral("could not be written: ")) &&
                error.contains(QStringLiteral("No space left on device")))
        << error.toStdString();
    EXPECT_EQ(error.count(u'\n'), 1) << error.toStdString();
    EXPECT_EQ(run.process.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
    const std::optional<qint64> server = kept_clipboard_server(log_text(), 0);
    ASSERT_TRUE(server) << log_text().toStdString();
    const QList<QByteArray> targets = read_clipboard(QStringLiteral("TARGETS"), 5000).split('\n');
    EXPECT_TRUE(targets.contains("image/png"));
    EXPECT_FALSE(targets.contains("text/uri-list"));
    EXPECT_FALSE(targets.contains("x-special/gnome-copied-files"));
    ASSERT_TRUE(copy_as_other_program(QStringLiteral("taken over")));
    EXPECT_TRUE(wait_until([&] { return !process_running(*server); }, 10000));
}

TEST_F(AreaCapture, CancelInTheRecognitionWindowStopsTheWorkAndPastesNothing)
{
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/ocr_copy_directly"), false);
    }
    NumberedPageLayout layout;
    layout.width = 1800;
    layout.height = 1000;
    layout.columns = 3;
    layout.lines = 180;
    layout.pixel_size = 12;
    layout.pitch = 15;
    const NumberedPage page = render_numbered_page(layout);
    ASSERT_TRUE(copy_as_other_program(QStringLiteral("before")));
    const QPoint at(40, 40);
    ShownPicture shown(page.image, at);
    ASSERT_TRUE(wait_until([&] { return shown.on_screen(); }, 10000));
    // The program shows its controls on the accessibility bus, where the test finds them; it takes
    // the variable when it starts, and no later test of this program inherits it.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    ProgramRun run({QStringLiteral("--capture=ocr"), QStringLiteral("--region"),
                    QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(layout.width).arg(layout.height)});
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    const qint64 pid = run.process.processId();
    // The engine's progress reaches the window's bar while the page is read.
    std::optional<ShownControl> bar;
    ASSERT_TRUE(wait_until(
        [&] {
            bar = shown_control(pid, QStringLiteral("progress bar"), {});
            return bar && bar->maximum.value_or(0) > 0;
        },
        60000))
        << log_text().toStdString();
    // Captured by now: the picture, above every window, goes so that the window can be clicked.
    shown.hide();
    ASSERT_TRUE(wait_until([&] { return !shown.isVisible(); }));
    std::optional<ShownControl> cancel;
    ASSERT_TRUE(
        wait_until([&] { return bool(cancel = shown_control(pid, QStringLiteral("push button"), "Cancel")); }, 10000));
    X11Driver driver;
    ASSERT_TRUE(driver.ok());
    driver.move_to(cancel->rect.center().x(), cancel->rect.center().y());
    driver.sync();
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return log_text().contains(QStringLiteral("Text recognition cancelled")); }, 20000))
        << log_text().toStdString();
    EXPECT_TRUE(wait_until([&] { return !shown_control(pid, QStringLiteral("push button"), "Cancel"); }, 10000));
    // The window stays until the user closes it; the program then ends at once, no recognition
    // left running for its exit to wait on, and the clipboard holds what it held.
    EXPECT_EQ(run.process.state(), QProcess::Running);
    ASSERT_TRUE(driver.close_window_titled(QStringLiteral("Text recognition")));
    EXPECT_EQ(run.finish(20000), 0) << log_text().toStdString();
    const QString log = log_text();
    EXPECT_FALSE(log.contains(QStringLiteral("Text recognised"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("did not end in time at exit"))) << log.toStdString();
    EXPECT_EQ(read_clipboard(QStringLiteral("UTF8_STRING"), 5000), "before");
}

// The same refusal, on one line of the error output and with the same exit code, whether a
// running velqa would have taken the request or not.
TEST_F(AreaCapture, ARegionOffEveryScreenEndsWithTheReason)
{
    std::unique_ptr<ProgramRun> resident;
    for (const bool beside_a_resident : {false, true}) {
        SCOPED_TRACE(beside_a_resident ? "beside a resident" : "alone");
        if (beside_a_resident) {
            ASSERT_TRUE(resident = start_resident(sandbox.path())) << log_text().toStdString();
        }
        ProgramRun run(
            {QStringLiteral("--capture=ocr"), QStringLiteral("--region"), QStringLiteral("-90000,-90000,50,50")},
            QProcess::SeparateChannels);
        EXPECT_EQ(run.finish(), 2);
        EXPECT_EQ(QString::fromLocal8Bit(run.process.readAllStandardError()),
                  QStringLiteral("velqa: the capture area is not on any screen; nothing was captured\n"));
        EXPECT_EQ(run.process.readAllStandardOutput(), QByteArray());
    }
}

// The capture folder the settings name cannot be made (a file stands in its place): a copy and a
// quick save of the screen end failing with the same line and exit code whether a running velqa
// takes the request or not, and the copy a resident made is on the clipboard when it returns.
TEST_F(AreaCapture, AFailedSaveEndsTheSameBesideAResident)
{
    const QString folder = set_save_folder_that_cannot_be_made(sandbox.path());
    ASSERT_FALSE(folder.isEmpty());
    std::unique_ptr<ProgramRun> resident;
    for (const bool beside_a_resident : {false, true}) {
        if (beside_a_resident) {
            ASSERT_TRUE(resident = start_resident(sandbox.path())) << log_text().toStdString();
        }
        for (const QString& action : {QStringLiteral("copy"), QStringLiteral("quick_save")}) {
            SCOPED_TRACE((beside_a_resident ? "beside a resident, " : "alone, ") + action.toStdString());
            ASSERT_TRUE(copy_as_other_program(QStringLiteral("before")));
            ProgramRun run({QStringLiteral("--capture=") + action, QStringLiteral("--full")},
                           QProcess::SeparateChannels);
            EXPECT_EQ(run.finish(30000), 1) << log_text().toStdString();
            EXPECT_EQ(
                QString::fromLocal8Bit(run.process.readAllStandardError()),
                QStringLiteral("velqa: cannot create the save folder or reserve a file name; nothing was saved\n"));
            EXPECT_EQ(run.process.readAllStandardOutput(), QByteArray());
            if (action == QLatin1String("copy")) {
                const QList<QByteArray> targets = read_clipboard(QStringLiteral("TARGETS"), 5000).split('\n');
                EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Beside a resident a copy of the screen returns once the clipboard holds it: read at once, the
// clipboard gives the picture the screen showed, each of several times.
TEST_F(AreaCapture, ACopyBesideAResidentIsOnTheClipboardWhenItReturns)
{
    const std::unique_ptr<ProgramRun> resident = start_resident(sandbox.path());
    ASSERT_TRUE(resident) << log_text().toStdString();
    const QPoint at(240, 180);
    const QColor colours[] = {QColor(200, 30, 40), QColor(30, 160, 60), QColor(40, 60, 200), QColor(220, 200, 20)};
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        QImage swatch(60, 40, QImage::Format_RGB32);
        swatch.fill(colour);
        const ShownPicture shown(swatch, at);
        ASSERT_TRUE(wait_until([&] { return shown.on_screen(); }, 10000));
        ProgramRun run({QStringLiteral("--capture=copy"), QStringLiteral("--full")}, QProcess::SeparateChannels);
        ASSERT_EQ(run.finish(30000), 0) << run.process.readAllStandardError().toStdString();
        const QImage copied = read_clipboard_png();
        ASSERT_FALSE(copied.isNull());
        const QPoint origin = QGuiApplication::screenAt(QCursor::pos())->geometry().topLeft();
        EXPECT_EQ(copied.pixelColor(at - origin + QPoint(30, 20)), colour);
    }
}

// Two one-shot copies of an area, no resident running, the second started at moments of the
// first's run: it hands its request to the first, or carries it out itself when none can take it
// or the first ends before beginning it. Each ends with its copy made, or refused because the
// other's capture is under way, saying so; never with a request the other took and dropped, and
// the first, whose own capture ran, never with the refusal of the second's.
TEST_F(AreaCapture, TwoOneShotsAtOnceEachEndWithTheirOwnOutcome)
{
    const QStringList args = {QStringLiteral("--capture=copy"), QStringLiteral("--region"),
                              QStringLiteral("0,0,120,80")};
    const struct {
        const char* moment;
        QString reached; // the first's log line after which the second starts; empty: at once
    } moments[] = {
        {"at once", {}},
        {"the first took its request", QStringLiteral("Capture request received")},
        {"the first's copy is served", QStringLiteral("served by a background process")},
        {"the first's run has finished", QStringLiteral("One-shot run finished, exiting")},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& m : moments) {
            SCOPED_TRACE(m.moment);
            const qsizetype before = log_text().size();
            ProgramRun first(args, QProcess::SeparateChannels);
            if (!m.reached.isEmpty())
                wait_until([&] { return log_text().mid(before).contains(m.reached); }, 20000);
            ProgramRun second(args, QProcess::SeparateChannels);
            int made = 0;
            for (ProgramRun* run : {&first, &second}) {
                const int code = run->finish(30000);
                const QString error = QString::fromLocal8Bit(run->process.readAllStandardError());
                EXPECT_TRUE(code == 0 || (code == 2 && error.contains(QStringLiteral("another capture"))))
                    << (run == &first ? "first" : "second") << " exit " << code << ": " << error.toStdString();
                if (run == &first && !m.reached.isEmpty()) {
                    EXPECT_EQ(code, 0) << "the first's own capture ran: " << error.toStdString();
                }
                made += code == 0 ? 1 : 0;
            }
            EXPECT_GE(made, 1);
            EXPECT_FALSE(read_clipboard_png().isNull());
        }
    }
}

// PNG files anywhere under folder.
QStringList pngs_under(const QString& folder)
{
    QStringList found;
    for (QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    return found;
}

// The picture in file once its last chunk is written; null before.
QImage complete_png(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    static const QByteArray last_chunk("IEND\xae\x42\x60\x82", 8);
    return bytes.endsWith(last_chunk) ? QImage::fromData(bytes, "PNG") : QImage();
}

// Beside a resident a quick save of the screen returns once the resident has the file's name, and
// the resident writes the picture the screen showed into it, each of several times.
TEST_F(AreaCapture, AQuickSaveBesideAResidentReturnsAndItsFileIsWritten)
{
    const std::unique_ptr<ProgramRun> resident = start_resident(sandbox.path());
    ASSERT_TRUE(resident) << log_text().toStdString();
    const QString pictures = sandbox.path() + QStringLiteral("/Pictures");
    const QPoint at(240, 180);
    const QColor colours[] = {QColor(200, 30, 40), QColor(30, 160, 60), QColor(40, 60, 200)};
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        QImage swatch(60, 40, QImage::Format_RGB32);
        swatch.fill(colour);
        const ShownPicture shown(swatch, at);
        ASSERT_TRUE(wait_until([&] { return shown.on_screen(); }, 10000));
        const QStringList before = pngs_under(pictures);
        ProgramRun run({QStringLiteral("--capture=quick_save"), QStringLiteral("--full")}, QProcess::SeparateChannels);
        ASSERT_EQ(run.finish(30000), 0) << run.process.readAllStandardError().toStdString();
        QImage saved;
        ASSERT_TRUE(wait_until(
            [&] {
                const QStringList now = pngs_under(pictures);
                for (const QString& file : now)
                    if (!before.contains(file))
                        saved = complete_png(file);
                return !saved.isNull();
            },
            10000))
            << log_text().toStdString();
        const QPoint origin = QGuiApplication::screenAt(QCursor::pos())->geometry().topLeft();
        EXPECT_EQ(saved.pixelColor(at - origin + QPoint(30, 20)), colour);
    }
}

} // namespace
} // namespace velqa::test
