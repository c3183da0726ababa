// Fixed-area captures of the command line, finished without the editor as a user asks for them
// from a terminal: the code shown under the region is read onto the clipboard, the text line
// shown under it is recognised onto the clipboard, and a region off every screen ends the start
// with its reason and a failing exit code.
#include "tests/app/program_run.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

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
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        stored.setValue(QStringLiteral("app/barcode_copy_single"), true);
        stored.setValue(QStringLiteral("app/ocr_copy_directly"), true);
        stored.setValue(QStringLiteral("app/screenshot_save_enabled"), false);
    }
    QString log_text() const { return sandbox_log_text(sandbox.path()); }
    Sandbox sandbox;
};

TEST_F(AreaCapture, TheCodeOrTheTextUnderTheRegionIsLeftOnTheClipboard)
{
    const struct {
        const char* action;
        QImage picture;
        QString expected; // spaces left out
    } cases[] = {
        {"scan_code", qr_code(), QStringLiteral("velqa-123")},
        {"ocr", text_line(QStringLiteral("Hello world")), QStringLiteral("Helloworld")},
    };
    const QPoint at(200, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const ShownPicture shown(c.picture, at);
        ASSERT_TRUE(wait_until([&] { return shown.on_screen(); }, 10000));
        const QString region =
            QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(c.picture.width()).arg(c.picture.height());
        ProgramRun run(
            {QStringLiteral("--capture=") + QString::fromLatin1(c.action), QStringLiteral("--region"), region});
        QString copied;
        EXPECT_TRUE(wait_until(
            [&] {
                copied = without_spaces(QString::fromUtf8(read_clipboard(QStringLiteral("UTF8_STRING"), 5000)));
                return copied == c.expected;
            },
            60000))
            << "the clipboard holds " << copied.toStdString() << "\n"
            << log_text().toStdString();
    }
}

TEST_F(AreaCapture, ARegionOffEveryScreenEndsWithTheReason)
{
    ProgramRun run({QStringLiteral("--capture=ocr"), QStringLiteral("--region"), QStringLiteral("-90000,-90000,50,50")},
                   QProcess::SeparateChannels);
    EXPECT_EQ(run.finish(), 2);
    EXPECT_TRUE(run.process.readAllStandardError().contains("nothing was captured"));
}

} // namespace
} // namespace velqa::test
